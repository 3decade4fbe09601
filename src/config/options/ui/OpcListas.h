#pragma once
// The options pages that edit lists: tariffs, vouchers (time, top-ups, copies), taxes with the
// general tax, and the monitored printers. Each row is saved by its own dialog; OK saves only the
// few options the page shows beside its list.
#include "config/options/ui/OpcPagina.h"
#include "config/vouchers/Bonos.h"

namespace orv {

class PaginaLista;
class PaginaTarifas;

// Page 3: the tariffs and whether occupied stations change tariff with the time band.
class OpcTarifas : public OpcPagina {
    Q_OBJECT
public:
    OpcTarifas(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent);
    void cargar(const Opciones &o) override;
    void leer(Opciones &o) const override;
    void traducir() override;
    void mostrarSubpagina(int n) override;
    void primeraSubpagina() override;

private:
    PaginaTarifas *tarifas_ = nullptr;
    QComboBox *cambioTarifa_ = nullptr;
};

// Pages 4, 5 and 9: one list of vouchers.
class OpcBonos : public OpcPagina {
    Q_OBJECT
public:
    OpcBonos(TFrmConsola &consola, const Translator &lenguaje, ListaBonos lista, QWidget *parent);
    void cargar(const Opciones &o) override;
    void traducir() override;

private:
    void dialogo(bool nuevo);
    void borrar(const QVariant &key);

    const ListaBonos lista_;
    PaginaLista *filas_ = nullptr;
};

// Page 7: the taxes and the general tax.
class OpcImpuestos : public OpcPagina {
    Q_OBJECT
public:
    OpcImpuestos(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent);
    void cargar(const Opciones &o) override;
    void leer(Opciones &o) const override;
    void traducir() override;

private:
    void dialogo(bool nuevo);
    void borrar(const QVariant &key);

    PaginaLista *tasas_ = nullptr;
    QComboBox *ivaGen_ = nullptr;
};

// Page 8: the print monitor and the printers it watches.
class OpcMonitor : public OpcPagina {
    Q_OBJECT
public:
    OpcMonitor(TFrmConsola &consola, const Translator &lenguaje, QWidget *parent);
    void cargar(const Opciones &o) override;
    void leer(Opciones &o) const override;
    void traducir() override;

private:
    void dialogo(bool nuevo);
    void borrar(const QVariant &key);

    QCheckBox *monitor_ = nullptr;
    PaginaLista *impresoras_ = nullptr;
};

} // namespace orv
