#pragma once
// The progress window shown while the console saves more than ten stations at close.
#include <QDialog>
#include "platform/Translator.h"

class QLabel;
class QProgressBar;

namespace orv {

class TFrmprogress : public QDialog {
    Q_OBJECT
public:
    explicit TFrmprogress(int language = 1, QWidget *parent = nullptr);
    QProgressBar *progressBar() const { return bar_; }
    // 0..100 of the work done.
    void setPosition(int percent);
    // The console's language chosen at start, when it differs from the one it was made in.
    void setLanguage(int language);
private:
    Translator lenguaje_;
    QProgressBar *bar_ = nullptr;
};

} // namespace orv
