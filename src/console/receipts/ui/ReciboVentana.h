#pragma once
// The console's printing as its windows reach it: the slips and the cash drawer (ImpresionRecibos)
// and the change dialog Frmcambio wired to them, made once by the main window and living for the
// whole run. The keypad dialog, the account windows and the lists call these.
#include <QObject>
#include <functional>
#include <memory>
#include "console/receipts/ReciboImpresion.h"
#include "shared/change/Cambio.h"

class QWidget;

namespace orv {

class Database;
class TFrmcambio;
class Translator;

class ImpresionConsola : public QObject {
    Q_OBJECT
public:
    // ventana: the main window (parent of the dialog); lenguaje: its language file, followed as it
    // changes; config: printer and ports (db and tr are filled in here).
    ImpresionConsola(QWidget *ventana, std::function<Database *()> db, const Translator &lenguaje,
                     ImpresionRecibos::Config config = {});
    ~ImpresionConsola() override;

    ImpresionRecibos &recibos() { return *recibos_; }
    FilaCambio &fila() { return *fila_; }
    TFrmcambio &cambio() { return *cambio_; }

    // A payment: the dialog prepared (Total, IdTicket, LoginCuenta, BtnImprimir.Tag), the amount
    // handed over set to 0, the dialog shown modally. tag 0 prints the receipt, 1 the receipt with
    // the login card of loginCuenta.
    void MostrarCambio(Money total, int idTicket, const QString &loginCuenta = {}, int tag = 0);
    // Every close of the change dialog (the keypad dialog ends itself with Cancel here).
    void setAlCerrarCambio(std::function<void()> f) { alCerrar_ = std::move(f); }

private:
    const Translator &lenguaje_;
    std::unique_ptr<ImpresionRecibos> recibos_;
    std::unique_ptr<FilaCambioDb> fila_;
    TFrmcambio *cambio_ = nullptr;
    std::function<void()> alCerrar_;
};

} // namespace orv
