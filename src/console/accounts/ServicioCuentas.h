#pragma once
// The database side of the accounts and prepaid-codes pages: the lists and their counts, the
// voucher tables, reading an account, and every write the pages make. Each write is one
// transaction (the row, its ticket from the shared ticket service, the ticket's lines and the
// movements), so an error leaves nothing behind; the push of new credit into a station in session
// follows the commit. A login in session at a station is never deleted or purged.
//
// Widget-free; database errors throw DbError with the database's text.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include "console/accounts/CuentasLogica.h"
#include "shared/receipts/Recibo.h"

namespace orv {

class CuentasConsola;
class Database;

struct FichaCuenta {
    DatosCuenta d;
    QString nombre;
};

class ServicioCuentas {
public:
    ServicioCuentas(std::function<Database *()> db, CuentasConsola &cuentas);
    // The operator named on the tickets and the general tax of the ticket lines.
    void setOperador(std::function<QString()> f) { operador_ = std::move(f); }
    void setIdTax(std::function<int()> f) { idTax_ = std::move(f); }
    int idTax() const { return idTax_ ? idTax_() : 0; }
    // Random digits (tests fix them); default: the account store's generator.
    void setDigitos(std::function<QString(int)> f) { digitos_ = std::move(f); }
    QString digitos(int n);
    CuentasConsola &cuentas() { return cuentas_; }
    Database &db();

    // --- Lists ---------------------------------------------------------------------------------------
    // The list's statement: accounts (tipo <> '9') or codes; with a filter, "login LIKE ?" (or
    // "nombre LIKE ?") escaped by "\"; ordered by `orden` (ordenLista) or by login.
    static QString sqlLista(bool codigos, const QString &orden, bool filtro, bool porNombre);
    int contar(bool codigos);
    Vales vales();
    std::optional<FichaCuenta> leer(const QString &login);
    bool existe(const QString &login);
    // The operator's CUEMODFECHACAD (no row: false).
    bool puedeCambiarFechas(const QString &operador);
    // The e-mail list of the selected logins (the mail link's addresses).
    QString emails(const QStringList &logins);

    // --- Account editor ------------------------------------------------------------------------------
    struct Guardado {
        bool ok = false;              // false: the login exists (nothing written)
        int idTick = 0;               // 0: no ticket
        QString numTicket;
    };
    Guardado guardarCuenta(const PlanCuenta &p, bool nueva, const QString &loginOriginal = {});
    // Deleted; false when the login is in session at a station (nothing deleted).
    bool borrar(const QString &login);

    // --- Top-ups -------------------------------------------------------------------------------------
    struct Recarga {
        bool existe = false;
        ResultadoRecarga r;
        int idTick = 0;
        QString numTicket = QStringLiteral("  ");
        bool empujado = false;        // reached a station in session
    };
    Recarga recargar(const QString &login, const EntradaRecarga &e);
    // Money topped up since a day (half-open up to tomorrow); positives only unless told.
    std::optional<Money> dineroDesde(const QString &login, const std::optional<QDate> &desde, bool soloPositivos,
                                     const QDate &hoy);

    // --- Prepaid codes -------------------------------------------------------------------------------
    struct PeticionCodigos {
        int cantidad = 1;
        QString login;                // typed login (cantidad 1); empty: generated
        int digitos = 4;              // random digits of a generated login
        std::function<QString()> password;   // each code's password
        bool intropass = false, nomodpass = false;
        int nivel = 0;
        bool copiasAct = false, pausar = false;
        std::optional<Bono> tiempo;   // the time voucher (with ud)
        double ud = 1;
        Lineas copias;                // copies lines (those of no units skipped)
        bool contabilizado = true;    // the ticket's CONTA
        bool ticketSinCredito = false;   // write a ticket even without credit (the window)
    };
    struct CodigoCreado {
        QString login, password;
        std::int64_t segundos = 0;
        int copias = 0;
        int idTick = 0;
        QString numTicket;
    };
    enum class ErrorCodigo { Ninguno, Repetido, Cantidad };
    // One transaction for the whole batch with one ticket; a generated login that meets an
    // existing one is drawn again. Throws DbError; a typed login that exists gives Repetido.
    QList<CodigoCreado> crearCodigos(const PeticionCodigos &p, ErrorCodigo *error = nullptr);
    void modificarCodigo(const QString &login, const QString &pass, bool intropass, bool nomodpass, int nivel,
                         const QDate &ultima, const QDate &alta);

    // --- Purge ---------------------------------------------------------------------------------------
    struct Purga {
        bool hecho = false;
        int borrados = 0;
        QStringList enUso;            // the logins in session that blocked it
    };
    // Rows the purge would delete, and all rows of that kind.
    std::pair<int, int> contarPurga(bool codigos, const PlanPurga &p, const QDate &dia);
    Purga purgar(bool codigos, const PlanPurga &p, const QDate &dia);

private:
    // crearCodigos' steps: the rows (false when a login is taken), then the ticket and movements.
    bool insertarCodigos(Database &d, const PeticionCodigos &p, QList<CodigoCreado> &r);
    void ticketCodigos(Database &d, const PeticionCodigos &p, QList<CodigoCreado> &r);

    std::function<Database *()> db_;
    CuentasConsola &cuentas_;
    std::function<QString()> operador_;
    std::function<int()> idTax_;
    std::function<QString(int)> digitos_;
};

// The login cards of created codes (time as H:MM:SS, no money line).
QList<TarjetaCuenta> tarjetasDe(const QList<ServicioCuentas::CodigoCreado> &codigos);

} // namespace orv
