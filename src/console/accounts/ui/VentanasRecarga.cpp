/*
 * Provides the windows for topping up an account or a prepaid code with time, money or copies
 * (TFrmRecarga), and for typing one pending credit line without writing it (TFrmLineaPendiente).
 * Small helpers build the named labels, edits and buttons, give each window the object name that
 * selects its language file, and wire function keys and Esc to buttons. A top-up moves through
 * estado(): idle (0), entering (1) and confirmed (2). Its path runs from the voucher combo and the
 * edits through entrada(), then validarRecarga(), then the service's recargar(). The result is
 * kept in ultima_ for charging and for the receipt. The pending-line window reads and checks its
 * input the same way, but it only hands the line back as linea_ when the dialog is accepted.
 */
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/accounts/ui/MarcoRecarga.h"
#include "console/grid/RejillaPuestos.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

// Builds a framed, shaded read-only label at least 110 pixels wide, used for the values the
// operator cannot edit.
QLabel *panel(QWidget *p, const QString &name)
{
    auto *l = new QLabel(p);
    // Object names matter: the language file applies captions by widget name.
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(110);
    l->setStyleSheet(QStringLiteral("QLabel { background: #f4f6fa; padding: 2px 4px; }"));
    return l;
}

QLineEdit *edit(QWidget *p, const QString &name)
{
    auto *e = new QLineEdit(p);
    e->setObjectName(name);
    return e;
}

QPushButton *boton(QWidget *p, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, p);
    b->setObjectName(name);
    // Off so that Enter in the dialog does not press whichever button last had focus. The pending
    // money line turns it back on for Aceptar.
    b->setAutoDefault(false);
    return b;
}

// A time value v is in seconds and is shown as hours:minutes:seconds, money shows m as a currency
// string, and copies show v as a plain count. Only one of v and m is used for each kind.
QString textoCantidad(Credito k, std::int64_t v, Money m, const QLocale &loc)
{
    switch (k) {
    case Credito::Tiempo: return FormatoHMS(v);
    case Credito::Dinero: return m.toCurrencyString(loc);
    case Credito::Copias: return QString::number(v);
    }
    // Reached only for a value outside the three kinds.
    return {};
}

// Gives the default caption when the language file has no translated one: pendiente picks the
// pending-credit caption instead of the top-up caption.
QString captionDe(Credito k, bool pendiente)
{
    switch (k) {
    case Credito::Tiempo: return pendiente ? QStringLiteral("Crédito de tiempo") : QStringLiteral("Recarga de tiempo");
    case Credito::Dinero: return pendiente ? QStringLiteral("Crédito en metálico") : QStringLiteral("Recarga de crédito");
    case Credito::Copias: return pendiente ? QStringLiteral("Crédito de copias") : QStringLiteral("Recarga de copias");
    }
    return {};
}

} // namespace

// Each window of the nine has its own language file: the top-ups of an account or a code, and
// the pending lines of an account or a code being created.
QString nombreVentana(Credito k, bool codigo, bool pendiente)
{
    // For pending windows, only the copies line of a code has a name of its own. Time and money
    // pending lines for a code share the account windows' names.
    if (pendiente) {
        if (codigo && k == Credito::Copias)
            return QStringLiteral("FrmMovCodImpresiones_a");
        switch (k) {
        case Credito::Tiempo: return QStringLiteral("FrmMovCueTiempo_a");
        case Credito::Dinero: return QStringLiteral("Frmmovcue_a");
        case Credito::Copias: return QStringLiteral("FrmMovCueImpresiones_a");
        }
    }
    // For a direct top-up, money has a single name for accounts and codes alike. For example,
    // (Tiempo, codigo true) gives FrmMovCodTiempo.
    switch (k) {
    case Credito::Tiempo: return codigo ? QStringLiteral("FrmMovCodTiempo") : QStringLiteral("FrmMovCueTiempo");
    case Credito::Dinero: return QStringLiteral("Frmmovcue");
    case Credito::Copias: return codigo ? QStringLiteral("FrmMovCodImpresiones") : QStringLiteral("FrmMovCueImpresiones");
    }
    return QStringLiteral("Frmmovcue");
}

// Binds a function key to a button across the whole window. The shortcut belongs to w and lives as
// long as w does.
void atajo(QWidget *w, int key, QPushButton *b)
{
    auto *s = new QShortcut(QKeySequence(key), w);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, b, [b] {
        // The key clicks only an enabled, visible button, so the enabling done in estado() governs
        // the keys as well.
        if (b->isEnabled() && b->isVisible())
            b->click();
    });
}

namespace {

// Installed on the dialog itself. Every Esc press that reaches the dialog is consumed, so the
// dialog never closes through its own Esc handling. Esc closes it only by clicking the exit
// button, and does nothing while that button is disabled.
class FiltroEsc : public QObject {
public:
    FiltroEsc(QObject *parent, QPushButton *salir) : QObject(parent), salir_(salir) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape)
            return false;
        if (salir_ && salir_->isEnabled() && salir_->isVisible())
            salir_->click();
        return true;
    }
