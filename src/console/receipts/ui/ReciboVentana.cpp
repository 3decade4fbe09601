#include "console/receipts/ui/ReciboVentana.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/change/ui/TFrmcambio.h"

namespace orv {

ImpresionConsola::ImpresionConsola(QWidget *ventana, std::function<Database *()> db, const Translator &lenguaje,
                                   ImpresionRecibos::Config config)
    : QObject(ventana), lenguaje_(lenguaje)
{
    config.db = db;
    config.tr = [this](const QString &k) { return lenguaje_.str(k); };
    recibos_ = std::make_unique<ImpresionRecibos>(std::move(config));
    fila_ = std::make_unique<FilaCambioDb>(std::move(db), FilaCambioDb::Tabla::Consola);

    TFrmcambio::Acciones a;
    a.imprimir = [this](const CambioModelo &m) {
        if (m.tag() == 1)
            recibos_->ImprimirTicketConCuenta(m.idTicket(), m.loginCuenta());
        else
            recibos_->ImprimirTicket(m.idTicket());
    };
    a.abrirCajon = [this] { recibos_->AbrirCajon(); };
    a.alCerrar = [this] {
        if (alCerrar_)
            alCerrar_();
    };
    cambio_ = new TFrmcambio(*fila_, true, std::move(a), lenguaje.language(), ventana);
}

ImpresionConsola::~ImpresionConsola() = default;

void ImpresionConsola::MostrarCambio(Money total, int idTicket, const QString &loginCuenta, int tag)
{
    try {
        fila_->guardar(Money(), Money());
    } catch (const std::exception &err) {
        MessageBox::error(cambio_, QString::fromStdString(err.what()));
        return;
    }
    cambio_->setLanguage(lenguaje_.language());
    cambio_->preparar(total, idTicket, loginCuenta, tag);
    if (idTicket == 0)   // without a ticket the display names the total in the main window's words
        cambio_->mostrar({lenguaje_.str(QStringLiteral("totalimp"), QStringLiteral("Total :")), QString(),
                          total.toCurrencyString(QLocale())});
    cambio_->exec();
}

} // namespace orv
