/*
 * Two dialogs for time codes. The creation window loads the vouchers and options and then stays
 * idle until "Nuevo", which reloads the options and fills the fields with their defaults
 * (generated login and password, preset voucher, copies credit and level) before enabling them.
 * Choosing a voucher, or typing units or a code count, recomputes the amount and the time.
 * "Confirmar" validates the fields, hands one request to the service, which writes one code or a
 * batch on one ticket, then lists the result and may print it. editando switches fields and
 * buttons between idle and editing, and the other handlers read btncerrar's enabled state as the
 * editing flag. The modify window edits one code's password, first-access rules, level and dates,
 * and only checks the password before closing.
 */
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/grid/RejillaPuestos.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "console/accounts/ui/Controles.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

QLabel *panel(QWidget *p, const char *name)
{
    // A framed, tinted label for values the window computes and the operator reads but does not
    // type.
    auto *l = nuevo<QLabel>(p, name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(90);
    l->setStyleSheet(QStringLiteral("QLabel { background: #f4f6fa; padding: 2px 4px; }"));
    return l;
}

QComboBox *siNo(QWidget *p, const char *name)
{
    auto *c = nuevo<QComboBox>(p, name);
    // Index 0 is Sí and 1 is No, and the handlers test these indexes: op1 at 0 means the password
    // is entered at first access, op2 at 1 means it may not be changed.
    c->addItems({QStringLiteral("Sí"), QStringLiteral("No")});
    return c;
}

} // namespace

// --- Creation window -------------------------------------------------------------------------------

Tfrmcodigostiempo::Tfrmcodigostiempo(Entorno env, QWidget *parent) : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("Frmcodigostiempo"));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(env_.idioma);
    setWindowTitle(env_.principal ? env_.principal->str(QStringLiteral("CodigoTiempo"), QStringLiteral("Códigos de tiempo"))
                                  : QStringLiteral("Códigos de tiempo"));
    // Vouchers and options are loaded before the groups are built, because the voucher combo and
    // the default level come from them; on a DbError the message is shown and the window is built
    // from whatever they held before.
    try {
        vales_ = env_.servicio->vales();
        opc_ = loadOptions(env_.servicio->db());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }

    QGroupBox *acceso = grupoAcceso();
    QGroupBox *credito = grupoCredito();
    QGroupBox *impresora = grupoImpresora();
    QGroupBox *seguridad = grupoSeguridad();
    QHBoxLayout *botones = filaBotones();

    // A batch's codes, listed once written: they exist nowhere else for the operator to read out.
    ListaCodigos = nuevo<QTableWidget>(this, "ListaCodigos");
    ListaCodigos->setColumnCount(2);
    ListaCodigos->setHorizontalHeaderLabels({tr2(QStringLiteral("ColLogin"), QStringLiteral("Login")),
                                             tr2(QStringLiteral("ColPassword"), QStringLiteral("Password"))});
    ListaCodigos->horizontalHeader()->setStretchLastSection(true);
    ListaCodigos->verticalHeader()->hide();
    ListaCodigos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaCodigos->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    ListaCodigos->setMinimumHeight(120);
    ListaCodigos->hide();

    auto *cols = new QHBoxLayout;
    auto *izq = new QVBoxLayout;
    izq->addWidget(acceso);
    izq->addWidget(seguridad);
    auto *der = new QVBoxLayout;
    der->addWidget(credito);
    der->addWidget(impresora);
    cols->addLayout(izq);
    cols->addLayout(der);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(cols);
    lay->addWidget(ListaCodigos);
    lay->addLayout(botones);

    // Signals are connected before the idle setup below, which uses setCurrentIndex and clear, so
    // no activated-based handler runs; any textChanged from clearing EditCantidad reaches
    // cantidadCambiada only after editando(false), so it returns at once.
    conectar();
    lang_.apply(this);

    // Idle: only "Nuevo" and "Salir" act, and no field shows a value yet.
    op1->setCurrentIndex(1);
    op2->setCurrentIndex(1);
    editando(false);
    btnImprimir->setEnabled(false);
    btnabrir->setEnabled(false);
    BtnCopias->hide();
    DBLookCombo->setCurrentIndex(-1);
    for (QLineEdit *e : {EditNcuenta, EditNpassword, DBEditcan, DBEditpre, EditCantidad})
        e->clear();
    for (QLabel *l : {DBtiempo, Labelsaldoactual, Labelsaldoresultante, EditCopias})
        l->clear();
}

