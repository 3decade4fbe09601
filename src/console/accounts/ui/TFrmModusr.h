#pragma once
// The account editor in its three modes: a new account (with the defaults of the options row and
// pending credit lines, saved with its ticket and movements in one transaction), an existing
// account modified, and the read-only customer card.
#include <QDate>
#include <QDialog>
#include <functional>
#include "console/accounts/CuentasLogica.h"
#include "console/accounts/ServicioCuentas.h"
#include "platform/Translator.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orv {

class TFrmModusr : public QDialog {
    Q_OBJECT
public:
    struct Entorno {
        ServicioCuentas *servicio = nullptr;
        const Translator *principal = nullptr;     // the main window's texts (levels, mail messages)
        int idioma = 1;
        QStringList tarifas;                       // the tariff cache's names
        Vales vales;
        // Rights checks: silent ones disable controls, the credit buttons show their refusal.
        std::function<bool(int derecho, bool mostrar)> derecho;
        // Modify mode: a credit button tops up the account at once; gives the new panel text.
        std::function<QString(Credito)> recargaDirecta;
        std::function<bool(const QString &url)> abrirUrl;
        // The card preview and design (the report layer); empty: the buttons are hidden.
        std::function<void(QWidget *editor)> vistaPrevia, disenar;
    };
    explicit TFrmModusr(Entorno env, QWidget *parent = nullptr);

    enum class Modo { Nueva, Modificar, Ficha };
    void prepararNueva(const DefectoCuenta &d);
    void prepararModificar(const FichaCuenta &f, bool fechas);
    void prepararFicha(const FichaCuenta &f);
    Modo modo() const { return modo_; }

    // "Aceptar": checks, saves (one transaction) and closes with OK; false when refused or failed.
    bool BtnAceptarClick();
    FormCuenta formulario() const;
    const ServicioCuentas::Guardado &guardado() const { return guardado_; }
    const PlanCuenta &plan() const { return plan_; }
    // The credit buttons.
    void creditoClick(Credito k);

    // Controls by their names.
    QTabWidget *paginas = nullptr;
    QLineEdit *EDITCUENTA = nullptr, *EditPass1 = nullptr, *Editpass2 = nullptr;
    QCheckBox *CheckBoxcamcon1 = nullptr, *Checkboxnocam1 = nullptr, *CheckBoxDesact1 = nullptr;
    QCheckBox *chk_time = nullptr, *chk_cash = nullptr, *chk_bloquear = nullptr, *Chk_Impresiones = nullptr,
              *chk_pausar_impresiones = nullptr;
    QLabel *Edittiempo = nullptr, *Editcredito = nullptr, *EditCopias = nullptr, *Label7 = nullptr, *Label12 = nullptr;
    QPushButton *btntiempo = nullptr, *btnmetalico = nullptr, *BtnCopias = nullptr;
    QComboBox *cmbTarifa = nullptr, *cmb_level = nullptr;
    QLineEdit *editnombre = nullptr, *Editdir = nullptr, *Editlocalidad = nullptr, *EditCP = nullptr,
              *EditProvincia = nullptr, *Edittelf = nullptr, *EditDNI = nullptr, *EditMail = nullptr;
    QDateEdit *Dateedad = nullptr, *Datealta = nullptr, *Dateultima = nullptr;
    QLabel *EditEdad = nullptr, *Img = nullptr;
    QPlainTextEdit *DBMemo = nullptr;
    QPushButton *btnemail = nullptr, *btnadd = nullptr, *btnmod = nullptr, *btndel = nullptr, *btnfoto = nullptr,
                *Btndesign = nullptr, *Btnseason = nullptr,
                *BtnAceptar = nullptr, *BtnCancelar = nullptr;
    QWidget *GroupFoto = nullptr;

    Lineas LineasTiempo, LineasMetalico, LineasCopias;
    QString RutaFoto;

protected:
    // Opens on the first page with the cursor in the login, when it may be typed.
    void showEvent(QShowEvent *e) override;

private:
    void mostrarFoto();   // the picture and its buttons, hidden until asked
    void construir();
    QWidget *paginaLogin();     // the account: login, password, credits, tariff, level
    QWidget *paginaDatos();     // the holder's data and picture
    void conectar();
    void llenarListas();
    void cargar(const FichaCuenta &f);
    void aplicarDerechos();
    void noVender(Credito k);
    void chkTimeClick();
    void chkCashClick();
    void chkImpresionesClick();
    void camcon1Click();
    void nocam1Click();
    void edadCambiada();
    // The birth date shown, or no date while the box is empty.
    QDate fechaNacimiento() const;
    // The box's least date, shown empty: "no birth date".
    static inline const QDate SinFechaNacimiento{1900, 1, 1};
    void btnemailClick();
    void cargarFoto(const QString &ruta);
    bool rechazo(ErrorCuenta e);
    QString tr2(const QString &k, const QString &f) const { return lang_.str(k, f); }
    QString trMain(const QString &k, const QString &f) const;

    Entorno env_;
    Translator lang_;
    Modo modo_ = Modo::Nueva;
    QString loginOriginal_;
    ServicioCuentas::Guardado guardado_;
    PlanCuenta plan_;
};

} // namespace orv
