/*
 * Builds the about box: a margin-free layout holding one picture label, with the dialog filtering
 * that label's events so that a mouse release on it accepts the dialog.
 */
#include "console/app/ui/TFrmAcercade.h"
#include "platform/ProgramPaths.h"
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orv {

TFrmAcercade::TFrmAcercade(int language, const QFont &font, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      lenguaje_(QStringLiteral("FrmAcercade"))
{
    setObjectName(QStringLiteral("FrmAcercade"));
    setFont(font);
    lenguaje_.setLanguage(language);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setFixedSize(353, 255);
    picture_->setScaledContents(true);
    picture_->setCursor(Qt::PointingHandCursor);
    const QPixmap pic(ProgramPaths::resolve(QStringLiteral("Icon/splash_qv_2008.jpg")));
    // A missing or unreadable file leaves the label empty but still 353x255, with no error shown.
    if (!pic.isNull())
        picture_->setPixmap(pic);
    // Without this the dialog's eventFilter never sees the label's clicks, and the picture would
    // not close the box.
    picture_->installEventFilter(this);
    layout->addWidget(picture_);
    lenguaje_.apply(this);
    const QString title = QApplication::applicationDisplayName();
    setWindowTitle(lenguaje_.str(QStringLiteral("Titulo0"), QStringLiteral("Acerca de")) + QLatin1Char(' ')
                   + title + lenguaje_.str(QStringLiteral("Titulo1")));
    // Fixed only after the picture and texts are set, so the size hint already includes them.
    setFixedSize(sizeHint());
}

bool TFrmAcercade::eventFilter(QObject *watched, QEvent *event)
{
    // Only releases on the picture close it; returning true keeps the label from handling that
    // event further.
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orv