// The batch's login, password and their first-use rules, and how many codes.
QGroupBox *Tfrmcodigostiempo::grupoAcceso()
{
    auto *acceso = nuevo<QGroupBox>(this, "GroupAcceso");
    acceso->setTitle(QStringLiteral("Acceso"));
    auto *fa = new QFormLayout(acceso);
    EditNcuenta = nuevo<QLineEdit>(acceso, "EditNcuenta");
    filtroLogin(EditNcuenta);
    fa->addRow(rotulo(this, "LabelLogin", QStringLiteral("Login:")), EditNcuenta);
    EditNpassword = nuevo<QLineEdit>(acceso, "EditNpassword");
    filtroLogin(EditNpassword);
    EditNpassword->setEchoMode(QLineEdit::Password);
    fa->addRow(rotulo(this, "LabelPassword", QStringLiteral("Password:")), EditNpassword);
    op1 = siNo(acceso, "op1");
    fa->addRow(rotulo(this, "LabelIntropass", QStringLiteral("Introducir password en el primer acceso:")), op1);
    op2 = siNo(acceso, "op2");
    fa->addRow(rotulo(this, "LabelNomodpass", QStringLiteral("Permitir cambio de password:")), op2);
    // A plain edit, not a spin box: a count out of range is refused with a message, never clamped.
    EditCantidad = nuevo<QLineEdit>(acceso, "EditCantidad");
    // Nine digits keep the text within int range for toInt.
    EditCantidad->setMaxLength(9);
    fa->addRow(rotulo(this, "LabelCantidad", QStringLiteral("Número de códigos:")), EditCantidad);
    // A long caption must not squeeze the fields below what a whole login shows (ten characters).
    for (QLineEdit *e : {EditNcuenta, EditNpassword, EditCantidad})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    return acceso;
}

// The voucher, its amount and time, and the balance before and after.
QGroupBox *Tfrmcodigostiempo::grupoCredito()
{
    auto *credito = nuevo<QGroupBox>(this, "GroupCredito");
    credito->setTitle(QStringLiteral("Gestión de crédito"));
    auto *fc = new QFormLayout(credito);
    // Items are added in the order of vales_.bonos, so a combo index is a bonos index; elegirVale,
    // btnnuevoClick and btncerrarClick rely on that.
    DBLookCombo = nuevo<QComboBox>(credito, "DBLookCombo");
    for (const Bono &b : vales_.bonos)
        DBLookCombo->addItem(b.descripcion);
    fc->addRow(rotulo(this, "LabelBono", QStringLiteral("Bono:")), DBLookCombo);
    DBEditcan = nuevo<QLineEdit>(credito, "DBEditcan");
    fc->addRow(rotulo(this, "LabelCan", QStringLiteral("Cantidad:")), DBEditcan);
    DBEditpre = nuevo<QLineEdit>(credito, "DBEditpre");
    // The amount is computed by actualizarVista and is never typed.
    DBEditpre->setReadOnly(true);
    fc->addRow(rotulo(this, "LabelImporte", QStringLiteral("Importe:")), DBEditpre);
    DBtiempo = panel(credito, "DBtiempo");
    fc->addRow(rotulo(this, "LabelTiempo", QStringLiteral("Tiempo:")), DBtiempo);
    Labelsaldoactual = panel(credito, "Labelsaldoactual");
    fc->addRow(rotulo(this, "LabelSaldoActualT", QStringLiteral("Saldo actual:")), Labelsaldoactual);
    Labelsaldoresultante = panel(credito, "Labelsaldoresultante");
    fc->addRow(rotulo(this, "LabelSaldoResultanteT", QStringLiteral("Saldo resultante:")), Labelsaldoresultante);
    return credito;
}

QGroupBox *Tfrmcodigostiempo::grupoImpresora()
{
    auto *impresora = nuevo<QGroupBox>(this, "GroupImpresora");
    impresora->setTitle(QStringLiteral("Uso de la impresora"));
    auto *gi = new QGridLayout(impresora);
    chk_impresiones = nuevo<QCheckBox>(impresora, "chk_impresiones");
    chk_impresiones->setText(QStringLiteral("Activar crédito de copias:"));
    EditCopias = panel(impresora, "EditCopias");
    BtnCopias = nuevo<QPushButton>(impresora, "BtnCopias");
    BtnCopias->setText(QStringLiteral("Modificar"));
    chk_pausar_impresiones = nuevo<QCheckBox>(impresora, "chk_pausar_impresiones");
    chk_pausar_impresiones->setText(QStringLiteral("Pausar siempre trabajos de impresión"));
    gi->addWidget(chk_impresiones, 0, 0);
    gi->addWidget(EditCopias, 0, 1);
    gi->addWidget(BtnCopias, 0, 2);
    gi->addWidget(chk_pausar_impresiones, 1, 0, 1, 3);
    return impresora;
}

