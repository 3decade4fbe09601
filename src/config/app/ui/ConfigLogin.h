#pragma once
// The configuration program's login, behind a small interface so that the main window can be
// driven by tests. The real one is the shared connection and login dialog with the right
// ACCESOCONF.
#include <QString>
#include <memory>

class QDialog;

namespace orv {

class Database;
class TFrmAcceso;

class ConfigLogin {
public:
    virtual ~ConfigLogin() = default;
    virtual bool exec() = 0;                       // modal; true when an operator logged in
    virtual QString operatorName() const = 0;
    virtual std::shared_ptr<Database> database() const = 0;
    virtual QDialog *dialog() { return nullptr; }
};

class AccesoConfigLogin : public ConfigLogin {
public:
    explicit AccesoConfigLogin(int language);
    ~AccesoConfigLogin() override;
    bool exec() override;
    QString operatorName() const override;
    std::shared_ptr<Database> database() const override;
    QDialog *dialog() override;
private:
    std::unique_ptr<TFrmAcceso> dlg_;
};

} // namespace orv
