#pragma once
// ORV_AUTOLOGIN="OPERATOR:PASSWORD": answers the shared login dialog through its controls (connect
// with what the dialog offers, then log the operator in), so a program can be started unattended
// for demonstrations, tests and measurements. Without the variable but with ORV_STARTUP_TRACE the
// dialog is only traced ("login-shown").
#include <QObject>
#include <QString>

class QDialog;

namespace orv {

class AutoLogin : public QObject {
public:
    AutoLogin(QDialog *dlg, QString user, QString password, bool answer = true);
    // Installs what the environment asks for on the login dialog (nothing when neither is set).
    static void installFromEnvironment(QDialog *dlg);

protected:
    bool eventFilter(QObject *, QEvent *e) override;

private:
    void answer();
    QDialog *dlg_;
    QString user_, password_;
    bool answer_;
    int tries_ = 0;
};

} // namespace orv
