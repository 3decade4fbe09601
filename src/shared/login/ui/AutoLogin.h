#pragma once
// ORV_AUTOLOGIN="OPERATOR:PASSWORD": answers the login dialog through its controls (connect with
// what the dialog offers, then log the operator in). For demonstrations and measurements only.
// Without the variable but with ORV_STARTUP_TRACE set it only traces the dialog's showing.
#include <QObject>
#include <QString>

class QDialog;

namespace orv {

class AutoLogin : public QObject {
public:
    AutoLogin(QDialog *dlg, QString user, QString password, bool answer = true);
    // Installs the answer the environment asks for on the login dialog (nothing when neither
    // variable is set).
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
