#pragma once
// The about box: the splash picture, on top, modal; a click on the picture or Esc closes it.
#include <QDialog>
#include "platform/Translator.h"

class QLabel;

namespace orv {

class TFrmAcercade : public QDialog {
    Q_OBJECT
public:
    TFrmAcercade(int language, const QFont &font, QWidget *parent = nullptr);
    QLabel *picture() const { return picture_; }
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
private:
    Translator lenguaje_;
    QLabel *picture_ = nullptr;
};

} // namespace orv
