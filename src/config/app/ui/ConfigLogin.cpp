/*
 * Adapts the shared access dialog, made for the configuration right in the given language, to the
 * ConfigLogin interface. Each method forwards to the one dialog it owns.
 */
#include "config/app/ui/ConfigLogin.h"
#include "shared/login/ui/UAcceso.h"

namespace orv {

AccesoConfigLogin::AccesoConfigLogin(int language)
    : dlg_(std::make_unique<TFrmAcceso>(AccessRight::Configuration, language))
{
}

AccesoConfigLogin::~AccesoConfigLogin() = default;

// Only the dialog's OK result counts as a login; any other way of closing it reads as cancelled.
bool AccesoConfigLogin::exec() { return dlg_->exec() == TFrmAcceso::mrOk; }
QString AccesoConfigLogin::operatorName() const { return dlg_->operador(); }
std::shared_ptr<Database> AccesoConfigLogin::database() const { return dlg_->database(); }
QDialog *AccesoConfigLogin::dialog() { return dlg_.get(); }

} // namespace orv