private:
    // QPointer becomes null if the button is deleted, so the filter never clicks a destroyed
    // widget.
    QPointer<QPushButton> salir_;
};

} // namespace

void escSalir(QDialog *w, QPushButton *salir)
{
    // The filter is parented to the dialog and is deleted with it.
    w->installEventFilter(new FiltroEsc(w, salir));
}

namespace {

// Enter in an edit moves on to the next control (an edit, or the button that takes the entry)
// instead of pressing the dialog's button.
class FiltroIntro : public QObject {
public:
    FiltroIntro(QObject *parent, QWidget *siguiente) : QObject(parent), siguiente_(siguiente) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent *>(e)->key();
        // When the next control is missing or disabled, Enter is passed on to normal handling.
        if ((k != Qt::Key_Return && k != Qt::Key_Enter) || !siguiente_ || !siguiente_->isEnabled())
            return false;
        siguiente_->setFocus(Qt::TabFocusReason);
        // Selecting the whole text lets the next value be typed over the current one.
        if (auto *edit = qobject_cast<QLineEdit *>(siguiente_.data()))
            edit->selectAll();
        return true;
    }
private:
    QPointer<QWidget> siguiente_;
};

} // namespace

// Time lines hold minutes, so their sum is multiplied by 60 for FormatoHMS. For example, lines of
// 30 and 90 minutes give 120 × 60 = 7200 seconds.
QString textoPendiente(Credito k, const Lineas &l, const QLocale &loc)
{
    switch (k) {
    case Credito::Tiempo: return FormatoHMS(sumaCantidad(l) * 60);
    case Credito::Dinero: return sumaImporte(l).toCurrencyString(loc);
    case Credito::Copias: return QString::number(sumaCantidad(l));
    }
    return {};
}

// --- Direct top-up ---------------------------------------------------------------------------------

TFrmRecarga::TFrmRecarga(Credito kind, bool codigo, const FichaCuenta &cuenta, const Vales &vales, Entorno env,
                         QWidget *parent)
    : QDialog(parent), kind_(kind), codigo_(codigo), cuenta_(cuenta), vales_(vales.de(kind)), env_(env)
{
    // The object name has to be set first: the language file path is built from it.
    setObjectName(nombreVentana(kind, codigo, false));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(env_.idioma);
    setWindowTitle(tr2(QStringLiteral("caption_%1").arg(int(kind)), captionDe(kind, false)));
    // saldo_ holds the seconds or copies balance and saldoDinero_ holds the money balance. Each
    // kind uses only its own.
    saldo_ = kind == Credito::Tiempo ? cuenta.d.BonoTiempo : cuenta.d.BonoCopias;
    saldoDinero_ = cuenta.d.Credito;
    // Runs before the form is built, so the first balance shown in construirFicha already accounts
    // for a session in progress.
    leerUso();

    QGridLayout *g = construirFicha();
    QHBoxLayout *botones = construirBotones();
    // These connections need the widgets that construirFicha and construirBotones have just
    // created.
    connect(DBLookCombo, &QComboBox::activated, this, &TFrmRecarga::elegirVale);
    connect(DBEditcan, &QLineEdit::textEdited, this, &TFrmRecarga::actualizarVista);
    connect(DBEditpre, &QLineEdit::textEdited, this, &TFrmRecarga::actualizarVista);
    // Only the money window has a description edit, so only it gets the Enter chain.
    if (DBEditdes) {
        connect(DBEditdes, &QLineEdit::textEdited, this, &TFrmRecarga::actualizarVista);
        // The free line is typed with Enter alone: description, quantity, price.
        DBEditdes->installEventFilter(new FiltroIntro(DBEditdes, DBEditcan));
        DBEditcan->installEventFilter(new FiltroIntro(DBEditcan, DBEditpre));
    }

    auto *lay = new QVBoxLayout;
    lay->addLayout(g);
    lay->addLayout(botones);
    auto *teclas = new QLabel(QStringLiteral("F1 F2 F3 F5 F6 ESC"), this);
    teclas->setObjectName(QStringLiteral("LblTeclas"));
    lay->addWidget(teclas);
    // The time top-up of a prepaid code stays where it opens.
    MarcoRecarga::instalar(this, lay, !(kind == Credito::Tiempo && codigo));
    // Applied after every widget exists and has its name, so that all captions are found.
    lang_.apply(this);
    // Starts idle: only Nuevo and Salir are usable.
    estado(0);
}

