/*
 * Answers the login dialog from the environment. A filter on the dialog's Show event defers
 * answer() until the event loop runs again. answer() fills the operator page's controls when that
 * page is current, then clicks OK, and repeats while the dialog stays open. The object is the
 * dialog's child, so it is deleted with the dialog.
 */
#include "shared/login/ui/AutoLogin.h"
#include "platform/StartupTrace.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

namespace orv {

AutoLogin::AutoLogin(QDialog *dlg, QString user, QString password, bool answer)
    : QObject(dlg), dlg_(dlg), user_(std::move(user)), password_(std::move(password)), answer_(answer)
{
    dlg->installEventFilter(this);
}

void AutoLogin::installFromEnvironment(QDialog *dlg)
{
    if (!dlg)
        return;
    const QString autoLogin = qEnvironmentVariable("ORV_AUTOLOGIN");
    if (!autoLogin.isEmpty()) {
        const int colon = autoLogin.indexOf(QLatin1Char(':'));
        // With no colon, left(-1) gives the whole value, so ORV_AUTOLOGIN=name logs in "name" with
        // an empty password.
        new AutoLogin(dlg, autoLogin.left(colon), colon < 0 ? QString() : autoLogin.mid(colon + 1));
    } else if (startupTraceOn()) {
        new AutoLogin(dlg, QString(), QString(), false);   // traces only
    }
}

bool AutoLogin::eventFilter(QObject *, QEvent *e)
{
    if (e->type() == QEvent::Show) {
        startupTrace("login-shown");
        if (answer_)
            QTimer::singleShot(0, this, [this] { answer(); });
    }
    // Returning false lets the dialog handle its own Show event.
    return false;
}

void AutoLogin::answer()
{
    auto *pages = dlg_->findChild<QStackedWidget *>(QStringLiteral("Pages"));
    auto *ok = dlg_->findChild<QAbstractButton *>(QStringLiteral("BtnOK"));
    // The count stops the loop after four clicks. One click connects on the first page and the
    // next logs in, so a dialog that keeps refusing is left open.
    if (!pages || !ok || !dlg_->isVisible() || ++tries_ > 4)
        return;
    if (pages->currentWidget() && pages->currentWidget()->objectName() == QLatin1String("Tab2")) {
        if (auto *user = dlg_->findChild<QComboBox *>(QStringLiteral("cmb_user")))
            user->setCurrentText(user_);
        if (auto *pass = dlg_->findChild<QLineEdit *>(QStringLiteral("pass")))
            pass->setText(password_);
    }
    ok->click();
    // Stays silent once the dialog has closed, whether it was accepted or rejected.
    if (dlg_->isVisible())
        QTimer::singleShot(0, this, [this] { answer(); });
}

} // namespace orv