QGroupBox *Tfrmcodigostiempo::grupoSeguridad()
{
    auto *seguridad = nuevo<QGroupBox>(this, "GroupSeguridad");
    seguridad->setTitle(QStringLiteral("Gestión de la seguridad"));
    auto *fs = new QFormLayout(seguridad);
    cmb_level = nuevo<QComboBox>(seguridad, "cmb_level");
    const Translator *m = env_.principal;
    // Level names come from the main window's translator when there is one, otherwise from the
    // Spanish defaults; the combo index is what is sent as the code's level.
    auto tm = [m](const char *k, const char *f) { return m ? m->str(QString::fromLatin1(k), QString::fromUtf8(f)) : QString::fromUtf8(f); };
    cmb_level->addItems({tm("level_pre", "Predeterminado"), tm("level_des", "Desactivado"), tm("level_bajo", "Bajo"),
                         tm("level_medio", "Medio"), tm("level_alto", "Alto")});
    cmb_level->setCurrentIndex(opc_.ini_level_cod);
    fs->addRow(rotulo(this, "LabelNivel", QStringLiteral("Nivel:")), cmb_level);
    return seguridad;
}

// The actions, each with its function key.
QHBoxLayout *Tfrmcodigostiempo::filaBotones()
{
    auto *botones = new QHBoxLayout;
    btnnuevo = nuevo<QPushButton>(this, "btnnuevo");
    btnnuevo->setText(QStringLiteral("[F1] Nuevo"));
    btncerrar = nuevo<QPushButton>(this, "btncerrar");
    btncerrar->setText(QStringLiteral("[F2] Confirmar"));
    btncancelar = nuevo<QPushButton>(this, "btncancelar");
    btncancelar->setText(QStringLiteral("[F3] Anular"));
    btnabrir = nuevo<QPushButton>(this, "btnabrir");
    btnabrir->setText(QStringLiteral("[F4] Abrir cajón"));
    btnImprimir = nuevo<QPushButton>(this, "btnImprimir");
    btnImprimir->setText(QStringLiteral("[F6] Imprimir"));
    BtnSalir = nuevo<QPushButton>(this, "BtnSalir");
    BtnSalir->setText(QStringLiteral("[Esc] Salir "));
    for (QPushButton *b : {btnnuevo, btncerrar, btncancelar, btnabrir, btnImprimir, BtnSalir}) {
        // No action is auto-default, so Enter in a field presses none of them.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    atajo(this, Qt::Key_F1, btnnuevo);
    atajo(this, Qt::Key_F2, btncerrar);
    atajo(this, Qt::Key_F3, btncancelar);
    atajo(this, Qt::Key_F4, btnabrir);
    atajo(this, Qt::Key_F6, btnImprimir);
    escSalir(this, BtnSalir);
    return botones;
}

void Tfrmcodigostiempo::conectar()
{
    connect(btnnuevo, &QPushButton::clicked, this, &Tfrmcodigostiempo::btnnuevoClick);
    connect(btncerrar, &QPushButton::clicked, this, &Tfrmcodigostiempo::btncerrarClick);
    connect(btncancelar, &QPushButton::clicked, this, &Tfrmcodigostiempo::btncancelarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrmcodigostiempo::btnImprimirClick);
    // Opening the drawer needs the printing service; without one the button does nothing, and a
    // printing error is shown rather than passed on.
    connect(btnabrir, &QPushButton::clicked, this, [this] {
        if (!env_.impresion)
            return;
        try {
            env_.impresion->recibos().AbrirCajon();
        } catch (const ErrorImpresion &e) {
            MessageBox::error(this, e.text());
        }
    });
    // Salir closes the window as accepted.
    connect(BtnSalir, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBLookCombo, &QComboBox::activated, this, &Tfrmcodigostiempo::elegirVale);
    // textEdited fires only on typing, so elegirVale's setText does not land here; it calls
    // actualizarVista itself. EditCantidad uses textChanged, so btnnuevoClick's setText also runs
    // cantidadCambiada.
    connect(DBEditcan, &QLineEdit::textEdited, this, &Tfrmcodigostiempo::actualizarVista);
    connect(EditCantidad, &QLineEdit::textChanged, this, &Tfrmcodigostiempo::cantidadCambiada);
    connect(op1, &QComboBox::activated, this, &Tfrmcodigostiempo::op1Change);
    connect(op2, &QComboBox::activated, this, &Tfrmcodigostiempo::op2Change);
    connect(chk_impresiones, &QCheckBox::clicked, this, &Tfrmcodigostiempo::chkImpresionesClick);
    connect(BtnCopias, &QPushButton::clicked, this, &Tfrmcodigostiempo::BtnCopiasClick);
}

void Tfrmcodigostiempo::editando(bool si)
{
    btnnuevo->setEnabled(!si);
    BtnSalir->setEnabled(!si);
    btncerrar->setEnabled(si);
    btncancelar->setEnabled(si);
    // BtnCopias is not in this list; chkImpresionesClick shows it only while btncerrar is enabled,
    // which is set here.
    for (QWidget *w : std::initializer_list<QWidget *>{EditNcuenta, EditNpassword, op1, op2, EditCantidad, DBLookCombo,
                                                      DBEditcan, cmb_level, chk_impresiones, chk_pausar_impresiones, EditCopias})
        w->setEnabled(si);
}

void Tfrmcodigostiempo::btnnuevoClick()
{
    try {
        // Options are read again on each Nuevo, so changes made since the window opened apply to
        // the next code; the pending copies lines of the last code are dropped.
        opc_ = loadOptions(env_.servicio->db());
        LineasCopias.clear();
        editando(true);
        btnabrir->setEnabled(true);
        btnImprimir->setEnabled(false);
        EditNcuenta->clear();
        EditNpassword->clear();
        ListaCodigos->setRowCount(0);   // the headers stay
        ListaCodigos->hide();
        op1->setCurrentIndex(1);
        op2->setCurrentIndex(0);
        Labelsaldoactual->clear();
        Labelsaldoresultante->clear();
        // With op3_1 the login is built from the next counter value and the configured digit
        // count.
        if (opc_.op3_1)
            EditNcuenta->setText(loginGenerado(nextLoginCounter(env_.servicio->db()), env_.servicio->digitos(opc_.cmb_2_val)));
        // op3_2 chooses the password: 1 a generated eight-character one, 2 the fixed pass_ini2,
        // both upper-cased; 0 sets op1 to Sí, and op1Change clears and locks the password so that
        // it is entered at first access.
        if (opc_.op3_2 == 1) {
            EditNpassword->setText(passwordDeOcho(env_.servicio->digitos(8)).toUpper());
        } else if (opc_.op3_2 == 2) {
            EditNpassword->setText(opc_.pass_ini2.trimmed().toUpper());
        } else if (opc_.op3_2 == 0) {
            op1->setCurrentIndex(0);
            op1Change();
        }
        // Saved before the count is set, so that cantidadCambiada can bring them back when a batch
        // count returns to one.
        loginGenerado_ = EditNcuenta->text();
        passGenerado_ = EditNpassword->text();
        // cantidadCambiada runs on this only if the text actually changes; with a count of one and
        // the login enabled, it only recomputes the view.
        EditCantidad->setText(QStringLiteral("1"));
        vale_ = -1;
        DBLookCombo->setCurrentIndex(-1);
        // The preset voucher is matched by code, ignoring case and the option's surrounding
        // spaces; with no break the last match wins, and elegirVale sets one unit and computes the
        // amount and the time.
        for (int i = 0; i < vales_.bonos.size(); ++i)
            if (vales_.bonos.at(i).codigo.compare(opc_.ini_time_cod.trimmed(), Qt::CaseInsensitive) == 0) {
                DBLookCombo->setCurrentIndex(i);
                elegirVale(i);
            }
        // op3_6 sets op2 to No, and op2Change then forces op1 to No and enables the password,
        // after whatever op3_2 set above.
        if (opc_.op3_6) {
            op2->setCurrentIndex(1);
            op2Change();
        }
        imprimirAlCrear_ = opc_.op3_4;
        chk_impresiones->setChecked(false);
        EditCopias->clear();
        // With the copies option on, the preset copies voucher becomes one pending line of one
        // unit, and the panel shows its copy count.
        if (opc_.ini_copias_cod_act) {
            chk_impresiones->setChecked(true);
            chk_pausar_impresiones->setChecked(opc_.ini_pausar_imp_cod);
            if (auto b = vales_.buscar(Credito::Copias, opc_.ini_copias_cod)) {
                LineasCopias << LineaPendiente{b->codigo, b->descripcion, 1, b->precio, b->cantidad};
                EditCopias->setText(QString::number(b->cantidad));
            }
        }
        // Brings the copies panel, BtnCopias and the pause box into line with the box just set.
        chkImpresionesClick();
        cmb_level->setCurrentIndex(opc_.ini_level_cod);
        EditNcuenta->setFocus();
        // Without a rights callback every right is granted. The checks are silent and come last,
        // so the defaults above stay but cannot be changed: right 3 locks voucher and units, 7 the
        // copies options, 8 the level.
        auto d = [this](int n) { return !env_.derecho || env_.derecho(n, false); };
        if (!d(3)) {
            DBLookCombo->setEnabled(false);
            DBEditcan->setEnabled(false);
        }
        if (!d(7)) {
            chk_impresiones->setEnabled(false);
            chk_pausar_impresiones->setEnabled(false);
        }
        if (!d(8))
            cmb_level->setEnabled(false);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void Tfrmcodigostiempo::elegirVale(int indice)
{
    // An index outside the list, such as -1 from a cleared combo, changes nothing.
    if (indice < 0 || indice >= vales_.bonos.size())
        return;
    vale_ = indice;
    DBEditcan->setText(QStringLiteral("1"));
    actualizarVista();
    btncerrar->setFocus();
}

void Tfrmcodigostiempo::actualizarVista()
{
    if (vale_ < 0)
        return;
    const Bono &b = vales_.bonos.at(vale_);
    // Units that cantidadDe cannot read count as zero.
    const double ud = cantidadDe(DBEditcan->text()).value_or(0);
    // A batch is charged on one ticket: the amount shown is what the operator collects for all.
    bool ok = false;
    const int codigos = EditCantidad->text().trimmed().toInt(&ok);
    // Only a valid batch count multiplies the amount: 3 codes at one unit charge three times the
    // voucher's amount, while an unreadable count or one above MaxCodigos counts as 1. The time
    // shown is per code and is not multiplied.
    const int n = ok && codigos > 1 && codigos <= MaxCodigos ? codigos : 1;
    DBEditpre->setText((importe(ud, b.precio) * n).toEditString());
    // Units times the voucher quantity times 60 gives seconds, truncated: 2 units of a quantity of
    // 30 give 3600 seconds; a negative result shows as zero.
    const std::int64_t s = std::int64_t(std::trunc(ud * b.cantidad * 60));
    DBtiempo->setText(FormatoHMS(std::max<std::int64_t>(s, 0)));
    Labelsaldoresultante->setText(s > 0 ? FormatoHMS(s) : QStringLiteral("00:00:00"));
}

void Tfrmcodigostiempo::op1Change()
{
    // No (index 1): the password is typed now. Sí: it is entered at first access, so the field is
    // cleared and locked, and op2 is set back to Sí, allowing changes.
    if (op1->currentIndex() == 1) {
        EditNpassword->setEnabled(true);
    } else {
        EditNpassword->clear();
        EditNpassword->setEnabled(false);
        op2->setCurrentIndex(0);
    }
}

void Tfrmcodigostiempo::op2Change()
{
    // Forbidding changes forces op1 to No, so the password must be given here.
    if (op2->currentIndex() == 1) {
        op1->setCurrentIndex(1);
        EditNpassword->setEnabled(true);
    }
}

void Tfrmcodigostiempo::chkImpresionesClick()
{
    const bool on = chk_impresiones->isChecked();
    EditCopias->setEnabled(on);
    // BtnCopias shows only while copies are on and a code is being edited; turning copies off also
    // clears the pause box.
    BtnCopias->setVisible(on && btncerrar->isEnabled());
    chk_pausar_impresiones->setEnabled(on);
    if (!on)
        chk_pausar_impresiones->setChecked(false);
}

void Tfrmcodigostiempo::BtnCopiasClick()
{
    // Right 4 is checked with its refusal shown.
    if (env_.derecho && !env_.derecho(4, true))
        return;
    TFrmLineaPendiente w(Credito::Copias, vales_, LineasCopias, env_.idioma, this, true);
    // Accepted lines add to the earlier ones until the next Nuevo, and the panel shows the text
    // for all of them.
    if (w.exec() == QDialog::Accepted && w.linea()) {
        LineasCopias << *w.linea();
        EditCopias->setText(textoPendiente(Credito::Copias, LineasCopias));
    }
}

void Tfrmcodigostiempo::cantidadCambiada()
{
    // While idle the count drives nothing, including the clears done by the constructor.
    if (!btncerrar->isEnabled())
        return;
    actualizarVista();
    // Several codes get their own logins and passwords when written: none is shown beforehand,
    // since it would belong to no code. Back to one, "Nuevo"'s login and password return.
    bool ok = false;
    const int n = EditCantidad->text().trimmed().toInt(&ok);
    const bool varios = ok && n > 1;
    if (varios) {
        // Saved only while the fields are still enabled, so going from 5 to 50 keeps the values
        // from before the batch rather than the empty fields.
        if (EditNcuenta->isEnabled()) {
            loginGenerado_ = EditNcuenta->text();
            passGenerado_ = EditNpassword->text();
        }
        EditNcuenta->clear();
        EditNpassword->clear();
        EditNcuenta->setEnabled(false);
        EditNpassword->setEnabled(false);
    } else if (!EditNcuenta->isEnabled()) {
        EditNcuenta->setEnabled(true);
        EditNcuenta->setText(loginGenerado_);
        EditNpassword->setText(passGenerado_);
        // The password field follows op1 again: it is open only when op1 is No.
        EditNpassword->setEnabled(op1->currentIndex() == 1);
    }
}

bool Tfrmcodigostiempo::btncerrarClick()
{
    const QString atencion = tr2(QStringLiteral("Atencion"), QStringLiteral("Atención"));
    const Bono *bono = vale_ >= 0 ? &vales_.bonos.at(vale_) : nullptr;
    int cantidad = 0;
    double ud = 0;
    // validarCodigos checks count, login, characters, voucher and units; on success it fills the
    // code count and the units used below.
    const ErrorCodigos error = validarCodigos({EditCantidad->text(), EditNcuenta->text(), EditNpassword->text(), bono, DBEditcan->text()},
                                              &cantidad, &ud);
    if (error != ErrorCodigos::Ninguno) {
        // The message in the operator's language, the focus on what to mend.
        static const struct { ErrorCodigos e; const char *texto; } textos[] = {
            {ErrorCodigos::NumCodigos, "El número de códigos debe estar entre 1 y 1000."},
            {ErrorCodigos::NoLogin, "Escriba el login del código."},
            {ErrorCodigos::LoginCaracteres, "El login o la contraseña lleva letras que los puestos no pueden enviar: use otras."},
            {ErrorCodigos::NoBono, "Elija un bono de tiempo."},
            {ErrorCodigos::Cantidad, "La cantidad no es válida."},
            {ErrorCodigos::Bono, "El crédito de tiempo supera las 500 horas."},
        };
        // The Spanish text matched to the error is the fallback; claveError gives the
        // language-file key for the same error.
        QString texto;
        for (const auto &t : textos)
            if (t.e == error)
                texto = QString::fromUtf8(t.texto);
        MessageBox::info(this, tr2(claveError(error), texto), atencion);
        // A Bono error leaves the focus where it is.
        switch (error) {
        case ErrorCodigos::NumCodigos:
            EditCantidad->setFocus();
            EditCantidad->selectAll();
            break;
        case ErrorCodigos::NoLogin:
        case ErrorCodigos::LoginCaracteres: EditNcuenta->setFocus(); break;
        case ErrorCodigos::NoBono: DBLookCombo->setFocus(); break;
        case ErrorCodigos::Cantidad: DBEditcan->setFocus(); break;
        case ErrorCodigos::Bono:
        case ErrorCodigos::Ninguno: break;
        }
        return false;
    }
    const Bono b = *bono;
    ServicioCuentas::PeticionCodigos p;
    p.cantidad = cantidad;
    // For a batch the login stays empty, and the digit count goes with the request.
    if (cantidad == 1)
        p.login = EditNcuenta->text();
    p.digitos = opc_.cmb_2_val;
    const QString typed = EditNpassword->text().toUpper();
    const int op32 = opc_.op3_2;
    ServicioCuentas *s = env_.servicio;
    const QString ini2 = opc_.pass_ini2.trimmed();
    // A function rather than a value, with everything captured by copy: one code gets the typed
    // password upper-cased; for a batch, option 1 gives a fresh eight-character password on each
    // call, option 2 the fixed one, any other an empty string.
    p.password = [=]() {
        if (cantidad == 1)
            return typed;
        if (op32 == 1)
            return passwordDeOcho(s->digitos(8));
        return op32 == 2 ? ini2 : QString();
    };
    p.intropass = op1->currentIndex() == 0;
    p.nomodpass = op2->currentIndex() == 1;
    p.nivel = cmb_level->currentIndex();
    p.copiasAct = chk_impresiones->isChecked();
    p.pausar = chk_pausar_impresiones->isChecked();
    p.tiempo = b;
    p.ud = ud;
    // Pending copies lines are sent only when the panel shows something.
    if (!EditCopias->text().isEmpty())
        p.copias = LineasCopias;
    p.contabilizado = true;
    p.ticketSinCredito = true;
    try {
        ServicioCuentas::ErrorCodigo err;
        const auto r = s->crearCodigos(p, &err);
        // A repeated login keeps the window editing with the login selected; any other service
        // error returns false with no message here.
        if (err == ServicioCuentas::ErrorCodigo::Repetido) {
            MessageBox::info(this, tr2(QStringLiteral("CuentaRepetida"), QStringLiteral("Cuenta repetida")), atencion);
            EditNcuenta->setFocus();
            EditNcuenta->selectAll();
            return false;
        }
        if (err != ServicioCuentas::ErrorCodigo::Ninguno)
            return false;
        creados_ = r;
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
        return false;
    }
    editando(false);
    BtnCopias->hide();
    btnImprimir->setEnabled(true);
    // One code shows its login as the service returned it; a batch lists every login and password
    // in the table, their only display.
    if (creados_.size() == 1) {
        EditNcuenta->setText(creados_.first().login);
    } else {
        EditNcuenta->clear();
        ListaCodigos->setRowCount(int(creados_.size()));
        for (int i = 0; i < creados_.size(); ++i) {
            ListaCodigos->setItem(i, 0, new QTableWidgetItem(creados_.at(i).login));
            ListaCodigos->setItem(i, 1, new QTableWidgetItem(creados_.at(i).password));
        }
        ListaCodigos->show();
    }
    // The fields just closed would hand the focus to the read-only amount: it goes where the
    // operator goes next, the batch's codes or a new code.
    if (ListaCodigos->isVisibleTo(this))
        ListaCodigos->setFocus();
    else
        btnnuevo->setFocus();
    // The balance shown is the first code's time.
    if (!creados_.isEmpty())
        Labelsaldoactual->setText(FormatoHMS(creados_.first().segundos));
    Labelsaldoresultante->clear();
    // The creado callback runs once the result is on screen, and printing follows when op3_4 was
    // set at the last Nuevo.
    if (env_.creado)
        env_.creado();
    if (imprimirAlCrear_)
        btnImprimirClick();
    return true;
}

void Tfrmcodigostiempo::btncancelarClick()
{
    // Anular takes the code being edited back to idle; the level is left unchosen, and the pending
    // copies lines stay until the next Nuevo.
    EditNcuenta->clear();
    EditNpassword->clear();
    op1->setCurrentIndex(1);
    op2->setCurrentIndex(0);
    DBLookCombo->setCurrentIndex(-1);
    vale_ = -1;
    DBEditcan->clear();
    DBEditpre->clear();
    DBtiempo->clear();
    EditCopias->clear();
    chk_impresiones->setChecked(false);
    chk_pausar_impresiones->setChecked(false);
    BtnCopias->hide();
    cmb_level->setCurrentIndex(-1);
    editando(false);
    btnnuevo->setFocus();
}

void Tfrmcodigostiempo::btnImprimirClick()
{
    // Needs the printing service and a created code; the ticket id comes from the first code, the
    // cards from all of them.
    if (!env_.impresion || creados_.isEmpty())
        return;
    try {
        env_.impresion->recibos().ImprimirCodigos(creados_.first().idTick, tarjetasDe(creados_));
    } catch (const ErrorImpresion &e) {
        MessageBox::error(this, e.text());
    }
}

// --- Modify window ---------------------------------------------------------------------------------

TFrmCodigosTiempo_m::TFrmCodigosTiempo_m(const FichaCuenta &f, const QStringList &niveles, bool fechas, bool nivel,
                                         int idioma, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCodigosTiempo_m"));
    lang_.loadFile(ProgramPaths::languageFile(objectName()));
    lang_.setLanguage(idioma);
    setWindowTitle(QStringLiteral("Modificar código de tiempo"));
    auto *fl = new QFormLayout;
    EditNcuenta = nuevo<QLineEdit>(this, "EditNcuenta");
    EditNcuenta->setText(f.d.Login);
    EditNcuenta->setEnabled(false);
    fl->addRow(rotulo(this, "LabelLogin", QStringLiteral("Login:")), EditNcuenta);
    EditNpassword = nuevo<QLineEdit>(this, "EditNpassword");
    filtroLogin(EditNpassword);
    EditNpassword->setEchoMode(QLineEdit::Password);
    EditNpassword->setText(f.d.Pass);
    fl->addRow(rotulo(this, "LabelPassword", QStringLiteral("Password:")), EditNpassword);
    op1 = siNo(this, "op1");
    // Intropass maps to Sí (0) and Nomodpass to No (1), the same reading of the two combos as in
    // the creation window.
    op1->setCurrentIndex(f.d.Intropass ? 0 : 1);
    fl->addRow(rotulo(this, "LabelIntropass", QStringLiteral("Introducir password en el próximo acceso:")), op1);
    op2 = siNo(this, "op2");
    op2->setCurrentIndex(f.d.Nomodpass ? 1 : 0);
    fl->addRow(rotulo(this, "LabelNomodpass", QStringLiteral("Permitir cambio de password...")), op2);
    cmb_level = nuevo<QComboBox>(this, "cmb_level");
    cmb_level->addItems(niveles);
    // niveles is indexed by level id, so its order must match ID_Level.
    cmb_level->setCurrentIndex(f.d.ID_Level);
    cmb_level->setEnabled(nivel);
    fl->addRow(rotulo(this, "LabelNivel", QStringLiteral("Nivel:")), cmb_level);
    const QDate hoy = Clock::instance().now().date();
    Dateultima = nuevo<QDateEdit>(this, "Dateultima");
    Dateultima->setCalendarPopup(true);
    // A missing date shows today.
    Dateultima->setDate(f.d.Ultima.isValid() ? f.d.Ultima.date() : hoy);
    Dateultima->setEnabled(fechas);
    fl->addRow(rotulo(this, "LabelUltima", QStringLiteral("Última visita :")), Dateultima);
    DateAlta = nuevo<QDateEdit>(this, "DateAlta");
    DateAlta->setCalendarPopup(true);
    DateAlta->setDate(f.d.Alta.isValid() ? f.d.Alta.date() : hoy);
    DateAlta->setEnabled(fechas);
    fl->addRow(rotulo(this, "LabelAlta", QStringLiteral("Fecha alta :")), DateAlta);
    // The same rules as op1Change and op2Change: Sí on op1 clears and locks the password and
    // allows changes; No on op2 forces op1 to No.
    auto sync1 = [this] {
        const bool si = op1->currentIndex() == 0;
        EditNpassword->setEnabled(!si);
        if (si) {
            EditNpassword->clear();
            op2->setCurrentIndex(0);
        }
    };
    connect(op1, &QComboBox::activated, this, sync1);
    connect(op2, &QComboBox::activated, this, [this] {
        if (op2->currentIndex() == 1) {
            op1->setCurrentIndex(1);
            EditNpassword->setEnabled(true);
        }
    });
    // The initial lock follows the record's first-access flag.
    EditNpassword->setEnabled(!f.d.Intropass);
    BtnAceptar = nuevo<QPushButton>(this, "BtnAceptar");
    BtnAceptar->setText(QStringLiteral("&Aceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = nuevo<QPushButton>(this, "BtnCancelar");
    BtnCancelar->setText(QStringLiteral("&Cancelar"));
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        // A password the stations cannot send back could never log in.
        if (!textoDePuesto(EditNpassword->text())) {
            MessageBox::info(this, lang_.str(QStringLiteral("PassCaracteres"),
                                              QStringLiteral("La contraseña lleva letras que los puestos no pueden enviar: use otras.")),
                             lang_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
            EditNpassword->setFocus();
            return;
        }
        // Accepting only closes the dialog; reading the fields back and saving them is left to the
        // caller.
        accept();
    });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(BtnAceptar);
    b->addWidget(BtnCancelar);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(fl);
    lay->addLayout(b);
    lang_.apply(this);
}

} // namespace orv