// The account, its balance, the voucher or line chosen and the balance it leaves, a row each.
QGridLayout *TFrmRecarga::construirFicha()
{
    // The lambda puts a label in column 0 of the current row, and each value widget then moves
    // fila on by one. The holder row exists only for accounts, so rows shift for codes.
    auto *g = new QGridLayout;
    int fila = 0;
    auto etiqueta = [&](const QString &name, const QString &texto) {
        auto *l = new QLabel(texto, this);
        l->setObjectName(name);
        g->addWidget(l, fila, 0);
        return l;
    };
    etiqueta(QStringLiteral("LblCuenta"), tr2(QStringLiteral("cuenta"), QStringLiteral("Cuenta:")));
    auto *ec = panel(this, QStringLiteral("Editcuenta"));
    ec->setText(cuenta_.d.Login);
    g->addWidget(ec, fila++, 1);
    if (!codigo_) {
        etiqueta(QStringLiteral("LblDe"), tr2(QStringLiteral("de"), QStringLiteral("Titular:")));
        auto *ed = panel(this, QStringLiteral("Editde"));
        ed->setText(cuenta_.nombre);
        g->addWidget(ed, fila++, 1, 1, 2);
    }
    etiqueta(QStringLiteral("LblSaldo"), QStringLiteral("Saldo actual:"));
    Editsaldo = panel(this, QStringLiteral("Editsaldo"));
    Editsaldo->setText(textoSaldo());
    g->addWidget(Editsaldo, fila++, 1);
    etiqueta(QStringLiteral("LblVale"), kind_ == Credito::Dinero ? QStringLiteral("Recarga:")
                                                              : tr2(QStringLiteral("bono"), QStringLiteral("Bono:")));
    DBLookCombo = new QComboBox(this);
    DBLookCombo->setObjectName(QStringLiteral("DBLookCombo"));
    for (const Bono &b : vales_)
        DBLookCombo->addItem(b.descripcion);
    // No voucher is shown as chosen, matching vale_ at -1 until the operator picks one.
    DBLookCombo->setCurrentIndex(-1);
    g->addWidget(DBLookCombo, fila++, 1, 1, 2);
    if (kind_ == Credito::Dinero) {
        etiqueta(QStringLiteral("LblDes"), QStringLiteral("Descripción:"));
        DBEditdes = edit(this, QStringLiteral("DBEditdes"));
        DBEditdes->setMaxLength(50);
        g->addWidget(DBEditdes, fila++, 1, 1, 2);
    }
    etiqueta(QStringLiteral("LblCan"), QStringLiteral("Cantidad:"));
    DBEditcan = edit(this, QStringLiteral("DBEditcan"));
    g->addWidget(DBEditcan, fila++, 1);
    // The money window's field is the unit price, the others' the amount (read only): each label
    // has its own name, so the language file's caption of one never lands on the other.
    if (kind_ == Credito::Dinero)
        etiqueta(QStringLiteral("LblPrecio"), tr2(QStringLiteral("precio"), QStringLiteral("Precio:")));
    else
        etiqueta(QStringLiteral("LblPre"), tr2(QStringLiteral("importe"), QStringLiteral("Importe:")));
    DBEditpre = edit(this, QStringLiteral("DBEditpre"));
    // For time and copies, actualizarVista computes the amount from the voucher, so the operator
    // cannot type it.
    DBEditpre->setReadOnly(kind_ != Credito::Dinero);
    g->addWidget(DBEditpre, fila++, 1);
    if (kind_ != Credito::Dinero) {
        etiqueta(QStringLiteral("LblTiempo"), kind_ == Credito::Tiempo ? tr2(QStringLiteral("tiempo"), QStringLiteral("Tiempo:"))
                                                                   : tr2(QStringLiteral("copias"), QStringLiteral("Copias:")));
        DBtiempo = panel(this, kind_ == Credito::Tiempo ? QStringLiteral("DBtiempo") : QStringLiteral("DBCopias"));
        g->addWidget(DBtiempo, fila++, 1);
    }
    etiqueta(QStringLiteral("LblSaldores"), QStringLiteral("Saldo resultante:"));
    Editsaldores = panel(this, QStringLiteral("Editsaldores"));
    g->addWidget(Editsaldores, fila++, 1);
    // The "recharged since" row appears only for money accounts, never for codes.
    if (kind_ == Credito::Dinero && !codigo_)
        construirDesde(g, fila);
    return g;
}

