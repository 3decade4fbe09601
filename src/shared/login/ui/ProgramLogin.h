#pragma once
// A program's login, behind a small interface so that its main window can be driven by tests.
// The real one is the shared connection and login dialog TFrmAcceso with the program's access right.
#include "shared/login/AccesoLogic.h"
#include <QString>
#include <memory>

class QDialog;

namespace orv {

class Database;
class TFrmAcceso;

class ProgramLogin {
public:
    virtual ~ProgramLogin() = default;
    // Shows the dialog modally; true when an operator holding the right logged in.
    // soloOperador: only the operator changes (the connection stays).
    virtual bool exec(bool soloOperador) = 0;
    // The operator who last logged in successfully.
    virtual QString operatorName() const = 0;
    virtual std::shared_ptr<Database> database() const = 0;
    virtual void setLanguage(int /*oneBased*/) {}
    // The dialog window, when there is one (tests and the automatic login answer it).
    virtual QDialog *dialog() { return nullptr; }
};

class AccesoLogin : public ProgramLogin {
public:
    AccesoLogin(AccessRight right, int language);
    ~AccesoLogin() override;
    bool exec(bool soloOperador) override;
    QString operatorName() const override;
    std::shared_ptr<Database> database() const override;
    void setLanguage(int oneBased) override;
    QDialog *dialog() override;
private:
    std::unique_ptr<TFrmAcceso> dlg_;
};

} // namespace orv
