#pragma once
// ORV_AUTOLOGIN="OPERATOR:PASSWORD": answers the login dialog through its controls (connect with
// what the dialog offers, then log the operator in). For demonstrations, measurements and the
// tests that start a built program; every program with the shared login dialog offers it.
#include <QObject>
#include <QString>

class QDialog;

namespace orv {

class AutoLogin : public QObject {
public:
    // answer = false only traces the dialog's showing ("login-shown").
    AutoLogin(QDialog *dlg, QString user, QString password, bool answer = true);

    // Installs the answer from ORV_AUTOLOGIN on the dialog, or only the trace when
    // ORV_STARTUP_TRACE is set; nothing otherwise.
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
