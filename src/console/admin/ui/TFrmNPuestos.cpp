/*
 * A station editor. It builds the number, address-or-host, MAC, type, group and security-level
 * fields, fills them for a new station (prepararNuevo) or an existing one (prepararModificar), and
 * packs what was typed into an EdicionPuesto for AdministracionPuestos. OK saves through
 * GuardarPuesto and closes only when no refusal comes back. The Obtener MAC button checks the
 * address and then hands the station number to the aprenderMac_ callback. A refusal is a
 * language-file key plus a field, which aviso shows and then focuses. The two prepare methods set
 * the group list, Modificando and the original values that edicion and the MAC button read.
 */
#include "console/admin/ui/TFrmNPuestos.h"
#include "platform/MessageBox.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
const Translator &traductor(int language)
{
    static Translator tr(QStringLiteral("FrmNPuestos"));
    tr.setLanguage(language);
    return tr;
}
// These are parallel arrays: index i is both the combo position and the stored NivelSeguridad
// value 0..4, paired with its language key and fallback text.
const char *const Niveles[] = {"Level_Pre", "Level_Des", "Level_Bajo", "Level_Medio", "Level_Alto"};
const char *const NivelesTexto[] = {"Predeterminado", "Desactivado", "Bajo", "Medio", "Alto"};
} // namespace

TFrmnpuestos::TFrmnpuestos(AdministracionPuestos &admin, int language, bool porHost, QWidget *parent)
    : QDialog(parent), admin_(admin), language_(language), porHost_(porHost)
{
    setObjectName(QStringLiteral("FrmNPuestos"));
    resize(351, 256);
    auto *l = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    auto etiqueta = [this](const char *name, const char *text) {
        auto *lab = new QLabel(QString::fromUtf8(text), this);
        lab->setObjectName(QString::fromLatin1(name));
        return lab;
    };
    g->addWidget(etiqueta("LabelNumero", "Número de puesto:"), 0, 0);
    numero_ = new QSpinBox(this);
    numero_->setObjectName(QStringLiteral("Spin_npuesto"));
    // The range 1..9999 also caps the suggested next number in prepararNuevo.
    numero_->setRange(1, 9999);
    g->addWidget(numero_, 0, 1);

    labelIpHost_ = etiqueta("Labeliphost", "Dirección IP:");
    g->addWidget(labelIpHost_, 1, 0);
    g->addWidget(campoDireccion(), 1, 1);

    g->addWidget(etiqueta("LabelMac", "Dirección MAC:"), 2, 0);
    g->addWidget(campoMac(), 2, 1);

    g->addWidget(etiqueta("LabelTipo", "Tipo de puesto:"), 3, 0);
    tipo_ = new QComboBox(this);
    tipo_->setObjectName(QStringLiteral("cmb_tipo"));
    tipo_->addItems({QStringLiteral("Uso libre..."), QStringLiteral("Usuario debe identificarse...")});
    g->addWidget(tipo_, 3, 1);
    g->addWidget(etiqueta("LabelGrupo", "Grupo:"), 4, 0);
    grupo_ = new QComboBox(this);
    grupo_->setObjectName(QStringLiteral("cmb_grupo"));
    g->addWidget(grupo_, 4, 1);
    g->addWidget(etiqueta("LabelNivel", "Nivel de seguridad:"), 5, 0);
    nivel_ = new QComboBox(this);
    nivel_->setObjectName(QStringLiteral("ComboBoxNivel"));
    g->addWidget(nivel_, 5, 1);
    l->addLayout(g);
    l->addStretch(1);   // the rows keep together; spare height goes above the buttons

    auto *b = new QHBoxLayout;
    wol_ = new QPushButton(QStringLiteral("Obtener &MAC"), this);
    wol_->setObjectName(QStringLiteral("BtnWol"));
    // The button stays disabled until prepararModificar enables it, so a new station cannot start
    // MAC learning.
    wol_->setEnabled(false);
    b->addWidget(wol_);
    b->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btnAceptar"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancelar"));
    b->addWidget(ok);
    b->addWidget(cancel);
    l->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &TFrmnpuestos::btnAceptarClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(wol_, &QPushButton::clicked, this, &TFrmnpuestos::BtnWolClick);

    saltosAlTeclear();

    traductor(language).apply(this);
    // The level items are added after the translator runs, with their texts already looked up; the
    // label text and which of the two address widgets shows follow porHost_.
    for (int i = 0; i < 5; ++i)
        nivel_->addItem(t(QString::fromLatin1(Niveles[i]), QString::fromLatin1(NivelesTexto[i])));
    labelIpHost_->setText(porHost_ ? t(QStringLiteral("LabelHost"), QStringLiteral("Nombre del equipo:"))
                                   : t(QStringLiteral("LabelIP"), QStringLiteral("Dirección IP:")));
    panelIp_->setVisible(!porHost_);
    host_->setVisible(porHost_);
}

