/*
 * Keeps the console's single splash window in a guarded pointer and builds it: a fixed-size,
 * frameless, always-on-top window filled by a scaled picture, translated and centred on the
 * primary screen. setFrmSplash registers the window, FrmSplash reads it back, and closeFrmSplash
 * closes it and forgets it.
 */
#include "console/app/ui/TFrmSplash.h"
#include "platform/ProgramPaths.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace orv {

namespace { QPointer<TFrmSplash> gSplash; }

TFrmSplash *FrmSplash() { return gSplash.data(); }
void setFrmSplash(TFrmSplash *splash) { gSplash = splash; }
void closeFrmSplash()
{
    if (gSplash)
        gSplash->close();
    // Cleared even when nothing was set, so calling closeFrmSplash twice does nothing the second
    // time.
    gSplash = nullptr;
}

TFrmSplash::TFrmSplash(int language, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lenguaje_(QStringLiteral("FrmSplash"))
{
    setObjectName(QStringLiteral("FrmSplash"));
    // Closing also deletes the window, and the QPointer then reads as null on its own.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(Width, Height);
    lenguaje_.setLanguage(language);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setGeometry(0, 0, Width, Height);
    picture_->setScaledContents(true);
    picture_->setStyleSheet(QStringLiteral("background:#204a87;"));
    const QPixmap pic(ProgramPaths::resolve(QStringLiteral("Icon/splash_qv_2008.jpg")));
    if (!pic.isNull())
        picture_->setPixmap(pic);
    setWindowTitle(lenguaje_.text(QStringLiteral("Captions"), QStringLiteral("Caption"), QStringLiteral("Orvenda 2008")));
    lenguaje_.apply(this);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

} // namespace orv
