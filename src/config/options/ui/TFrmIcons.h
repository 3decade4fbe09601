#pragma once
// The status-icon chooser of the general page: a picture file and the number of one of its
// pictures (an icon file holds several). OK only with a picture chosen.
#include <QDialog>
#include "platform/Translator.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orv {

class TFrmIcons : public QDialog {
    Q_OBJECT
public:
    // Opens on the file and index of the current entry (an empty file shows no pictures).
    TFrmIcons(const QString &file, int index, int language, QWidget *parent = nullptr);
    QString fichero() const { return fichero_; }
    int indice() const;
private:
    void cargar(const QString &file, int index);
    void examinar();
    Translator lenguaje_;
    QString fichero_;
    QLineEdit *edit_ = nullptr;
    QListWidget *lista_ = nullptr;
    QPushButton *ok_ = nullptr;
};

} // namespace orv