// What the account was topped up with since a day the operator chooses (money accounts).
void TFrmRecarga::construirDesde(QGridLayout *g, int fila)
{
    auto *l = new QLabel(QStringLiteral("Recargado desde:"), this);
    l->setObjectName(QStringLiteral("LblDesde"));
    g->addWidget(l, fila, 0);
    cmbDesde = new QComboBox(this);
    cmbDesde->setObjectName(QStringLiteral("cmbDesde"));
    // Twelve entries. Index 11, "Otra fecha...", is the one cmbDesdeChange replaces with the date
    // edit.
    cmbDesde->addItems({QStringLiteral("Fecha de Alta"), QStringLiteral("Una semana"), QStringLiteral("Dos semanas"),
                        QStringLiteral("Tres semanas"), QStringLiteral("1 Mes"), QStringLiteral("2 Meses"),
                        QStringLiteral("3 Meses"), QStringLiteral("4 Meses"), QStringLiteral("5 Meses"),
                        QStringLiteral("6 Meses"), QStringLiteral("1 Año"), QStringLiteral("Otra fecha...")});
    cmbDesde->setCurrentIndex(-1);
    g->addWidget(cmbDesde, fila, 1);
    DateTime = new QDateEdit(this);
    DateTime->setObjectName(QStringLiteral("DateTime"));
    DateTime->setCalendarPopup(true);
    DateTime->setDate(Clock::instance().now().date());
    // Shares the combo's grid cell, hidden until the operator picks another date.
    DateTime->hide();
    g->addWidget(DateTime, fila, 1);
    Lbl_saldo = panel(this, QStringLiteral("Lbl_saldo"));
    g->addWidget(Lbl_saldo, fila, 2);
    connect(cmbDesde, &QComboBox::activated, this, &TFrmRecarga::cmbDesdeChange);
    // Once the date edit is in use, each finished edit asks the service for the money topped up
    // since that date, with the third argument false. An empty answer is shown as zero.
    connect(DateTime, &QDateEdit::editingFinished, this, [this] {
        try {
            const auto s = env_.servicio->dineroDesde(cuenta_.d.Login, DateTime->date(), false,
                                                      Clock::instance().now().date());
            Lbl_saldo->setText(s.value_or(Money()).toCurrencyString());
        } catch (const DbError &e) {
            MessageBox::error(this, mensajeBD(e));
        }
    });
}

// The buttons and their function keys.
QHBoxLayout *TFrmRecarga::construirBotones()
{
    // Each button is connected to its click handler and given its function key. Esc goes to Salir
    // through escSalir.
    auto *botones = new QHBoxLayout;
    btnnuevo = boton(this, QStringLiteral("btnnuevo"), QStringLiteral("Nuevo [F1]"));
    btncerrar = boton(this, QStringLiteral("btncerrar"), QStringLiteral("Confirmar [F2]"));
    btncancelar = boton(this, QStringLiteral("btncancelar"), QStringLiteral("Anular [F3]"));
    BtnCobrar = boton(this, QStringLiteral("BtnCobrar"), QStringLiteral("Cobrar [F5]"));
    btnComprobante = boton(this, QStringLiteral("btnComprobante"), QStringLiteral("Comprobante [F6]"));
    BtnSalir = boton(this, QStringLiteral("BtnSalir"), QStringLiteral("Salir [Esc]"));
    for (QPushButton *b : {btnnuevo, btncerrar, btncancelar, BtnCobrar, btnComprobante, BtnSalir})
        botones->addWidget(b);
    connect(btnnuevo, &QPushButton::clicked, this, &TFrmRecarga::btnnuevoClick);
    connect(btncerrar, &QPushButton::clicked, this, &TFrmRecarga::btncerrarClick);
    connect(btncancelar, &QPushButton::clicked, this, &TFrmRecarga::btncancelarClick);
    connect(BtnCobrar, &QPushButton::clicked, this, &TFrmRecarga::BtnCobrarClick);
    connect(btnComprobante, &QPushButton::clicked, this, &TFrmRecarga::btnComprobanteClick);
    connect(BtnSalir, &QPushButton::clicked, this, &TFrmRecarga::BtnSalirClick);
    atajo(this, Qt::Key_F1, btnnuevo);
    atajo(this, Qt::Key_F2, btncerrar);
    atajo(this, Qt::Key_F3, btncancelar);
    atajo(this, Qt::Key_F5, BtnCobrar);
    atajo(this, Qt::Key_F6, btnComprobante);
    escSalir(this, BtnSalir);
    return botones;
}

QString TFrmRecarga::textoSaldo() const
{
    return textoCantidad(kind_, saldoVisto(), saldoDineroVisto(), QLocale());
}

// Works out how much of the stored balance a session in progress has already used. usado_ is the
// stored balance minus what the session has left, clamped at 0. For example, a stored 3600 s with
// 2700 s left gives 900 s. Without a callback, for copies, or with no session, the use is zero.
void TFrmRecarga::leerUso()
{
    usado_ = 0;
    usadoDinero_ = Money();
    if (!env_.enSesion || kind_ == Credito::Copias)
        return;   // pages are pushed to the station as they are stored
    const auto s = env_.enSesion(cuenta_.d.Login);
    if (!s)
        return;
    if (kind_ == Credito::Tiempo)
        usado_ = std::max<std::int64_t>(0, saldo_ - s->segundos);
    else
        usadoDinero_ = std::max(Money(), saldoDinero_ - s->dinero);
}

// 0 is idle, 1 is entering a top-up and 2 means a top-up was written. Cobrar and Comprobante are
// enabled only in state 2, so they always act on the ultima_ of a successful write. The date range
// combo is locked while a top-up is being entered.
void TFrmRecarga::estado(int e)
{
    const bool entrando = e == 1;
    btnnuevo->setEnabled(!entrando);
    BtnSalir->setEnabled(!entrando);
    btncerrar->setEnabled(entrando);
    btncancelar->setEnabled(entrando);
    BtnCobrar->setEnabled(e == 2);
    btnComprobante->setEnabled(e == 2);
    DBLookCombo->setEnabled(entrando);
    DBEditcan->setEnabled(entrando);
    DBEditpre->setEnabled(entrando && kind_ == Credito::Dinero);
    if (DBEditdes)
        DBEditdes->setEnabled(entrando);
    if (cmbDesde)
        cmbDesde->setEnabled(!entrando);
}

