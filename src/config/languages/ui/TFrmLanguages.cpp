/*
 * Two dialogs edit the venue's language list. TFrmLanguages takes the caller's (name, flag) pairs,
 * adds each one's extra picture file from config.ini and keeps them in a ListaIdiomas. Its add and
 * modify buttons open TFrmnLanguages, whose idioma() result goes back into that list, and the tree
 * is redrawn from the list after every change. Only the last language can be deleted. On OK a
 * changed list is written through aplicarIdiomas; an unchanged list writes nothing.
 */
#include "config/languages/ui/TFrmLanguages.h"
#include "config/app/ui/FormDialog.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {
QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    // The caption is read as UTF-8 because it holds accented Spanish letters; the object name is
    // plain ASCII.
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

TFrmnLanguages::TFrmnLanguages(const Idioma &idioma, int siguienteExtra, int language, const FlagsImageList &banderas,
                               QWidget *parent)
    : QDialog(parent), lenguaje_(QStringLiteral("FrmnLanguages")), siguienteExtra_(siguienteExtra)
{
    setObjectName(QStringLiteral("FrmnLanguages"));
    setWindowTitle(QStringLiteral("Añadir o modificar nombre"));
    // The language is set before the str() lookups below, so each of them reads this language.
    lenguaje_.setLanguage(language);
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    nombre_ = new QLineEdit(idioma.nombre, this);
    nombre_->setObjectName(QStringLiteral("EditNombre"));
    flags_ = new QComboBox(this);
    flags_->setObjectName(QStringLiteral("PTFlagIco"));
    flags_->setMaxVisibleItems(20);
    // The built-in flags by the names of flags.ini (a flag it does not name shows its number),
    // then "other".
    for (int i = 0; i < FlagsIncorporadas; ++i)
        flags_->addItem(FlagsImageList::icono(banderas.imagen(i)), banderas.nombre(i), i);
    flags_->addItem(lenguaje_.str(QStringLiteral("otros"), QStringLiteral("Otros...")));
    // A language with an extra flag gets its picture as a third entry after "other", carrying its
    // own number, and starts selected there; e.g. flag 240 with a file shows at index 232 with
    // data 240.
    if (idioma.flag >= FlagsIncorporadas) {
        fichero_ = idioma.fichero;
        flags_->addItem(FlagsImageList::icono(banderas.imagenIdioma(idioma.flag, fichero_)), QFileInfo(fichero_).completeBaseName(), idioma.flag);
        flags_->setCurrentIndex(FlagsIncorporadas + 1);
    } else {
        // Only flags below 231 reach this branch, so the clamp just moves a negative number to
        // entry 0.
        flags_->setCurrentIndex(std::clamp(idioma.flag, 0, FlagsIncorporadas - 1));
    }
    // activated fires only on a user choice, not on the setCurrentIndex calls above, so opening
    // the dialog on an extra flag does not pop up the file picker.
    connect(flags_, &QComboBox::activated, this, &TFrmnLanguages::onFlag);
    form->addRow(namedLabel(this, "LblNombre", QStringLiteral("Nombre :")), nombre_);
    form->addRow(namedLabel(this, "LblBandera", QStringLiteral("Bandera :")), flags_);
    lay->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = button(this, "BtnOK", "&Aceptar");
    auto *cancel = button(this, "BtnClose", "&Cancelar");
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TFrmnLanguages::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    lenguaje_.apply(this);
    anchoParaTitulo(this);
    nombre_->setFocus();
}

