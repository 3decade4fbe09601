/*
 * Builds the volume dialog: a vertical slider, a two-digit LCD, Apply and Close. Every slider
 * change goes through TrackBarChange, which refreshes the LCD and lcdText. Apply passes the
 * slider's value to the callback given to setAplicar, and the dialog stays open. Close rejects the
 * dialog.
 */
#include "console/grid/ui/TFrmVol.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace orv {

TFrmVol::TFrmVol(int language, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmVol"));
    setWindowTitle(QStringLiteral("Volumen"));
    trackBar_ = new QSlider(Qt::Vertical, this);
    trackBar_->setObjectName(QStringLiteral("TrackBar"));
    // One key step or page step moves 1000, which is one unit on the display. The ticks fall every
    // 5000.
    trackBar_->setRange(0, 65000);
    trackBar_->setSingleStep(1000);
    trackBar_->setPageStep(1000);
    trackBar_->setTickInterval(5000);
    trackBar_->setTickPosition(QSlider::TicksBothSides);
    trackBar_->setMinimumHeight(160);
    // Two digits are enough because the top value, 65000 / 1000, is 65.
    lcd_ = new QLCDNumber(2, this);
    lcd_->setObjectName(QStringLiteral("LCD"));
    lcd_->setSegmentStyle(QLCDNumber::Flat);
    lcd_->setMinimumSize(80, 50);
    lcd_->setStyleSheet(QStringLiteral("QLCDNumber { background: black; color: #ff3030; }"));
    auto *aplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    aplicar->setObjectName(QStringLiteral("BtnAplicar"));
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnClose"));
    auto *botones = new QVBoxLayout;
    botones->addWidget(lcd_);
    botones->addStretch(1);
    botones->addWidget(aplicar);
    botones->addWidget(cerrar);
    auto *l = new QHBoxLayout(this);
    l->addWidget(trackBar_);
    l->addLayout(botones);
    // The slot runs on every value change, including changes made by setValor, so the LCD always
    // follows the slider.
    connect(trackBar_, &QSlider::valueChanged, this, &TFrmVol::TrackBarChange);
    connect(aplicar, &QPushButton::clicked, this, &TFrmVol::BtnAplicarClick);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);   // Esc closes as well
    Translator tr;
    tr.loadFile(ProgramPaths::languageFile(QStringLiteral("FrmVol")));
    tr.setLanguage(language);
    tr.apply(this);
    // Wide enough for its title beside the title bar's buttons.
    setMinimumWidth(qMax(minimumSizeHint().width(), fontMetrics().horizontalAdvance(windowTitle()) + 160));
    // TrackBarChange is called explicitly so the display is filled even if setting the value emits
    // no change. With 20 the LCD shows "00", since 20 / 1000 is 0.
    setValor(20);
    TrackBarChange(trackBar_->value());
}

void TFrmVol::setValor(int v) { trackBar_->setValue(v); }
int TFrmVol::valor() const { return trackBar_->value(); }

void TFrmVol::TrackBarChange(int v)
{
    // Integer division truncates and the result is padded to two digits. For example, 27500 shows
    // "27" and 5000 shows "05".
    lcdText_ = QStringLiteral("%1").arg(v / 1000, 2, 10, QLatin1Char('0'));
    lcd_->display(lcdText_);
}

void TFrmVol::BtnAplicarClick()
{
    // With no callback set, Apply does nothing.
    if (aplicar_)
        aplicar_(trackBar_->value());
}

} // namespace orv