// Clears the previous entry and enters state 1. The price goes back to a zero Money as edit text.
void TFrmRecarga::btnnuevoClick()
{
    vale_ = -1;
    DBLookCombo->setCurrentIndex(-1);
    DBEditcan->setText(QStringLiteral("0"));
    DBEditpre->setText(Money().toEditString());
    if (DBEditdes)
        DBEditdes->clear();
    if (DBtiempo)
        DBtiempo->clear();
    Editsaldores->clear();
    estado(1);
    DBLookCombo->setFocus();
}

void TFrmRecarga::elegirVale(int indice)
{
    // Guards against -1 and out-of-range indexes before vales_ is indexed.
    if (indice < 0 || indice >= vales_.size())
        return;
    vale_ = indice;
    const Bono &b = vales_.at(indice);
    // A chosen voucher always starts at quantity 1. Money windows also copy the voucher's price
    // and description into the editable fields.
    DBEditcan->setText(QStringLiteral("1"));
    if (kind_ == Credito::Dinero) {
        DBEditpre->setText(b.precio.toEditString());
        if (DBEditdes)
            DBEditdes->setText(b.descripcion);
    }
    actualizarVista();
}

EntradaRecarga TFrmRecarga::entrada(bool *ok) const
{
    // With no voucher chosen, a null Bono is passed, which makes it a free line. This is the only
    // way the money window's typed description and price are used on their own.
    return leerEntradaRecarga(kind_, vale_ >= 0 ? &vales_.at(vale_) : nullptr, DBEditcan->text(), DBEditpre->text(),
                              DBEditdes ? DBEditdes->text() : QString(), ok);
}

void TFrmRecarga::actualizarVista()
{
    bool ok = false;
    const EntradaRecarga e = entrada(&ok);
    // Input that cannot be parsed clears the resulting balance rather than leaving a stale one.
    if (!ok) {
        Editsaldores->clear();
        return;
    }
    if (kind_ != Credito::Dinero)
        DBEditpre->setText(importe(e.ud, e.pre).toEditString());
    if (kind_ == Credito::Tiempo && DBtiempo)
        DBtiempo->setText(FormatoHMS(std::abs(redondeoPar(std::trunc(e.ud * e.cantidad)) * 60)));
    if (kind_ == Credito::Copias && DBtiempo)
        DBtiempo->setText(QString::number(e.ud > 0 ? redondeoPar(e.ud * e.cantidad) : e.cantidad));
    Editsaldores->setText(saldoResultante(e, saldoVisto(), saldoDineroVisto(), QLocale()));
}