// The station's address: four numbers, or its host name when stations are known by name.
QWidget *TFrmnpuestos::campoDireccion()
{
    auto *dir = new QWidget(this);
    auto *dl = new QHBoxLayout(dir);
    dl->setContentsMargins(0, 0, 0, 0);
    panelIp_ = new QWidget(dir);
    panelIp_->setObjectName(QStringLiteral("panelip"));
    auto *pl = new QHBoxLayout(panelIp_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(2);
    // Digits (DBEdit2CustomValidate), and the dot an address is typed with: it moves to the next box.
    auto *digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?")), this);
    // A maximum length of 4 leaves room for three digits plus the closing dot, which
    // saltosAlTeclear strips. The one validator is shared by all four boxes and owned by the
    // dialog.
    for (int i = 0; i < 4; ++i) {
        auto *e = new QLineEdit(panelIp_);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 2));
        e->setMaxLength(4);
        e->setValidator(digitos);
        pl->addWidget(e);
        if (i < 3)
            pl->addWidget(new QLabel(QStringLiteral("."), panelIp_));
        ip_ << e;
    }
    dl->addWidget(panelIp_);
    host_ = new QLineEdit(dir);
    host_->setObjectName(QStringLiteral("DBEdit7"));
    host_->setMaxLength(16);   // PUESTOS.host holds 16 characters
    dl->addWidget(host_);
    return dir;
}

// The MAC address, six pairs typed in upper case.
QWidget *TFrmnpuestos::campoMac()
{
    auto *macW = new QWidget(this);
    auto *ml = new QHBoxLayout(macW);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        auto *e = new QLineEdit(macW);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 8));
        e->setMaxLength(2);
        // setText does not emit textEdited, so upper-casing here does not re-enter the handler;
        // the cursor is put back where it was.
        connect(e, &QLineEdit::textEdited, e, [e](const QString &s) {
            if (s != s.toUpper()) {
                const int c = e->cursorPosition();
                e->setText(s.toUpper());
                e->setCursorPosition(c);
            }
        });
        ml->addWidget(e);
        mac_ << e;
    }
    return macW;
}

void TFrmnpuestos::saltosAlTeclear()
{
    // Typing moves on: an address number at three digits or at its dot, a MAC pair at two. A dot
    // in an empty box is the one that closed the previous number at three digits.
    for (int i = 0; i < 4; ++i)
        connect(ip_[i], &QLineEdit::textEdited, this, [this, i](const QString &s) {
            // For example, typing "12." sets the box to "12" and selects the next box. A dot in an
            // empty box is only removed and the focus stays, and in the fourth box the dot is
            // removed without moving.
            if (s.endsWith(QLatin1Char('.'))) {
                const QString numero = s.chopped(1);
                ip_[i]->setText(numero);
                if (!numero.isEmpty() && i < 3) {
                    ip_[i + 1]->setFocus();
                    ip_[i + 1]->selectAll();
                }
                return;
            }
            // Three digits move on without waiting for a dot, and the fourth box passes the focus
            // to the first MAC box.
            if (s.size() >= 3)
                (i < 3 ? ip_[i + 1] : mac_[0])->setFocus();
        });
    for (int i = 0; i < 6; ++i)
        connect(mac_[i], &QLineEdit::textEdited, this, [this, i](const QString &s) {
            // The sixth MAC pair hands the focus to the station-type combo.
            if (s.size() >= 2) {
                if (i < 5)
                    mac_[i + 1]->setFocus();
                else
                    tipo_->setFocus();
            }
        });
}

QString TFrmnpuestos::t(const QString &key, const QString &def) const
{
    return traductor(language_).str(key, def);
}

void TFrmnpuestos::llenarGrupos(int idGrupo)
{
    grupo_->clear();
    // The none entry carries 0 as its data, which edicion passes on as no group.
    grupo_->addItem(t(QStringLiteral("none"), QStringLiteral("(Ninguno)")), 0);
    try {
        grupos_ = admin_.Grupos();
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), t(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        // On a read failure only the none entry remains, and it is the one selected.
        grupos_.clear();
    }
    int sel = 0;
    for (const GrupoPuestos &g : grupos_) {
        grupo_->addItem(g.nombre, g.id);
        // An unknown or zero id leaves the none entry selected.
        if (g.id == idGrupo && idGrupo != 0)
            sel = grupo_->count() - 1;
    }
    grupo_->setCurrentIndex(sel);
}