void TFrmnLanguages::onFlag(int index)
{
    // Only choosing "other" asks for a picture; a built-in flag needs nothing here because
    // idioma() reads the combo directly.
    if (index != FlagsIncorporadas)
        return;
    const QString filtro = lenguaje_.str(QStringLiteral("FiltroBanderas"),
                                         QStringLiteral("Todos (*.bmp *.ico);;Mapas de bits (*.bmp);;Iconos (*.ico)"));
    const QString file = QFileDialog::getOpenFileName(this, QString(), ProgramPaths::home(), filtro);
    // A cancelled file dialog leaves the combo on "other", which idioma() returns as flag 231
    // without a file.
    if (file.isEmpty())
        return;
    // Any earlier picture entry is dropped first, so at most one follows "other" and it is always
    // at index 232.
    while (flags_->count() > FlagsIncorporadas + 1)
        flags_->removeItem(flags_->count() - 1);
    fichero_ = file;
    // The new picture takes the number handed in by the list editor, not the number of an entry it
    // replaces.
    flags_->addItem(FlagsImageList::icono(FlagsImageList::cargarImagen(file)), QFileInfo(file).completeBaseName(), siguienteExtra_);
    flags_->setCurrentIndex(FlagsIncorporadas + 1);
}

Idioma TFrmnLanguages::idioma() const
{
    // Three cases by index: above 231 is the picture entry with its own number and file, 231 is
    // "other" without a file, and below that the flag number equals the index; -1 (no selection)
    // becomes flag 0.
    const int i = flags_->currentIndex();
    if (i > FlagsIncorporadas)
        return {nombre_->text().trimmed(), flags_->currentData().toInt(), fichero_};
    if (i == FlagsIncorporadas)
        return {nombre_->text().trimmed(), FlagsIncorporadas, {}};   // "other" without a file
    return {nombre_->text().trimmed(), std::max(0, i), {}};
}

void TFrmnLanguages::onOk()
{
    const QString name = nombre_->text().trimmed();
    // The name is a key of config.ini [Languages]: it cannot hold "=" or start with "[" or ";".
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';'))) {
        MessageBox::warning(this, lenguaje_.str(QStringLiteral("nonombre"), QStringLiteral("Introduzca un nombre válido.")),
                            QStringLiteral("Atención"));
        // A rejected name keeps the dialog open with the focus back on the name.
        nombre_->setFocus();
        return;
    }
    accept();
}

TFrmLanguages::TFrmLanguages(const QList<QPair<QString, int>> &idiomas, int language, QWidget *parent)
    : QDialog(parent), lenguaje_(QStringLiteral("FrmLanguages")), banderas_(FlagsImageList::delPrograma())
{
    setObjectName(QStringLiteral("FrmLanguages"));
    setWindowTitle(QStringLiteral("Lenguajes disponibles"));
    lenguaje_.setLanguage(language);
    // Each pair is matched by name against config.ini's entries to recover an extra flag's picture
    // file; with repeated names the last stored match wins, as the loop does not stop at the
    // first.
    QList<Idioma> list;
    const QList<Idioma> stored = leerIdiomas(ProgramPaths::configIni());
    for (const auto &[name, flag] : idiomas) {
        Idioma i{name, flag, {}};
        for (const Idioma &s : stored)
            if (s.nombre == name)
                i.fichero = s.fichero;
        list << i;
    }
    // The list starts as unchanged, so OK without any edit writes no file.
    lista_ = ListaIdiomas(list);
    auto *lay = new QHBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("PTListView"));
    list_->setHeaderLabels({lenguaje_.str(QStringLiteral("ColNombreIdioma"), QStringLiteral("Nombre del idioma"))});
    list_->setRootIsDecorated(false);
    list_->setIconSize(QSize(16, 16));
    lay->addWidget(list_, 1);
    // A double click edits the current row, as the Modificar button does.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TFrmLanguages::modificar);
    auto *col = new QVBoxLayout;
    auto *mod = button(this, "BtnMod", "&Modificar");
    auto *add = button(this, "BtnAdd", "&Añadir");
    auto *del = button(this, "BtnDel", "&Borrar");
    auto *ok = button(this, "BtnOK", "&Aceptar");
    auto *close = button(this, "BtnClose", "&Cancelar");
    for (QPushButton *b : {mod, add, del})
        col->addWidget(b);
    col->addStretch();
    col->addWidget(ok);
    col->addWidget(close);
    lay->addLayout(col);
    connect(mod, &QPushButton::clicked, this, &TFrmLanguages::modificar);
    connect(add, &QPushButton::clicked, this, &TFrmLanguages::anadir);
    connect(del, &QPushButton::clicked, this, &TFrmLanguages::borrar);
    connect(ok, &QPushButton::clicked, this, &TFrmLanguages::onOk);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    lenguaje_.apply(this);
    refresh(0);
}