bool TFrmRecarga::btncerrarClick()
{
    bool ok = false;
    const EntradaRecarga e = entrada(&ok);
    if (!ok) {
        MessageBox::info(this, tr2(QStringLiteral("CantidadInvalida"), QStringLiteral("La cantidad o el importe no es un número.")),
                         tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        DBEditcan->setFocus();
        return false;
    }
    // Checked against the stored balance saldo_, not the balance shown after a session's use.
    const ErrorRecarga err = validarRecarga(e, saldo_);
    if (err != ErrorRecarga::Ninguno) {
        // An amount out of range gets Money's own message with the typed limit. Any other error
        // uses its key both as the lookup and as the default text.
        const QString k = claveError(err);
        const QString texto = err == ErrorRecarga::Importe
            ? Money::inputErrorText(Money::InputError::OutOfRange, Money::typedLimit(),
                                    [this](const QString &c, const QString &d) { return tr2(c, d); })
            : tr2(k, k);
        MessageBox::info(this, texto, tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        (err == ErrorRecarga::NoDescripcion ? static_cast<QWidget *>(DBLookCombo)
         : err == ErrorRecarga::NoDes       ? static_cast<QWidget *>(DBEditdes)
                                            : static_cast<QWidget *>(DBEditcan))->setFocus();
        return false;
    }
    try {
        ultima_ = env_.servicio->recargar(cuenta_.d.Login, e);
    } catch (const DbError &x) {
        MessageBox::error(this, mensajeBD(x));
        return false;
    }
    if (!ultima_.existe) {
        // Deleted meanwhile (another desk, a purge): nothing was written, so nothing to charge.
        MessageBox::warning(this, tr2(QStringLiteral("NoExiste"), QStringLiteral("Ya no existe la cuenta:")) + u' ' + cuenta_.d.Login,
                            tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return false;
    }
    // The entry is kept for the receipt, and the new balance of this kind is taken from the
    // write's result. The use is then re-read, so the displayed balance matches the stored one.
    ultimaEntrada_ = e;
    if (kind_ == Credito::Dinero)
        saldoDinero_ = ultima_.r.dDespues;
    else
        saldo_ = ultima_.r.despues;
    leerUso();
    Editsaldo->setText(textoSaldo());
    Editsaldores->clear();
    estado(2);
    return true;
}

// Leaves the typed texts in place. State 0 disables them until Nuevo resets them.
void TFrmRecarga::btncancelarClick()
{
    vale_ = -1;
    DBLookCombo->setCurrentIndex(-1);
    Editsaldores->clear();
    estado(0);
}

void TFrmRecarga::BtnCobrarClick()
{
    if (!env_.impresion)
        return;
    // Without a ticket the dialog prints nothing of an earlier sale.
    env_.impresion->MostrarCambio(ultima_.r.importe, ultima_.idTick, cuenta_.d.Login, ultima_.idTick != 0 ? 1 : 0);
}

void TFrmRecarga::btnComprobanteClick()
{
    if (!env_.impresion)
        return;
    const QDateTime ahora = Clock::instance().now();
    const QLocale loc;
    QString despues, movimiento, antes;
    // The balances as the window and the station show them: what a session in progress has used
    // of the stored balance is not left to spend.
    leerUso();
    switch (kind_) {
    case Credito::Tiempo:
        // Time balances have the session's use taken off and are clamped at 0. The movement is
        // printed with a leading "-" when the entry's e.ud was negative.
        despues = FormatoHMS(std::max<std::int64_t>(0, ultima_.r.despues - usado_));
        movimiento = (ultimaEntrada_.ud < 0 ? QStringLiteral("-") : QString()) + FormatoHMS(ultima_.r.movido);
        antes = FormatoHMS(std::max<std::int64_t>(0, ultima_.r.antes - usado_));
        break;
    case Credito::Dinero:
        despues = (ultima_.r.dDespues - usadoDinero_).toCurrencyString(loc);
        movimiento = ultima_.r.dCambio.toCurrencyString(loc);
        antes = (ultima_.r.dAntes - usadoDinero_).toCurrencyString(loc);
        break;
    // Copies are printed as stored, since leerUso never sets a use for them.
    case Credito::Copias:
        despues = QString::number(ultima_.r.despues);
        movimiento = QString::number(ultima_.r.movido);
        antes = QString::number(ultima_.r.antes);
        break;
    }
    try {
        // Codes print no holder name.
        env_.impresion->recibos().ImprimirEstadoCuenta(cuenta_.d.Login, codigo_ ? QString() : cuenta_.nombre,
                                                       loc.toString(ahora.date(), QLocale::ShortFormat),
                                                       loc.toString(ahora.time(), QLocale::ShortFormat),
                                                       ultimaEntrada_.articulo, antes, movimiento, despues);
    } catch (const ErrorImpresion &e) {
        MessageBox::error(this, e.text());
    }
}

void TFrmRecarga::BtnSalirClick()
{
    accept();
}

void TFrmRecarga::cmbDesdeChange(int item)
{
    if (!cmbDesde)
        return;
    const QDate hoy = Clock::instance().now().date();
    // Picking "Otra fecha..." swaps the combo for the date edit for good. From then on, totals
    // come from the date edit's editingFinished.
    if (item == 11) {
        cmbDesde->hide();
        DateTime->show();
    }
    try {
        std::optional<Money> s;
        // Both "Otra fecha..." and "since signup" on an account with no valid signup date ask for
        // the total with no start date. Every other entry converts to a date through desdeFecha.
        if (item == 11)
            s = env_.servicio->dineroDesde(cuenta_.d.Login, std::nullopt, true, hoy);
        else if (item == 0 && !cuenta_.d.Alta.isValid())
            s = env_.servicio->dineroDesde(cuenta_.d.Login, std::nullopt, true, hoy);
        else
            s = env_.servicio->dineroDesde(cuenta_.d.Login, desdeFecha(item, hoy, cuenta_.d.Alta.date()), true, hoy);
        Lbl_saldo->setText(s.value_or(Money()).toCurrencyString());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

// --- Pending line ----------------------------------------------------------------------------------

TFrmLineaPendiente::TFrmLineaPendiente(Credito kind, const Vales &vales, const Lineas &pendientes, int idioma,
                                       QWidget *parent, bool codigo)
    : QDialog(parent), kind_(kind), vales_(vales.de(kind)), pendientes_(pendientes)
{
    // Pending windows use the "_a" names, so they load their own language file rather than a
    // top-up's.
    setObjectName(nombreVentana(kind, codigo, true));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(idioma);
    setWindowTitle(lang_.str(QStringLiteral("pendiente_%1").arg(int(kind)), captionDe(kind, true)));
    auto *g = new QGridLayout;
    int fila = 0;
    // Unlike the top-up window, every label here is translated by key, with its Spanish text as
    // the default.
    auto etiqueta = [&](const QString &name, const QString &k, const QString &f) {
        auto *l = new QLabel(lang_.str(k, f), this);
        l->setObjectName(name);
        g->addWidget(l, fila, 0);
    };
    etiqueta(QStringLiteral("LblSaldo"), QStringLiteral("saldo"), QStringLiteral("Saldo actual:"));
    Editsaldo = panel(this, QStringLiteral("Editsaldo"));
    // The current balance shown is the sum of the lines already pending, not a stored balance.
    Editsaldo->setText(textoPendiente(kind, pendientes));
    g->addWidget(Editsaldo, fila++, 1);
    etiqueta(QStringLiteral("LblVale"), kind == Credito::Dinero ? QStringLiteral("recarga") : QStringLiteral("bono"),
             kind == Credito::Dinero ? QStringLiteral("Recarga:") : QStringLiteral("Bono:"));
    DBLookCombo = new QComboBox(this);
    DBLookCombo->setObjectName(QStringLiteral("DBLookCombo"));
    for (const Bono &b : vales_)
        DBLookCombo->addItem(b.descripcion);
    DBLookCombo->setCurrentIndex(-1);
    g->addWidget(DBLookCombo, fila++, 1);
    if (kind == Credito::Dinero) {
        etiqueta(QStringLiteral("LblDes"), QStringLiteral("descripcion"), QStringLiteral("Descripción:"));
        DBEditdes = edit(this, QStringLiteral("DBEditdes"));
        DBEditdes->setMaxLength(50);
        g->addWidget(DBEditdes, fila++, 1);
    }
    etiqueta(QStringLiteral("LblCan"), QStringLiteral("cantidad"), QStringLiteral("Cantidad:"));
    DBEditcan = edit(this, QStringLiteral("DBEditcan"));
    g->addWidget(DBEditcan, fila++, 1);
    if (kind == Credito::Dinero)
        etiqueta(QStringLiteral("LblPrecio"), QStringLiteral("precio"), QStringLiteral("Precio:"));
    else
        etiqueta(QStringLiteral("LblPre"), QStringLiteral("importe"), QStringLiteral("Importe:"));
    DBEditpre = edit(this, QStringLiteral("DBEditpre"));
    DBEditpre->setReadOnly(kind != Credito::Dinero);
    g->addWidget(DBEditpre, fila++, 1);
    if (kind != Credito::Dinero) {
        etiqueta(QStringLiteral("LblTiempo"), kind == Credito::Tiempo ? QStringLiteral("tiempo") : QStringLiteral("copias"),
                 kind == Credito::Tiempo ? QStringLiteral("Tiempo:") : QStringLiteral("Copias:"));
        DBtiempo = panel(this, kind == Credito::Tiempo ? QStringLiteral("DBtiempo") : QStringLiteral("DBCopias"));
        g->addWidget(DBtiempo, fila++, 1);
    }
    etiqueta(QStringLiteral("LblSaldores"), QStringLiteral("saldores"), QStringLiteral("Saldo resultante:"));
    Editsaldores = panel(this, QStringLiteral("Editsaldores"));
    g->addWidget(Editsaldores, fila++, 1);

    auto *botones = new QHBoxLayout;
    // This window has only Aceptar and Cancelar. Enter takes the line and Esc closes the window
    // through QDialog's own handling.
    btncerrar = boton(this, QStringLiteral("btncerrar"), lang_.str(QStringLiteral("aceptar"), QStringLiteral("Aceptar")));
    btncancelar = boton(this, QStringLiteral("btncancelar"), lang_.str(QStringLiteral("cancelar"), QStringLiteral("Cancelar")));
    botones->addStretch();
    botones->addWidget(btncerrar);
    botones->addWidget(btncancelar);
    connect(btncerrar, &QPushButton::clicked, this, &TFrmLineaPendiente::btncerrarClick);
    // Cancelling or closing the window drops the line: nothing half-counted stays behind.
    connect(btncancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons show "[F2]" and "[F3]" (the credit windows' scheme): the keys press them.
    atajo(this, Qt::Key_F2, btncerrar);
    atajo(this, Qt::Key_F3, btncancelar);
    // A money line is typed as the direct top-up's: description, quantity, price, then Aceptar.
    if (DBEditdes) {
        DBEditdes->installEventFilter(new FiltroIntro(DBEditdes, DBEditcan));
        DBEditcan->installEventFilter(new FiltroIntro(DBEditcan, DBEditpre));
        // The chain ends on Aceptar, so a third Enter in the price field moves focus there.
        DBEditpre->installEventFilter(new FiltroIntro(DBEditpre, btncerrar));
        // Enter on Aceptar, once it has the focus, takes the line.
        btncerrar->setAutoDefault(true);
    }
    connect(DBLookCombo, &QComboBox::activated, this, &TFrmLineaPendiente::elegirVale);
    connect(DBEditcan, &QLineEdit::textEdited, this, &TFrmLineaPendiente::actualizarVista);
    connect(DBEditpre, &QLineEdit::textEdited, this, &TFrmLineaPendiente::actualizarVista);
    auto *lay = new QVBoxLayout;
    lay->addLayout(g);
    lay->addLayout(botones);
    MarcoRecarga::instalar(this, lay, true);
    lang_.apply(this);
}

void TFrmLineaPendiente::elegirVale(int indice)
{
    if (indice < 0 || indice >= vales_.size())
        return;
    vale_ = indice;
    DBEditcan->setText(QStringLiteral("1"));
    if (kind_ == Credito::Dinero) {
        DBEditpre->setText(vales_.at(indice).precio.toEditString());
        if (DBEditdes)
            DBEditdes->setText(vales_.at(indice).descripcion);
    }
    actualizarVista();
}

std::optional<LineaPendiente> TFrmLineaPendiente::leer(ErrorRecarga *error) const
{
    // The same reading and checks as a top-up's: the balance is the pending lines' time.
    bool ok = false;
    // A parse failure is reported as Cantidad. Time is checked against the pending minutes × 60 as
    // its balance, and the other kinds against 0.
    const EntradaRecarga e = leerEntradaRecarga(kind_, vale_ >= 0 ? &vales_.at(vale_) : nullptr, DBEditcan->text(),
                                                DBEditpre->text(), DBEditdes ? DBEditdes->text() : QString(), &ok);
    const ErrorRecarga err = !ok ? ErrorRecarga::Cantidad
                                 : validarRecarga(e, kind_ == Credito::Tiempo ? sumaCantidad(pendientes_) * 60 : 0);
    if (error)
        *error = err;
    // A Bono error still yields a line, so the preview can show it. btncerrarClick then refuses
    // it, because the error is returned through the pointer.
    if (err != ErrorRecarga::Ninguno && err != ErrorRecarga::Bono)
        return std::nullopt;
    // Money builds the line from the typed code, article, e.ud and e.pre. Time and copies build it
    // from the chosen voucher and e.ud.
    if (kind_ == Credito::Dinero)
        return lineaDinero(e.codigo, e.articulo, e.ud, e.pre);
    return lineaDeBono(kind_, vales_.at(vale_), e.ud);
}

void TFrmLineaPendiente::actualizarVista()
{
    const auto l = leer();
    // For time and copies with a voucher, the amount follows the typed quantity even when the line
    // is invalid. Text that cannot be read counts as 0.
    if (kind_ != Credito::Dinero && vale_ >= 0) {
        const auto ud = cantidadDe(DBEditcan->text()).value_or(0);
        DBEditpre->setText(importe(ud, vales_.at(vale_).precio).toEditString());
    }
    if (!l) {
        // With no valid line, the result shows zero in the kind's format.
        Editsaldores->setText(kind_ == Credito::Tiempo ? QStringLiteral("00:00:00") : QStringLiteral("0"));
        return;
    }
    if (DBtiempo)
        DBtiempo->setText(kind_ == Credito::Tiempo ? FormatoHMS(std::int64_t(l->cantidad) * 60) : QString::number(l->cantidad));
    // The result previews the pending lines with this line appended, without changing pendientes_.
    Lineas todas = pendientes_;
    todas << *l;
    Editsaldores->setText(textoPendiente(kind_, todas));
}

bool TFrmLineaPendiente::btncerrarClick()
{
    ErrorRecarga err = ErrorRecarga::Ninguno;
    const auto l = leer(&err);
    // Two checks on the whole set follow a clean read. First, all lines together must stay within
    // the money limit. Second, for time, the total minutes × 60 must not exceed MaxSegundos. For
    // example, 100 pending minutes plus 20 gives 7200 s to compare.
    if (err == ErrorRecarga::Ninguno && l && !lineasAcotadas(pendientes_ + Lineas{*l}))
        err = ErrorRecarga::Importe;   // the pending lines together beyond the limit
    if (err == ErrorRecarga::Ninguno && kind_ == Credito::Tiempo && l
        && (sumaCantidad(pendientes_) + l->cantidad) * 60 > MaxSegundos)
        err = ErrorRecarga::Bono;
    if (err != ErrorRecarga::Ninguno) {
        const QString k = claveError(err);
        const QString texto = err == ErrorRecarga::Importe
            ? Money::inputErrorText(Money::InputError::OutOfRange, Money::typedLimit(),
                                    [this](const QString &c, const QString &d) { return lang_.str(c, d); })
            : err == ErrorRecarga::Cantidad ? lang_.str(k, QStringLiteral("La cantidad o el importe no es un número."))
                                            : lang_.str(k, k);
        MessageBox::info(this, texto, lang_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        (err == ErrorRecarga::NoDescripcion ? static_cast<QWidget *>(DBLookCombo)
         : err == ErrorRecarga::NoDes       ? static_cast<QWidget *>(DBEditdes)
                                            : static_cast<QWidget *>(DBEditcan))->setFocus();
        return false;
    }
    // linea_ is set before accept(), so the caller reads it only after a successful close. Cancel
    // leaves it unset.
    linea_ = l;
    accept();
    return true;
}

} // namespace orv
