#pragma once
// The splash window shown while the console starts: borderless, centred, on top without taking the
// focus; the login dialog closes it.
#include <QWidget>
#include "platform/Translator.h"

class QLabel;

namespace orv {

class TFrmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 353;
    static constexpr int Height = 255;
    explicit TFrmSplash(int language = 1, QWidget *parent = nullptr);
    QLabel *picture() const { return picture_; }
private:
    Translator lenguaje_;
    QLabel *picture_ = nullptr;
};

// The console's one splash (FrmSplash), or null once it is closed.
TFrmSplash *FrmSplash();
void setFrmSplash(TFrmSplash *splash);
void closeFrmSplash();

} // namespace orv
