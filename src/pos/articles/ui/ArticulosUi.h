#pragma once
// What the article windows share: texts from their language files, buttons by name, numbers as
// typed, and the picture row of the article and family dialogs.
#include <QDoubleSpinBox>
#include <QString>
#include <optional>
#include "platform/Translator.h"

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace orv::articulos_ui {

QString t(const Translator &tr, const char *key, const char *def);
// A window's own language file, in the language of the window that opens it.
Translator propio(const char *formName, const Translator &padre);
QPushButton *boton(QWidget *p, const char *name, const QString &text);
// Reads a number typed with "." or the locale's separator.
std::optional<double> numero(const QString &texto);
// A signed quantity of stock: it keeps every decimal typed (up to six, more than a stock count
// ever needs) and shows none it lacks ("0,125", "3"); "." is the decimal separator too.
class SpinCantidad : public QDoubleSpinBox {
public:
    explicit SpinCantidad(QWidget *parent = nullptr);
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;
};
// The picture row of both dialogs: the picture and "Añadir", "Cambiar", "Borrar"; *ruta follows
// the operator's choice.
QLabel *filaImagen(QDialog *d, QFormLayout *f, const Translator &tr, QString *ruta);

} // namespace orv::articulos_ui
