#pragma once
// Pages 1 and 2 of the options window: how accounts, and the codes of a batch, are created (login,
// initial credit, security level and expiry). The codes page lacks the controls only accounts have.
#include "config/options/ui/OpcPagina.h"

class QLineEdit;
class QSpinBox;

namespace orv {

class OpcCuentas : public OpcPagina {
    Q_OBJECT
public:
    OpcCuentas(TFrmConsola &consola, const Translator &lenguaje, bool codigos, QWidget *parent);

    void cargar(const Opciones &o) override;
    void leer(Opciones &o) const override;

private:
    void cargarBonos();

    const bool cod_;
    QCheckBox *generarLogin_ = nullptr, *noCambiarPass_ = nullptr, *tiempo_ = nullptr, *met_ = nullptr,
              *finCreditoCero_ = nullptr, *copias_ = nullptr, *pausar_ = nullptr, *imprimir_ = nullptr, *sinVista_ = nullptr;
    QComboBox *longitud_ = nullptr, *password_ = nullptr, *bonoTiempo_ = nullptr, *recarga_ = nullptr, *tarifa_ = nullptr,
              *bonoCopias_ = nullptr, *nivel_ = nullptr, *caducidad_ = nullptr, *mostrar_ = nullptr;
    QLineEdit *passFija_ = nullptr;
    QSpinBox *dias_ = nullptr;
};

} // namespace orv
