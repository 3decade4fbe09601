#pragma once
// The options window: ten pages with hidden tabs, a navigation tree chosen by the link that opens
// it, OK saving only the page shown (checked whole before anything is written) and Cancel.
#include <QDialog>
#include <QPixmap>
#include <array>
#include "config/app/ConfigLinks.h"
#include "config/languages/Banderas.h"
#include "config/options/OpcionesPaginas.h"
#include "platform/Translator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QListWidget;

namespace orv {

class Database;
class TFrmConsola;
class PaginaTarifas;
class PaginaLista;
class PaginaImpresoras;

class TFrmOpciones : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpciones(TFrmConsola &consola);
    ~TFrmOpciones() override;

    // Prepares the page of the link (tree, sub-page, controls refilled from the database and the
    // files), shows the window modally and answers whether it closed with OK.
    bool abrir(const ConsolaLink &link, const QString &caption);
    // What abrir() does before showing (tests drive the controls, then call GuardarPagina()).
    void preparar(const ConsolaLink &link, const QString &caption);
    // Saves the page shown; false when a check refused it (the window stays open).
    bool GuardarPagina();

    OpcionesPagina pagina() const { return pagina_; }
    void setLanguage(int oneBased);
    const Translator &lenguaje() const { return lenguaje_; }
    Database &db() const;
    const Opciones &opciones() const { return o_; }
    // The languages of config.ini [Languages] (name, flag number) in file order.
    QList<QPair<QString, int>> idiomas() const { return idiomas_; }
    void setIdiomas(const QList<QPair<QString, int>> &list);

    void onOk();

private:
    QWidget *buildGenerales();
    QWidget *buildCuentas(bool codigos);
    QWidget *buildTarifas();
    QWidget *buildTickets();
    QWidget *buildMonitor();
    void cargarPagina();
    void leerControles(Opciones &o) const;
    PrinterIni leerPrinterControles() const;
    void onTree();
    void mostrarCabecera();
    void restaurarIconos();
    void elegirIcono(int n);
    void refreshIdiomas();
    void traducirFicherosIdioma();
    void editarFicheroIdioma();
    void cargarCombosCodigos();
    QString tr2(const char *key, const char *fallback) const;

    TFrmConsola &consola_;
    Translator lenguaje_;
    FlagsImageList banderas_;   // the built-in flags of flags.ini, loaded once
    Opciones o_;
    OpcionesPagina pagina_ = OpcionesPagina::Generales;
    const ConsolaLink *link_ = nullptr;   // the link that opened the window last
    QList<QPair<QString, int>> idiomas_;
    std::array<QString, 8> rutasIconosPagina_;
    std::array<QLabel *, 8> imagenes_{};

    QTreeWidget *tree_ = nullptr;
    QTreeWidget *ptsl_ = nullptr;   // the language files of the windows
    QLabel *header_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QList<QStackedWidget *> subPages_;   // inner pages of the general, accounts, codes and tickets pages
    QStackedWidget *textosTicket_ = nullptr;
    PaginaTarifas *tarifas_ = nullptr;
    PaginaLista *bonos_ = nullptr, *recargas_ = nullptr, *copias_ = nullptr, *tasas_ = nullptr;
    QComboBox *ivaGen_ = nullptr;
    int ivaGenPendiente_ = 0;

    // The controls each page saves.
    struct Generales {
        QLineEdit *minimoCredito = nullptr, *minimoTiempo = nullptr;
        QComboBox *ping = nullptr, *impresoraSesion = nullptr, *idioma = nullptr, *op4_1 = nullptr, *tarifaContador = nullptr;
        QCheckBox *op4_2 = nullptr, *op4_3 = nullptr;
    };
    // Accounts and codes alike; the controls only the accounts page has stay null on the codes page.
    struct Cuentas {
        QCheckBox *generarLogin = nullptr, *noCambiarPass = nullptr, *tiempo = nullptr, *met = nullptr, *finCreditoCero = nullptr,
                  *copias = nullptr, *pausar = nullptr, *imprimir = nullptr, *sinVista = nullptr;
        QComboBox *longitud = nullptr, *password = nullptr, *bonoTiempo = nullptr, *recarga = nullptr, *tarifa = nullptr,
                  *bonoCopias = nullptr, *nivel = nullptr, *caducidad = nullptr, *mostrar = nullptr;
        QLineEdit *passFija = nullptr;
        QSpinBox *dias = nullptr;
    };
    struct Tickets {
        QSpinBox *ultimo = nullptr, *siguiente = nullptr;
        QComboBox *desglose = nullptr, *cargo = nullptr, *impresora = nullptr, *puerto = nullptr;
        std::array<QPlainTextEdit *, 4> textos{};   // Re_Txt_3 .. Re_Txt_6
        std::array<QLineEdit *, 25> codigos{};
        QRadioButton *cajon1 = nullptr, *cajon2 = nullptr;
    };
    Generales gen_;
    Cuentas cue_, cod_;
    Tickets tic_;
    QComboBox *cambioTarifa_ = nullptr;
    QCheckBox *monitor_ = nullptr;
    PaginaLista *impresoras_ = nullptr;
    // What the page's controls read right after it was shown: OK writes only what differs.
    Opciones mostrado_;
    PrinterIni printerMostrado_;
};

} // namespace orv