void TFrmnpuestos::prepararNuevo(int idGrupoSeleccionado)
{
    setWindowTitle(t(QStringLiteral("NuevoPuesto"), QStringLiteral("Nuevo puesto")));
    Modificando = false;
    IPOriginal.clear();
    HostOriginal.clear();
    MacOriginal.clear();
    wol_->setEnabled(false);
    numero_->setEnabled(true);
    int n = 1;
    try {
        // If the next number cannot be read, the suggestion stays 1; the value is then capped at
        // the spin box's 9999.
        n = admin_.SiguienteNumero();
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), t(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    }
    numero_->setValue(qMin(n, 9999));
    tipo_->setCurrentIndex(0);
    nivel_->setCurrentIndex(0);
    llenarGrupos(idGrupoSeleccionado);
    numero_->setFocus();
}

void TFrmnpuestos::prepararModificar(const FilaPuesto &f)
{
    setWindowTitle(t(QStringLiteral("ModificarPuesto"), QStringLiteral("Modificar puesto")));
    Modificando = true;
    IPOriginal = f.ip;
    HostOriginal = f.host;
    MacOriginal = f.mac;
    wol_->setEnabled(true);
    numero_->setValue(f.npuesto);
    numero_->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        ip_[i]->setText(f.ip.isEmpty() ? QString() : QString::number(f.octetos.value(i)));
    host_->setText(f.host);
    setMac(f.mac);
    tipo_->setCurrentIndex(f.libre ? 0 : 1);
    // Out-of-range stored levels are clamped to 0..4, so the combo always has a selection.
    nivel_->setCurrentIndex(qBound(0, f.nivel, 4));
    llenarGrupos(f.grupo);
    (porHost_ ? host_ : ip_[0])->setFocus();
}

void TFrmnpuestos::setMac(const QString &mac)
{
    const QStringList c = CajasMac(mac);
    for (int i = 0; i < 6; ++i)
        mac_[i]->setText(c.value(i));
}

EdicionPuesto TFrmnpuestos::edicion() const
{
    EdicionPuesto e;
    e.modificando = Modificando;
    // The number is taken as the spin box's text, which the validation receives as a string.
    e.numero = numero_->text();
    for (QLineEdit *x : ip_)
        e.ip << x->text();
    e.host = host_->text();
    for (QLineEdit *x : mac_)
        e.mac << x->text();
    // Any type other than index 1, including no selection, counts as free use; for the level, a
    // current index of -1 becomes 0.
    e.libre = tipo_->currentIndex() != 1;
    e.nivel = qMax(0, nivel_->currentIndex());
    e.grupoId = grupo_->currentData().toInt();
    e.ipOriginal = IPOriginal;
    e.hostOriginal = HostOriginal;
    e.macOriginal = MacOriginal;
    return e;
}

void TFrmnpuestos::aviso(const RechazoPuesto &r)
{
    const QString caption = t(QStringLiteral("Atencion"), QStringLiteral("Atención"));
    // The key doubles as the fallback text when the language file lacks it.
    const QString texto = t(r.clave, r.clave);
    if (r.error)
        MessageBox::error(this, texto, caption);
    else
        MessageBox::warning(this, texto, caption);
    switch (r.campo) {
    case CampoPuesto::Numero: numero_->setFocus(); break;
    case CampoPuesto::Ip: ip_[0]->setFocus(); break;
    case CampoPuesto::Host: host_->setFocus(); break;
    case CampoPuesto::Mac: mac_[0]->setFocus(); break;
    case CampoPuesto::Ninguno: break;
    }
}

// True only when the check returns an empty refusal and raises no DbError; both failure paths show
// a message box first.
bool TFrmnpuestos::admitido(const std::function<RechazoPuesto()> &comprobar)
{
    try {
        const RechazoPuesto r = comprobar();
        if (!r.ok()) {
            aviso(r);
            return false;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), t(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return false;
    }
    return true;
}

void TFrmnpuestos::btnAceptarClick()
{
    // GuardarPuesto validates and writes in one call, and the dialog closes only when it returned
    // no refusal.
    if (admitido([this] { return admin_.GuardarPuesto(edicion(), porHost_); }))
        accept();
}

void TFrmnpuestos::BtnWolClick()
{
    if (!Modificando)
        return;
    // Only the address or host boxes are checked before learning; the callback, when one is set,
    // gets the station number from the spin box.
    if (admitido([this] { return admin_.ValidarDireccionWol(edicion(), porHost_); }) && aprenderMac_)
        aprenderMac_(numero_->value());
}

} // namespace orv
