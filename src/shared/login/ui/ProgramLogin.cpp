/*
 * Adapts the shared TFrmAcceso dialog to ProgramLogin. Each call forwards to the one dialog it
 * owns, so the operator and database it reports come from that dialog's last successful login.
 */
#include "shared/login/ui/ProgramLogin.h"
#include "shared/login/ui/UAcceso.h"

namespace orv {

AccesoLogin::AccesoLogin(AccessRight right, int language)
    : dlg_(std::make_unique<TFrmAcceso>(right, language))
{
}

AccesoLogin::~AccesoLogin() = default;

bool AccesoLogin::exec(bool soloOperador)
{
    dlg_->setSoloOperador(soloOperador);
    // Only a granted login ends with mrOk; Cancel and closing the window give mrCancel.
    return dlg_->exec() == TFrmAcceso::mrOk;
}

QString AccesoLogin::operatorName() const { return dlg_->operador(); }
std::shared_ptr<Database> AccesoLogin::database() const { return dlg_->database(); }
void AccesoLogin::setLanguage(int oneBased) { dlg_->setLanguage(oneBased); }
QDialog *AccesoLogin::dialog() { return dlg_.get(); }

} // namespace orv