void TFrmLanguages::refresh(int select)
{
    // The tree is rebuilt from lista_ each time, so an item's row always equals its position in
    // the list, which modificar relies on.
    list_->clear();
    for (const Idioma &i : lista_.idiomas()) {
        auto *it = new QTreeWidgetItem(list_, {i.nombre});
        it->setData(0, Qt::UserRole, i.flag);
        it->setIcon(0, FlagsImageList::icono(banderas_.imagenIdioma(i.flag, i.fichero)));
    }
    // A row out of range, such as -1 for an empty list, leaves nothing selected.
    if (select >= 0 && select < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(select));
}

QList<QPair<QString, int>> TFrmLanguages::idiomas() const
{
    QList<QPair<QString, int>> out;
    for (const Idioma &i : lista_.idiomas())
        out.append({i.nombre, i.flag});
    return out;
}

void TFrmLanguages::anadir()
{
    // A new language starts with a placeholder name and flag 230, the last built-in entry, and
    // gets the next free extra number in case the user picks a picture.
    TFrmnLanguages dlg({lenguaje_.str(QStringLiteral("nuevo_lenguaje"), QStringLiteral("Nuevo lenguaje")), 230, {}},
                       lista_.siguienteFlagExtra(), lenguaje_.language(), banderas_, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    lista_.anadir(dlg.idioma());
    // The new language is appended at the end, since texts are stored by position, and selected.
    refresh(int(lista_.idiomas().size()) - 1);
}

void TFrmLanguages::modificar()
{
    // With no current item the row is -1 and the editor does not open.
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    if (row < 0)
        return;
    TFrmnLanguages dlg(lista_.idiomas().at(row), lista_.siguienteFlagExtra(), lenguaje_.language(), banderas_, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    lista_.modificar(row, dlg.idioma());
    refresh(row);
}

void TFrmLanguages::borrar()
{
    // Checked here as well so the user is told why before being asked to confirm.
    if (lista_.idiomas().size() <= 1) {
        MessageBox::warning(this, lenguaje_.str(QStringLiteral("UltimoIdioma"), QStringLiteral("No se puede eliminar el único idioma.")),
                            lenguaje_.str(QStringLiteral("str_2"), QStringLiteral("Atención")));
        return;
    }
    if (MessageBox::show(this, lenguaje_.str(QStringLiteral("str_1"), QStringLiteral("¿Desea eliminar el último idioma de la lista?")),
                         lenguaje_.str(QStringLiteral("str_2"), QStringLiteral("Atención")), MessageBox::Icon::Question,
                         MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    // The last language goes whatever row is selected, as the question says; the new last row is
    // selected afterwards.
    lista_.borrarUltimo();
    refresh(int(lista_.idiomas().size()) - 1);
}

void TFrmLanguages::onOk()
{
    if (!lista_.changed()) {
        accept();
        return;
    }
    // The language folder, config.ini and setup.ini are resolved through ProgramPaths;
    // aplicarIdiomas reports each file it could not write.
    const ResultadoIdiomas r = aplicarIdiomas(ProgramPaths::resolve(QStringLiteral("language")), lista_.idiomas(),
                                              ProgramPaths::configIni(), ProgramPaths::resolve(QStringLiteral("setup.ini")));
    if (!r.ok()) {
        MessageBox::warning(this, lenguaje_.str(QStringLiteral("NoEscrito"), QStringLiteral("No se han podido escribir estos ficheros:"))
                                      + QLatin1Char('\n') + r.fallidos.join(QLatin1Char('\n')),
                            lenguaje_.str(QStringLiteral("str_2"), QStringLiteral("Atención")));
    }
    // The dialog closes even after a failed write; the warning above has listed the files not
    // written.
    accept();
}

} // namespace orv
