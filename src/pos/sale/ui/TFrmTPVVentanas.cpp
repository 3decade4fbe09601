// The windows the sale window opens: help, article search and maintenance, settings, and the
// change of operator.
#include "pos/sale/ui/TFrmTPV.h"
#include "pos/sale/ui/PanelCodigo.h"
#include <QLabel>
#include "platform/MessageBox.h"
#include "platform/ProgramHelp.h"
#include "pos/articles/ArticulosStore.h"
#include "pos/articles/ui/TFrmItems.h"
#include "pos/labels/ui/TFrmBarCode.h"
#include "pos/settings/ui/TFrmconftpv.h"
#include "shared/db/Database.h"
#include "shared/tickets/TicketService.h"

namespace orv {

bool TFrmTPV::columnaOperador(const QString &columna)
{
    // The operator's own column, without the administrator's exception (the article dialog's
    // tax and stock edits). The column comes from the callers' fixed names.
    bool v = false;
    ejecutar([&] {
        v = db_->scalar(QStringLiteral("SELECT %1 FROM operadores WHERE nombre = ? ORDER BY id").arg(columna),
                        {conexion_.operador()}).toBool();
    });
    return v;
}

void TFrmTPV::BtnF9Click()
{
    if (!venta_ || !venta_->abierta() || !db_)
        return;
    ArticulosStore store(*db_, conexion_.operador());
    Translator tr(QStringLiteral("FrmItems"));
    tr.setLanguage(lenguaje_.language());
    TFrmbusqart d(store, tr, this);
    if (d.exec() != QDialog::Accepted)
        return;
    if (const auto a = d.elegido()) {
        const VentaTPV::EntradaCodigo c = venta_->camposDeArticulo(*a, venta_->factor());
        codigo_->rellenar(c);
    }
}

void TFrmTPV::ayuda()
{
    const QString why = ProgramHelp::open(QStringLiteral("inicio_tpv.html"), lenguaje_);
    if (!why.isEmpty())
        MessageBox::info(this, why, str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
}

void TFrmTPV::abrirArticulos()
{
    if (!db_)
        return;
    ArticulosStore store(*db_, conexion_.operador());
    TFrmItems d(store, [this](int n) { return TienePermiso(n); }, [this](const QString &c) { return columnaOperador(c); }, this);
    d.setLanguage(lenguaje_.language());
    connect(&d, &TFrmItems::etiquetas, this, [this, &d](int idFam) {
        ejecutar([&] { TFrmBarCode(*db_, idFam, lenguaje_.language(), &d).exec(); });
    });
    d.exec();
    // The buttons follow the families and articles as they are now.
    ejecutar([this] { refrescarBotones(); });
}

void TFrmTPV::abrirOpciones()
{
    if (!db_ || !TienePermiso(0))
        return;
    TFrmconftpv d(*db_, printerIni_, lenguaje_, this);
    d.exec();
}

void TFrmTPV::cambiarOperador()
{
    if (!conexion_.login || !conexion_.login(true))
        return;
    if (tickets_)
        tickets_->setOperador(conexion_.operador());
    lbl_operador->setText(str(QStringLiteral("operador"), QStringLiteral("Operador: ")) + conexion_.operador());
}

} // namespace orv
