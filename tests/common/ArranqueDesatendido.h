#pragma once
// Header-only (the support library links no windows): a program started with nobody at the desk.
// The test builds of the programs (tests/*/..._prueba_main.cpp) read from their environment
//   ORV_AUTOLOGIN="OPERATOR:PASSWORD"  the login dialog answered through its controls (connect with
//                                      what the dialog offers, then log the operator in);
//   ORV_STARTUP_TRACE                  the start's moments on stderr ("orv-trace <what> <us>"), the
//                                      login dialog's showing included ("login-shown").
#include "platform/StartupTrace.h"
#include "shared/login/ui/ArranquePrograma.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

namespace orvtest {

// Answers the shared login dialog as an operator would (answer = false: only traces its showing).
class AutoLogin : public QObject {
public:
    AutoLogin(QDialog *dlg, QString user, QString password, bool answer = true)
        : QObject(dlg), dlg_(dlg), user_(std::move(user)), password_(std::move(password)), answer_(answer)
    {
        dlg->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            orv::startupTrace("login-shown");
            if (answer_)
                QTimer::singleShot(0, this, [this] { answer(); });
        }
        return false;
    }

private:
    void answer()
    {
        auto *pages = dlg_->findChild<QStackedWidget *>(QStringLiteral("Pages"));
        auto *ok = dlg_->findChild<QAbstractButton *>(QStringLiteral("BtnOK"));
        if (!pages || !ok || !dlg_->isVisible() || ++tries_ > 4)
            return;
        if (pages->currentWidget() && pages->currentWidget()->objectName() == QLatin1String("Tab2")) {
            if (auto *user = dlg_->findChild<QComboBox *>(QStringLiteral("cmb_user")))
                user->setCurrentText(user_);
            if (auto *pass = dlg_->findChild<QLineEdit *>(QStringLiteral("pass")))
                pass->setText(password_);
        }
        ok->click();
        if (dlg_->isVisible())
            QTimer::singleShot(0, this, [this] { answer(); });
    }

    QDialog *dlg_;
    QString user_, password_;
    bool answer_;
    int tries_ = 0;
};

// The start a test build asks for through its environment (nothing set: the program as it ships).
inline void arranqueDelEntorno(orv::ArranquePrograma &arranque)
{
    arranque.traza = qEnvironmentVariableIsSet("ORV_STARTUP_TRACE");
    const QString autoLogin = qEnvironmentVariable("ORV_AUTOLOGIN");
    if (!autoLogin.isEmpty()) {
        const int colon = autoLogin.indexOf(QLatin1Char(':'));
        const QString user = autoLogin.left(colon), password = colon < 0 ? QString() : autoLogin.mid(colon + 1);
        arranque.conAcceso = [user, password](QDialog *dlg) {
            if (dlg)
                new AutoLogin(dlg, user, password);
        };
    } else if (arranque.traza) {
        arranque.conAcceso = [](QDialog *dlg) {
            if (dlg)
                new AutoLogin(dlg, QString(), QString(), false);
        };
    }
}

} // namespace orvtest
