/*
 * A dialog that lists the small pictures of one picture file so one can be chosen by its position.
 * The path is shown read-only and changes only through Browse, which loads the new file starting
 * at picture 0. fichero() and indice() give the result; OK is enabled only while a picture is
 * current, and a double click or Enter on a picture accepts the dialog.
 */
#include "config/options/ui/TFrmIcons.h"
#include "platform/ProgramPaths.h"
#include "shared/icons/IconLibrary.h"
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

// The Spanish texts set here are those shown unless lenguaje_.apply, run near the end of the
// constructor, replaces them for the chosen language.
TFrmIcons::TFrmIcons(const QString &file, int index, int language, QWidget *parent)
    : QDialog(parent), lenguaje_(QStringLiteral("FrmIcons"))
{
    setObjectName(QStringLiteral("FrmIcons"));
    setWindowTitle(QStringLiteral("Cambiar icono"));
    auto *lay = new QVBoxLayout(this);
    auto *lbl = new QLabel(QStringLiteral("Buscar iconos en el fichero :"), this);
    lbl->setObjectName(QStringLiteral("LblFichero"));
    lay->addWidget(lbl);
    auto *fr = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EditFichero"));
    edit_->setReadOnly(true);
    fr->addWidget(edit_, 1);
    auto *browse = new QPushButton(QStringLiteral("&Examinar..."), this);
    browse->setObjectName(QStringLiteral("BtnExaminar"));
    fr->addWidget(browse);
    lay->addLayout(fr);
    auto *lbl2 = new QLabel(QStringLiteral("Seleccione un icono de la lista :"), this);
    lbl2->setObjectName(QStringLiteral("LblIconos"));
    lay->addWidget(lbl2);
    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("ListaIconos"));
    lista_->setViewMode(QListView::IconMode);
    lista_->setFlow(QListView::LeftToRight);
    lista_->setWrapping(true);
    lista_->setResizeMode(QListView::Adjust);
    lista_->setMovement(QListView::Static);
    lista_->setIconSize(QSize(16, 16));
    // A 40x40 cell around a 16x16 icon leaves room for the number written under each picture.
    lista_->setGridSize(QSize(40, 40));
    lista_->setMinimumHeight(140);
    lay->addWidget(lista_, 1);
    auto *br = new QHBoxLayout;
    br->addStretch();
    ok_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok_->setObjectName(QStringLiteral("BtnOK"));
    ok_->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    br->addWidget(ok_);
    br->addWidget(cancel);
    lay->addLayout(br);

    connect(browse, &QPushButton::clicked, this, &TFrmIcons::examinar);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lista_, &QListWidget::currentRowChanged, this, [this](int row) { ok_->setEnabled(row >= 0); });
    connect(lista_, &QListWidget::itemActivated, this, &QDialog::accept);   // double click or Enter

    // The language is applied only once every child widget exists, since apply works on this
    // dialog.
    lenguaje_.setLanguage(language);
    lenguaje_.apply(this);
    resize(420, 300);
    // Loading comes last, because cargar enables or disables ok_, which must exist by then.
    cargar(file, index);
}

// Items are added in the file's order, so the row is the picture's position; -1 when none is
// chosen.
int TFrmIcons::indice() const { return lista_->currentRow(); }

void TFrmIcons::cargar(const QString &file, int index)
{
    lista_->clear();
    fichero_ = file;
    edit_->setText(QDir::toNativeSeparators(file));
    // An empty name is passed as it is and yields no pictures; any other name is resolved against
    // ProgramPaths::home() before it is read.
    const QList<QPixmap> pics = IconLibrary::smallIcons(file.isEmpty() ? file : ProgramPaths::resolveIn(ProgramPaths::home(), file));
    for (int i = 0; i < pics.size(); ++i) {
        new QListWidgetItem(QIcon(pics.at(i)), QString::number(i), lista_);   // the index written
    }
    // The requested index is clamped to the pictures found: 7 with three pictures gives row 2, -3
    // gives row 0, and no pictures gives -1.
    lista_->setCurrentRow(pics.isEmpty() ? -1 : std::clamp(index, 0, int(pics.size()) - 1));
    ok_->setEnabled(lista_->currentRow() >= 0);
}

void TFrmIcons::examinar()
{
    // The browser opens in the folder of the current file, or in ProgramPaths::home() when there
    // is none; a cancel leaves everything as it was.
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), fichero_.isEmpty() ? ProgramPaths::home() : QFileInfo(fichero_).absolutePath(),
        lenguaje_.str(QStringLiteral("Filtro"), QStringLiteral("Iconos (*.ico *.png *.bmp *.svg)")));
    if (file.isEmpty())
        return;
    cargar(file, 0);
    // A file with no pictures is still kept as fichero_, with a note after its shown path, and OK
    // stays disabled.
    if (lista_->count() == 0)
        edit_->setText(QDir::toNativeSeparators(file) + QStringLiteral("  ")
                       + lenguaje_.str(QStringLiteral("SinIconos"), QStringLiteral("(no contiene iconos)")));
}

} // namespace orv
