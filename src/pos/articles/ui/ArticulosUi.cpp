/*
 * Helpers shared by the article windows: translated texts with a built-in Spanish default, buttons
 * found by object name, numbers read with either decimal separator, a spin box that reads and
 * shows quantities by those rules, and the picture row that ties a label and three buttons to a
 * path string the caller owns.
 */
#include "pos/articles/ui/ArticulosUi.h"
#include "pos/articles/ui/TFrmItems.h"
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "platform/TextoSinControles.h"
#include "pos/articles/Imagenes.h"

namespace orv {

using articulos_ui::t;

namespace {

// The picture box of the article and family dialogs: the picture, or a short note when the
// stored file cannot be shown (its path is kept until the operator changes or clears it).
void mostrarImagen(QLabel *img, const QString &ruta, const Translator &tr)
{
    // The picture is asked for at 96 by 96, inside the 100 by 100 frame filaImagen gives the
    // label.
    const QPixmap p = imagenes::cargar(ruta, QSize(96, 96));
    img->setPixmap(p);
    // A failed load leaves the box with no pixmap; the note appears only when a path is stored, so
    // an empty path shows a blank box.
    if (p.isNull())
        img->setText(ruta.trimmed().isEmpty() ? QString() : t(tr, "SinImagen", "(sin imagen)"));
    img->setToolTip(imagenes::archivo(ruta));
}

// "Añadir" and "Cambiar": a picture file chosen in the programs' folder. A file that is not a
// picture is refused with a message, and the picture shown stays as it was.
std::optional<QString> elegirImagen(QWidget *parent, const Translator &tr)
{
    const QString file = QFileDialog::getOpenFileName(parent, QString(), ProgramPaths::home(),
                                                      t(tr, "FiltroImagenes", "Imágenes") + QStringLiteral(" (*.bmp *.png *.jpg *.jpeg);;* (*)"));
    // Cancel in the file dialog gives an empty name and leaves the caller's path untouched.
    if (file.isEmpty())
        return std::nullopt;
    const QString porque = imagenes::motivo(file);
    // A non-empty reason means the file is refused: it is shown with the file's native path and
    // nothing is returned, just as on a cancel.
    if (!porque.isEmpty()) {
        MessageBox::info(parent, t(tr, "ImagenNoValida", "No se puede cargar la imagen") + QStringLiteral(":\n")
                                     + QDir::toNativeSeparators(file) + QStringLiteral("\n\n") + porque,
                         t(tr, "Atencion", "Atención"));
        return std::nullopt;
    }
    return file;
}

} // namespace

namespace articulos_ui {

QString t(const Translator &tr, const char *key, const char *def)
{
    // The key is read as Latin-1 and the default as UTF-8, since the defaults passed carry
    // accented text such as "Atención".
    return tr.str(QString::fromLatin1(key), QString::fromUtf8(def));
}

Translator propio(const char *formName, const Translator &padre)
{
    Translator tr(QString::fromLatin1(formName));
    tr.setLanguage(padre.language());
    return tr;
}

QPushButton *boton(QWidget *p, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, p);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

SpinCantidad::SpinCantidad(QWidget *parent) : QDoubleSpinBox(parent)
{
    setDecimals(6);
}

QString SpinCantidad::textFromValue(double value) const
{
    QLocale l = locale();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Shortest round-trip digits with no group separator: 0.125 shows as 0,125 under a comma
    // locale and 3 shows as 3, never 3,000000.
    return l.toString(value, 'f', QLocale::FloatingPointShortest);
}

double SpinCantidad::valueFromText(const QString &text) const
{
    // Text that numero cannot read counts as 0.
    return numero(text).value_or(0);
}

QValidator::State SpinCantidad::validate(QString &text, int &pos) const
{
    const QString dp = locale().decimalPoint();
    // A typed '.' becomes the locale's separator before Qt checks it, so 1.5 under a comma locale
    // is validated as 1,5.
    if (dp != QStringLiteral("."))
        text.replace(QLatin1Char('.'), dp);
    return QDoubleSpinBox::validate(text, pos);
}

std::optional<double> numero(const QString &texto)
{
    QString s = texto.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(s, &ok);
    // When the locale rejects the text, each ',' becomes '.' and the C locale, which reads '.'
    // decimals, tries again.
    if (!ok) {
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toDouble(s, &ok);
    }
    // Infinite or NaN results are refused along with unreadable text.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QLabel *filaImagen(QDialog *d, QFormLayout *f, const Translator &tr, QString *ruta)
{
    auto *img = new QLabel(d);
    img->setObjectName(QStringLiteral("Img"));
    img->setFixedSize(100, 100);
    img->setAlignment(Qt::AlignCenter);
    img->setFrameShape(QFrame::StyledPanel);
    auto *h = new QHBoxLayout;
    auto *add = boton(d, "BtnImgAdd", QStringLiteral("Añadir"));
    auto *chg = boton(d, "BtnImgChange", QStringLiteral("Cambiar"));
    auto *del = boton(d, "BtnImgDel", QStringLiteral("Borrar"));
    auto *botones = new QVBoxLayout;
    for (QPushButton *b : {add, chg, del})
        botones->addWidget(b);
    botones->addStretch();
    h->addWidget(img);
    h->addLayout(botones);
    h->addStretch();
    f->addRow(namedLabel(d, "LblImagen", QStringLiteral("Imagen")), h);
    // Añadir and Cambiar share this action; tr is captured by reference and ruta by pointer, so
    // both must outlive the dialog d.
    auto elegir = [d, img, ruta, &tr] {
        if (const auto file = elegirImagen(d, tr)) {
            *ruta = *file;
            mostrarImagen(img, *ruta, tr);
        }
    };
    QObject::connect(add, &QPushButton::clicked, d, elegir);
    QObject::connect(chg, &QPushButton::clicked, d, elegir);
    // Borrar empties the path and redraws, which leaves a blank box because no note is shown for
    // an empty path.
    QObject::connect(del, &QPushButton::clicked, d, [img, ruta, &tr] {
        ruta->clear();
        mostrarImagen(img, *ruta, tr);
    });
    mostrarImagen(img, *ruta, tr);
    return img;
}

} // namespace articulos_ui

} // namespace orv
