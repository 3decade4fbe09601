/*
 * Builds one options page for accounts or, with cod, for the codes of a batch. It has three
 * stacked sub-pages: login, initial credit and other. The two kinds share one layout and differ in
 * object names, in the Opciones fields they use, and in the controls only accounts have, which
 * stay null on the codes page. cargar refills the voucher and tariff lists and then sets each
 * control from the stored fields; leer writes the same fields back. Signal handlers keep dependent
 * controls consistent while the operator edits: password choice and "cannot change", time and cash
 * credit, copies and held print jobs, and expiry and day count.
 */
#include "config/options/ui/OpcCuentas.h"
#include "config/options/OpcionesPaginas.h"
#include "config/vouchers/Bonos.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

using namespace opc;

OpcCuentas::OpcCuentas(TFrmConsola &consola, const Translator &lenguaje, bool cod, QWidget *parent)
    : OpcPagina(consola, lenguaje, cod ? QStringLiteral("TCodigos") : QStringLiteral("TCuentas"), parent), cod_(cod)
{
    // Returns the accounts object name or the codes object name of one control, so a single layout
    // serves both pages.
    auto n = [cod](const char *cue, const char *codigo) { return cod ? codigo : cue; };
    auto *lay = new QVBoxLayout(this);
    sub_ = make<QStackedWidget>(this, cod ? QStringLiteral("PagesCodigos") : QStringLiteral("PagesCuentas"));
    lay->addWidget(sub_);

    auto *login = make<QWidget>(sub_, cod ? QStringLiteral("TabLoginCod") : QStringLiteral("TabLogin"));
    auto *lf = new QFormLayout(login);
    generarLogin_ = check(login, n("op2_1", "op3_1"), "Generar el nombre de usuario automáticamente");
    lf->addRow(generarLogin_);
    // Positions 0, 1 and 2 stand for lengths 4, 6 and 8 through longitudLogin; leer keeps the
    // stored length when the combo shows a stored value instead of an offered one.
    longitud_ = combo(login, n("cmb_1", "cmb_2"), {QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")});
    lf->addRow(label(login, n("LblCmb1", "LblCmb2"), "Longitud del nombre :"), longitud_);
    auto *pw = combo(login, n("op2_2", "op3_2"), {QStringLiteral("El usuario la elige en su primer acceso"),
                                                   QStringLiteral("Cuatro cifras al azar"), QStringLiteral("Contraseña fija")});
    lf->addRow(label(login, n("LblOp2_2", "LblOp3_2"), "Contraseña :"), pw);
    password_ = pw;
    passFija_ = make<QLineEdit>(login, QString::fromLatin1(n("pass_ini", "pass_ini2")));
    passFija_->setMaxLength(cod ? 9 : 10);
    lf->addRow(label(login, n("LblPassIni", "LblPassIni2"), "Contraseña fija :"), passFija_);
    auto *nomod = check(login, n("op2_6", "op3_6"), "El usuario no puede cambiar la contraseña");
    noCambiarPass_ = nomod;
    lf->addRow(nomod);
    // At position 0 the user picks the password at first access, so "cannot change" has no meaning
    // there: it is cleared and disabled, and any other position enables it again.
    connect(pw, &QComboBox::currentIndexChanged, this, [nomod](int i) {
        if (i == 0)
            nomod->setChecked(false);
        nomod->setEnabled(i != 0);
    });
    sub_->addWidget(login);

    auto *credito = make<QWidget>(sub_, cod ? QStringLiteral("TabCreditoCod") : QStringLiteral("TabCredito"));
    auto *cf = new QFormLayout(credito);
    // The codes page has no time check: tiempo_ stays null and its time voucher combo gets a plain
    // label and stays enabled.
    QCheckBox *tiempo = cod ? nullptr : check(credito, "chk_ini_tiempo", "Crédito inicial de tiempo");
    auto *cmbTime = make<QComboBox>(credito, QString::fromLatin1(n("cmb_ini_time", "cmb_ini_time_cod")));
    tiempo_ = tiempo;
    bonoTiempo_ = cmbTime;
    if (tiempo)
        cf->addRow(tiempo, cmbTime);
    else
        cf->addRow(label(credito, "LblIniTimeCod", "Crédito inicial de tiempo :"), cmbTime);
    if (!cod) {
        auto *met = check(credito, "chk_ini_met", "Crédito inicial en metálico");
        auto *cmbMet = make<QComboBox>(credito, QStringLiteral("cmb_ini_met"));
        cf->addRow(met, cmbMet);
        auto *op25 = make<QComboBox>(credito, QStringLiteral("op2_5"));
        auto *lbl31 = label(credito, "Label31", "Tarifa :");
        cf->addRow(lbl31, op25);
        auto *op24 = check(credito, "op2_4", "Terminar la sesión cuando el crédito llega a cero");
        cf->addRow(op24);
        met_ = met;
        recarga_ = cmbMet;
        tarifa_ = op25;
        finCreditoCero_ = op24;
        // Time credit and cash credit exclude each other. With time on, only the time voucher is
        // usable; otherwise the recharge voucher, the tariff and the end-at-zero check are.
        auto link = [=](bool timeOn) {
            cmbTime->setEnabled(timeOn);
            cmbMet->setEnabled(!timeOn);
            lbl31->setEnabled(!timeOn);
            op25->setEnabled(!timeOn);
            op24->setEnabled(!timeOn);
        };
        connect(tiempo, &QCheckBox::toggled, this, [=](bool on) {
            if (on) {
                // The blocker stops the other check's handler from running in the middle of this
                // one, so link runs once, with this check's state.
                QSignalBlocker b(met);
                met->setChecked(false);
            }
            link(on);
        });
        connect(met, &QCheckBox::toggled, this, [=](bool on) {
            if (on) {
                QSignalBlocker b(tiempo);
                tiempo->setChecked(false);
            }
            // Unchecking cash calls link(true): the time voucher becomes enabled and the cash
            // controls disabled, even while time stays unchecked.
            link(!on);
        });
    }
    auto *copias = check(credito, n("chk_ini_copias", "chk_ini_copias_cod"), "Crédito inicial de copias");
    copias_ = copias;
    bonoCopias_ = make<QComboBox>(credito, QString::fromLatin1(n("cmb_ini_copias", "cmb_ini_copias_cod")));
    cf->addRow(copias, bonoCopias_);
    auto *pausar = check(credito, n("chk_ini_pausar_imp", "chk_ini_pausar_imp_cod"), "Retener siempre los trabajos de impresión");
    pausar_ = pausar;
    cf->addRow(pausar);
    // Holding print jobs needs copy credit, so turning copies off clears and disables it.
    connect(copias, &QCheckBox::toggled, this, [pausar](bool on) {
        if (!on)
            pausar->setChecked(false);
        pausar->setEnabled(on);
    });
    sub_->addWidget(credito);

    auto *otros = make<QWidget>(sub_, cod ? QStringLiteral("TabOtrosCod") : QStringLiteral("TabOtros"));
    auto *of = new QFormLayout(otros);
    nivel_ = combo(otros, n("ini_level", "ini_level_cod"),
                   {tr2("level_pre", "Predeterminado"), tr2("level_des", "Desactivado"), tr2("level_bajo", "Bajo"),
                    tr2("level_medio", "Medio"), tr2("level_alto", "Alto")});
    of->addRow(label(otros, n("LblLevel", "LblLevelCod"), "Nivel de seguridad :"), nivel_);
    auto *dias = make<QSpinBox>(otros, QString::fromLatin1(n("dias_cad_cue", "dias_cad_cod")));
    dias->setRange(0, 999);
    dias_ = dias;
    of->addRow(label(otros, n("LblDiasCad", "LblDiasCadCod"), "Días hasta la caducidad :"), dias);
    // The third choice is the stored "nothing expires" (any value but 0 and 1), which a new venue has.
    caducidad_ = combo(otros, n("cad_cue", "cad_cod"), {QStringLiteral("El día del alta"), QStringLiteral("La última visita"),
                                                       tr2("NuncaCaducan", "Nunca caducan")});
    of->addRow(label(otros, n("LblCadCue", "LblCadCod"), "Contar desde :"), caducidad_);
    // Position 2 means nothing expires, so the day count is unused and disabled.
    connect(caducidad_, &QComboBox::currentIndexChanged, dias, [dias](int i) { dias->setEnabled(i != 2); });
    if (!cod) {
        mostrar_ = combo(otros, "cmbmostrar", {QStringLiteral("El crédito sin gastar"), QStringLiteral("El tiempo restante")});
        of->addRow(label(otros, "LblMostrar", "Los puestos muestran :"), mostrar_);
    }
    imprimir_ = check(otros, n("op2_7", "op3_4"), "Imprimir la tarjeta de acceso al crear");
    sinVista_ = check(otros, n("op2_8", "op3_3"), "Crear sin vista previa");
    of->addRow(imprimir_);
    of->addRow(sinVista_);
    sub_->addWidget(otros);
}

// The voucher lists, each headed by "none".
void OpcCuentas::cargarBonos()
{
    BonosEditor ed(db());
    // Null combos, such as the recharge list on the codes page, are skipped. Each item's data is
    // the voucher code, and the leading "none" item carries an empty code.
    auto fill = [](QComboBox *c, const QList<BonoRow> &rows, const QString &none) {
        if (!c)
            return;
        c->clear();
        c->addItem(none, QString());
        for (const BonoRow &b : rows)
            c->addItem(b.descripcion, b.codigo);
    };
    const QString none = tr2("ninguno", "(ninguno)");
    fill(bonoTiempo_, ed.lista(ListaBonos::Tiempo), none);
    fill(recarga_, ed.lista(ListaBonos::Recargas), none);
    fill(bonoCopias_, ed.lista(ListaBonos::Copias), none);
}

void OpcCuentas::cargar(const Opciones &o)
{
    // The voucher lists are refilled first so that setComboData below can find the stored codes; a
    // code not in them is shown with the "does not exist" text.
    cargarBonos();
    const QString guardado = textoGuardado(), noExiste = textoNoExiste();
    // The bounded choices of a caducity: 0 and 1 stand for themselves, anything else for "never".
    auto caducidad = [](int v) { return v == 0 || v == 1 ? v : 2; };
    if (!cod_) {
        generarLogin_->setChecked(o.op2_1);
        setPosicion(longitud_, o.cmb_1, guardado);
        setPosicion(password_, o.op2_2, guardado);
        noCambiarPass_->setChecked(o.op2_6);
        // setChecked emits no signal when the state is unchanged, so the enabled states are set
        // directly here rather than left to the handlers.
        noCambiarPass_->setEnabled(o.op2_2 != 0);
        passFija_->setText(o.pass_ini.trimmed());
        tiempo_->setChecked(o.ini_time_act);
        // Cash shows as checked only when time is not, which is the same exclusion the handlers
        // keep.
        met_->setChecked(o.ini_met_act && !o.ini_time_act);
        setComboData(bonoTiempo_, o.ini_time, noExiste);
        setComboData(recarga_, o.ini_met, noExiste);
        finCreditoCero_->setChecked(o.op2_4);
        // Position 0 is the time bands, and the n-th tariff of listaTarifas sits at position n.
        // Example: with tariffs A and B, op2_5 = 2 shows "Tarifa B".
        tarifa_->clear();
        tarifa_->addItem(tr2("franjas", "Franjas horarias"));
        for (const QString &t : listaTarifas(db()))
            tarifa_->addItem(tr2("tarifa", "Tarifa ") + t, t);
        setPosicion(tarifa_, o.op2_5, guardado);
        // These are the same enabled states that link(o.ini_time_act) sets.
        bonoTiempo_->setEnabled(o.ini_time_act);
        recarga_->setEnabled(!o.ini_time_act);
        tarifa_->setEnabled(!o.ini_time_act);
        finCreditoCero_->setEnabled(!o.ini_time_act);
        copias_->setChecked(o.ini_copias_act);
        setComboData(bonoCopias_, o.ini_copias, noExiste);
        // Held print jobs show as checked only while copy credit is on.
        pausar_->setChecked(o.ini_pausar_imp && o.ini_copias_act);
        pausar_->setEnabled(o.ini_copias_act);
        setPosicion(nivel_, o.ini_level, guardado);
        dias_->setValue(o.dias_cad_cue);
        caducidad_->setCurrentIndex(caducidad(o.cad_cue));
        mostrar_->setCurrentIndex(o.tiemporestante ? 1 : 0);
        imprimir_->setChecked(o.op2_7);
        sinVista_->setChecked(o.op2_8);
    } else {
        // The codes branch reads the op3_* and *_cod fields; the accounts-only controls are null
        // here and are not touched.
        generarLogin_->setChecked(o.op3_1);
        setPosicion(longitud_, o.cmb_2, guardado);
        setPosicion(password_, o.op3_2, guardado);
        noCambiarPass_->setChecked(o.op3_6);
        noCambiarPass_->setEnabled(o.op3_2 != 0);
        passFija_->setText(o.pass_ini2.trimmed());
        setComboData(bonoTiempo_, o.ini_time_cod, noExiste);
        copias_->setChecked(o.ini_copias_cod_act);
        setComboData(bonoCopias_, o.ini_copias_cod, noExiste);
        pausar_->setChecked(o.ini_pausar_imp_cod && o.ini_copias_cod_act);
        pausar_->setEnabled(o.ini_copias_cod_act);
        setPosicion(nivel_, o.ini_level_cod, guardado);
        dias_->setValue(o.dias_cad_cod);
        caducidad_->setCurrentIndex(caducidad(o.cad_cod));
        sinVista_->setChecked(o.op3_3);
        imprimir_->setChecked(o.op3_4);
    }
}

void OpcCuentas::leer(Opciones &o) const
{
    // A length the list does not offer keeps the stored one.
    auto longitud = [this](int pos, int guardada) { return esValorGuardado(longitud_) ? guardada : longitudLogin(pos); };
    if (!cod_) {
        o.op2_1 = generarLogin_->isChecked();
        o.cmb_1 = posicion(longitud_);
        o.cmb_1_val = longitud(o.cmb_1, o.cmb_1_val);
        o.op2_2 = posicion(password_);
        o.op2_6 = noCambiarPass_->isChecked();
        // The fixed password is stored in upper case; cargar shows it trimmed.
        o.pass_ini = passFija_->text().toUpper();
        o.ini_time_act = tiempo_->isChecked();
        o.ini_met_act = met_->isChecked();
        o.op2_4 = finCreditoCero_->isChecked();
        // A negative position is written as 0, the time bands.
        o.op2_5 = std::max(0, posicion(tarifa_));
        o.ini_pausar_imp = pausar_->isChecked();
        o.ini_copias_act = copias_->isChecked();
        // codigo takes the selected item's data, so "none" gives the empty code.
        o.ini_time = codigo(bonoTiempo_);
        o.ini_met = codigo(recarga_);
        o.ini_copias = codigo(bonoCopias_);
        o.ini_level = posicion(nivel_);
        o.dias_cad_cue = dias_->value();
        o.cad_cue = caducidad_->currentIndex();   // 2: nothing expires
        o.tiemporestante = mostrar_->currentIndex() == 1;
        o.op2_7 = imprimir_->isChecked();
        o.op2_8 = sinVista_->isChecked();
    } else {
        o.op3_1 = generarLogin_->isChecked();
        o.cmb_2 = posicion(longitud_);
        o.cmb_2_val = longitud(o.cmb_2, o.cmb_2_val);
        o.op3_2 = posicion(password_);
        o.op3_6 = noCambiarPass_->isChecked();
        o.pass_ini2 = passFija_->text().toUpper();
        o.ini_time_cod = codigo(bonoTiempo_);
        o.ini_pausar_imp_cod = pausar_->isChecked();
        o.ini_copias_cod_act = copias_->isChecked();
        o.ini_copias_cod = codigo(bonoCopias_);
        o.ini_level_cod = posicion(nivel_);
        o.dias_cad_cod = dias_->value();
        o.cad_cod = caducidad_->currentIndex();   // 2: nothing expires
        o.op3_3 = sinVista_->isChecked();
        o.op3_4 = imprimir_->isChecked();
    }
}

} // namespace orv
