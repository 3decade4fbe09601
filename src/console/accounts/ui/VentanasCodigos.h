/*
 * Declares the two prepaid-code dialogs. The creation dialog is built from an Entorno bundle that
 * it copies into env_: the accounts service, the printing object, the main translator, the
 * language number and two callbacks, one to ask for a right and one to report that a code was
 * written. Its widgets are public members so that callers can reach them directly, and creados()
 * exposes the list of codes written so far. The modify dialog takes an account record, the level
 * names and two flags, and keeps only its own translator.
 */
#pragma once
// The prepaid-code windows: the creation window Tfrmcodigostiempo (codes one after another, each
// with its time voucher, copies lines, ticket and movements) and the modify window
// TFrmCodigosTiempo_m.
#include <QDialog>
#include <functional>
#include "console/accounts/CuentasLogica.h"
#include "console/accounts/ServicioCuentas.h"
#include "platform/Translator.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orv {

class ImpresionConsola;

class Tfrmcodigostiempo : public QDialog {
    Q_OBJECT
public:
    // Every member has a default: null pointers, language 1 and empty callbacks.
    struct Entorno {
        ServicioCuentas *servicio = nullptr;
        ImpresionConsola *impresion = nullptr;
        const Translator *principal = nullptr;
        int idioma = 1;
        // Given a right number and whether to show a message, returns whether the operator holds
        // that right.
        std::function<bool(int derecho, bool mostrar)> derecho;   // the code rights
        std::function<void()> creado;                             // a code was written (counts, list)
    };
    Tfrmcodigostiempo(Entorno env, QWidget *parent = nullptr);

    void btnnuevoClick();
    bool btncerrarClick();
    void btncancelarClick();
    void btnImprimirClick();
    void elegirVale(int indice);
    void actualizarVista();
    void op1Change();
    void op2Change();
    void chkImpresionesClick();
    void BtnCopiasClick();
    void cantidadCambiada();


    // Returns a reference to creados_, so it is only valid while the dialog exists.
    const QList<ServicioCuentas::CodigoCreado> &creados() const { return creados_; }

    QLineEdit *EditNcuenta = nullptr, *EditNpassword = nullptr, *DBEditcan = nullptr, *DBEditpre = nullptr;
    QComboBox *op1 = nullptr, *op2 = nullptr, *DBLookCombo = nullptr, *cmb_level = nullptr;
    QLineEdit *EditCantidad = nullptr;   // how many codes (1..MaxCodigos)
    QTableWidget *ListaCodigos = nullptr;   // the logins and passwords of a batch just created
    QLabel *DBtiempo = nullptr, *Labelsaldoactual = nullptr, *Labelsaldoresultante = nullptr, *EditCopias = nullptr;
    QCheckBox *chk_impresiones = nullptr, *chk_pausar_impresiones = nullptr;
    QPushButton *BtnCopias = nullptr, *btnnuevo = nullptr, *btncerrar = nullptr, *btncancelar = nullptr,
                *btnabrir = nullptr, *btnImprimir = nullptr, *BtnSalir = nullptr;
    // The copies lines for the code being created, of the same Lineas type that the pending-line
    // window reads and sums.
    Lineas LineasCopias;

private:
    QGroupBox *grupoAcceso();
    QGroupBox *grupoCredito();
    QGroupBox *grupoImpresora();
    QGroupBox *grupoSeguridad();
    QHBoxLayout *filaBotones();
    void conectar();
    void editando(bool si);
    // Looks up key k in this window's translator and passes f as the default text, as the recharge
    // windows do.
    QString tr2(const QString &k, const QString &f) const { return lang_.str(k, f); }
    Entorno env_;
    Translator lang_;
    // opc_ and vales_ are held by value, so each dialog works on its own copy.
    Opciones opc_;
    Vales vales_;
    // -1 means no voucher is chosen.
    int vale_ = -1;
    // Set when the printing check box asks for the code to be printed as it is created.
    bool imprimirAlCrear_ = false;
    QString loginGenerado_, passGenerado_;   // "Nuevo"'s login and password, shown for a single code
    // Holds one entry for each code written, in the order the codes were created.
    QList<ServicioCuentas::CodigoCreado> creados_;
};

class TFrmCodigosTiempo_m : public QDialog {
    Q_OBJECT
public:
    // fechas and nivel tell the window whether its date and level fields are in use, and idioma
    // picks its language.
    TFrmCodigosTiempo_m(const FichaCuenta &f, const QStringList &niveles, bool fechas, bool nivel, int idioma,
                        QWidget *parent = nullptr);
    QLineEdit *EditNcuenta = nullptr, *EditNpassword = nullptr;
    QComboBox *op1 = nullptr, *op2 = nullptr, *cmb_level = nullptr;
    QDateEdit *Dateultima = nullptr, *DateAlta = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;
private:
    Translator lang_;
};

} // namespace orv
