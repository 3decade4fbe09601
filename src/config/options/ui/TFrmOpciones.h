#pragma once
// The options window: ten pages with hidden tabs, a navigation tree chosen by the link that opens
// it, OK saving only the page shown (checked whole before anything is written) and Cancel.
#include <QDialog>
#include <array>
#include "config/app/ConfigLinks.h"
#include "config/options/OpcionesPaginas.h"
#include "platform/Translator.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;

namespace orv {

class Database;
class TFrmConsola;
class OpcPagina;
class OpcGenerales;
class OpcTickets;

class TFrmOpciones : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpciones(TFrmConsola &consola);
    ~TFrmOpciones() override;

    // Prepares the page of the link (tree, sub-page, controls refilled from the database and the
    // files), shows the window modally and answers whether it closed with OK.
    bool abrir(const ConsolaLink &link, const QString &caption);
    // What abrir() does before showing.
    void preparar(const ConsolaLink &link, const QString &caption);
    // Saves the page shown; false when a check refused it (the window stays open).
    bool GuardarPagina();

    OpcionesPagina pagina() const { return pagina_; }
    void setLanguage(int oneBased);

private:
    OpcPagina *paginaActual() const { return paginas_[size_t(pagina_)]; }
    void cargarPagina();
    void onTree();
    void onOk();
    void mostrarCabecera();
    Database &db() const;
    QString tr2(const char *key, const char *fallback) const;

    TFrmConsola &consola_;
    Translator lenguaje_;
    Opciones o_;
    OpcionesPagina pagina_ = OpcionesPagina::Generales;
    const ConsolaLink *link_ = nullptr;   // the link that opened the window last

    QTreeWidget *tree_ = nullptr;
    QLabel *header_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    std::array<OpcPagina *, 10> paginas_{};   // by OpcionesPagina
    OpcGenerales *generales_ = nullptr;
    OpcTickets *tickets_ = nullptr;
    // What the page's controls read right after it was shown: OK writes only what differs.
    Opciones mostrado_;
    PrinterIni printerMostrado_;
};

} // namespace orv
