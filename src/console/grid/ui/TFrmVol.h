#pragma once
// The station's audio volume: a slider 0..65000 in steps of 1000, a two-digit display of the
// value in thousands, Apply (stores it in the station and queues its VOL line; the dialog stays
// open) and Close.
#include <QDialog>
#include <functional>

class QLCDNumber;
class QSlider;
class QPushButton;

namespace orv {

class TFrmVol : public QDialog {
    Q_OBJECT
public:
    TFrmVol(int language, QWidget *parent = nullptr);
    void setValor(int v);
    int valor() const;
    // What Apply does (FijarVolumen with the slider's value).
    void setAplicar(std::function<void(int)> f) { aplicar_ = std::move(f); }
    QString lcdText() const { return lcdText_; }

    void TrackBarChange(int v);
    void BtnAplicarClick();

private:
    QSlider *trackBar_;
    QLCDNumber *lcd_;
    QString lcdText_;
    std::function<void(int)> aplicar_;
};

} // namespace orv
