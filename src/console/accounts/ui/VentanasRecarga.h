#pragma once
// The credit windows: TFrmRecarga tops up an existing account or prepaid code at once (money,
// time or copies: each confirmation writes its balance, ticket, line and movement and pushes the
// credit into a station in session), TFrmLineaPendiente collects one pending line for an account
// or code still being created. F-keys press the enabled buttons.
#include <QDialog>
#include <functional>
#include <optional>
#include "console/accounts/CuentasLogica.h"
#include "console/accounts/ServicioCuentas.h"
#include "platform/Translator.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class ImpresionConsola;

class TFrmRecarga : public QDialog {
    Q_OBJECT
public:
    struct Entorno {
        ServicioCuentas *servicio = nullptr;
        ImpresionConsola *impresion = nullptr;
        const Translator *principal = nullptr;   // the main window's texts ("totalimp")
        int idioma = 1;
        SaldoEnSesionFn enSesion;                // the live balance of a login in session
    };
    // codigo: a prepaid code (no name panel, no "money since").
    TFrmRecarga(Credito kind, bool codigo, const FichaCuenta &cuenta, const Vales &vales, Entorno env,
                QWidget *parent = nullptr);

    // The button handlers (also the F-keys).
    void btnnuevoClick();
    bool btncerrarClick();   // true when written
    void btncancelarClick();
    void BtnCobrarClick();
    void btnComprobanteClick();
    void BtnSalirClick();
    void elegirVale(int indice);   // the voucher list's choice
    void actualizarVista();        // quantity, price or description changed
    void cmbDesdeChange(int item);

    const ServicioCuentas::Recarga &ultima() const { return ultima_; }
    std::int64_t saldo() const { return saldo_; }
    Money saldoDinero() const { return saldoDinero_; }
    QString textoSaldo() const;
    // The balance shown: the stored one, less what a session running on the login used so far.
    std::int64_t saldoVisto() const { return saldo_ - usado_; }
    Money saldoDineroVisto() const { return saldoDinero_ - usadoDinero_; }

    QComboBox *DBLookCombo = nullptr;
    QLineEdit *DBEditcan = nullptr;
    QLineEdit *DBEditpre = nullptr;
    QLineEdit *DBEditdes = nullptr;
    QLabel *Editsaldo = nullptr;
    QLabel *Editsaldores = nullptr;
    QLabel *DBtiempo = nullptr;
    QPushButton *btnnuevo = nullptr, *btncerrar = nullptr, *btncancelar = nullptr, *BtnCobrar = nullptr,
                *btnComprobante = nullptr, *BtnSalir = nullptr;
    QComboBox *cmbDesde = nullptr;
    QDateEdit *DateTime = nullptr;
    QLabel *Lbl_saldo = nullptr;

private:
    QGridLayout *construirFicha();
    void construirDesde(QGridLayout *g, int fila);
    QHBoxLayout *construirBotones();
    EntradaRecarga entrada(bool *ok) const;
    void estado(int e);   // 0 idle, 1 entering, 2 confirmed
    void leerUso();       // what the session in progress used of the stored balance
    QString tr2(const QString &k, const QString &f) const { return lang_.str(k, f); }

    Credito kind_;
    bool codigo_;
    FichaCuenta cuenta_;
    QList<Bono> vales_;
    Entorno env_;
    Translator lang_;
    std::int64_t saldo_ = 0;
    Money saldoDinero_;
    std::int64_t usado_ = 0;
    Money usadoDinero_;
    int vale_ = -1;
    ServicioCuentas::Recarga ultima_;
    EntradaRecarga ultimaEntrada_;
};

class TFrmLineaPendiente : public QDialog {
    Q_OBJECT
public:
    // pendientes: the owner's lines of this kind so far (their total is shown and limited).
    // codigo: the lines of a prepaid code being created (else of an account).
    TFrmLineaPendiente(Credito kind, const Vales &vales, const Lineas &pendientes, int idioma, QWidget *parent = nullptr,
                       bool codigo = false);

    void elegirVale(int indice);
    void actualizarVista();
    bool btncerrarClick();   // "Aceptar": true when the line is taken
    std::optional<LineaPendiente> linea() const { return linea_; }

    QComboBox *DBLookCombo = nullptr;
    QLineEdit *DBEditcan = nullptr;
    QLineEdit *DBEditpre = nullptr;
    QLineEdit *DBEditdes = nullptr;
    QLabel *Editsaldo = nullptr;
    QLabel *Editsaldores = nullptr;
    QLabel *DBtiempo = nullptr;
    QPushButton *btncerrar = nullptr, *btncancelar = nullptr;

private:
    // The line the boxes hold (nullopt while they hold none), and why it may not be added.
    std::optional<LineaPendiente> leer(ErrorRecarga *error = nullptr) const;
    Credito kind_;
    QList<Bono> vales_;
    Lineas pendientes_;
    Translator lang_;
    int vale_ = -1;
    std::optional<LineaPendiente> linea_;
};

// Texts of a pending total (time as H:MM:SS, money in the currency format, copies as a number).
QString textoPendiente(Credito k, const Lineas &l, const QLocale &loc = QLocale());
// Binds F1.. keys to buttons: a key presses its button only while the button is enabled.
void atajo(QWidget *w, int key, QPushButton *b);
// Esc presses the window's exit button while it is enabled, and does nothing otherwise (a dialog
// would else close on Esc in the middle of an entry).
void escSalir(QDialog *w, QPushButton *salir);

} // namespace orv
