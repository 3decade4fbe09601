/*
 * Provides the account editor dialog in three modes: a new account, changes to an existing one,
 * and a read-only record (Ficha). One of prepararNueva, prepararModificar or prepararFicha must
 * run before the dialog is shown. Each fills the lists, loads the fields and applies the
 * operator's rights last. The time, money and copies checkboxes keep their panels and buttons in
 * step, and time and money exclude each other. For a new account, credit bought before saving is
 * held as pending lines per kind. Accept gathers the widgets into a FormCuenta, validates it,
 * plans it and saves it through the environment's service. Everything outside the dialog (rights,
 * rates, saving, mail, recharges, card preview and design) reaches it through the Entorno
 * callbacks.
 */
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/grid/RejillaPuestos.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/MensajesBD.h"
#include "console/accounts/ui/Controles.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// A credit panel is a framed label, not an edit box: its text changes only through the recharge
// and pending-line paths. The disabled colour mutes the amount when its kind is unticked.
QLabel *panelCredito(QWidget *p, const char *name)
{
    auto *l = nuevo<QLabel>(p, name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(100);
    l->setStyleSheet(QStringLiteral("QLabel { background: #f4f6fa; padding: 2px 4px; } QLabel:disabled { color: #888; }"));
    return l;
}

} // namespace

TFrmModusr::TFrmModusr(Entorno env, QWidget *parent) : QDialog(parent), env_(std::move(env))
{
    setObjectName(QStringLiteral("FrmModusr"));
    // The language file is loaded before construir and applied after it, so every widget named
    // during construction can get its text. modo_ is still unset here and is given by the prepar*
    // methods.
    lang_.loadFile(ProgramPaths::languageFile(QStringLiteral("FrmModusr")));
    lang_.setLanguage(env_.idioma);
    construir();
    lang_.apply(this);
}

QString TFrmModusr::trMain(const QString &k, const QString &f) const
{
    // Without a main-window translator, the Spanish fallback f is returned unchanged.
    return env_.principal ? env_.principal->str(k, f) : f;
}

void TFrmModusr::construir()
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    paginas = nuevo<QTabWidget>(this, "PageControl1");
    paginas->addTab(paginaLogin(), QStringLiteral("Login"));
    paginas->addTab(paginaDatos(), QStringLiteral("Datos adicionales"));

    Btndesign = nuevo<QPushButton>(this, "Btndesign");
    Btndesign->setText(QStringLiteral("Diseñar carnet"));
    Btnseason = nuevo<QPushButton>(this, "Btnseason");
    Btnseason->setText(QStringLiteral("Vista previa"));
    BtnAceptar = nuevo<QPushButton>(this, "BtnAceptar");
    BtnAceptar->setText(QStringLiteral("Aceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = nuevo<QPushButton>(this, "BtnCancelar");
    BtnCancelar->setText(QStringLiteral("Cancelar"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(Btndesign);
    botones->addWidget(Btnseason);
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(paginas);
    lay->addLayout(botones);
    // The card's designer and preview buttons appear only when the environment supplies those
    // callbacks.
    Btndesign->setVisible(bool(env_.disenar));
    Btnseason->setVisible(bool(env_.vistaPrevia));

    conectar();
}

// f counts grid rows and advances after each complete row. The rows are user 0 through level 12,
// so the stretch goes on empty row 13 and keeps the fields packed at the top.
QWidget *TFrmModusr::paginaLogin()
{
    auto *login = nuevo<QWidget>(paginas, "TabLogin");
    auto *gl = new QGridLayout(login);
    int f = 0;
    // Returns the label so Label7 and Label12 can be kept and greyed together with their combo
    // boxes.
    auto etiqueta = [&](QGridLayout *g, const char *name, const QString &texto, int fila) {
        auto *l = nuevo<QLabel>(g->parentWidget(), name);
        l->setText(texto);
        g->addWidget(l, fila, 0);
        return l;
    };
    etiqueta(gl, "Label1", QStringLiteral("Usuario:"), f);
    EDITCUENTA = nuevo<QLineEdit>(login, "EDITCUENTA");
    // The login and both password boxes all get the same input filter.
    filtroLogin(EDITCUENTA);
    gl->addWidget(EDITCUENTA, f++, 1, 1, 2);
    etiqueta(gl, "Label2", QStringLiteral("Contraseña:"), f);
    EditPass1 = nuevo<QLineEdit>(login, "EditPass1");
    filtroLogin(EditPass1);
    EditPass1->setEchoMode(QLineEdit::Password);
    gl->addWidget(EditPass1, f++, 1, 1, 2);
    etiqueta(gl, "Label3", QStringLiteral("Repetir contraseña:"), f);
    Editpass2 = nuevo<QLineEdit>(login, "Editpass2");
    filtroLogin(Editpass2);
    Editpass2->setEchoMode(QLineEdit::Password);
    gl->addWidget(Editpass2, f++, 1, 1, 2);
    CheckBoxcamcon1 = nuevo<QCheckBox>(login, "CheckBoxcamcon1");
    CheckBoxcamcon1->setText(QStringLiteral("Debe introducir la contraseña la primera vez que utilice la cuenta"));
    gl->addWidget(CheckBoxcamcon1, f++, 0, 1, 3);
    Checkboxnocam1 = nuevo<QCheckBox>(login, "Checkboxnocam1");
    Checkboxnocam1->setText(QStringLiteral("No puede cambiar la contraseña"));
    gl->addWidget(Checkboxnocam1, f++, 0, 1, 3);
    CheckBoxDesact1 = nuevo<QCheckBox>(login, "CheckBoxDesact1");
    CheckBoxDesact1->setText(QStringLiteral("Cuenta desactivada"));
    gl->addWidget(CheckBoxDesact1, f++, 0, 1, 3);

    chk_time = nuevo<QCheckBox>(login, "chk_time");
    chk_time->setText(QStringLiteral("Crédito de tiempo:"));
    Edittiempo = panelCredito(login, "Edittiempo");
    btntiempo = nuevo<QPushButton>(login, "btntiempo");
    btntiempo->setText(QStringLiteral("Tiempo"));
    gl->addWidget(chk_time, f, 0);
    gl->addWidget(Edittiempo, f, 1);
    gl->addWidget(btntiempo, f++, 2);
    chk_cash = nuevo<QCheckBox>(login, "chk_cash");
    chk_cash->setText(QStringLiteral("Crédito en metálico:"));
    Editcredito = panelCredito(login, "Editcredito");
    btnmetalico = nuevo<QPushButton>(login, "btnmetalico");
    btnmetalico->setText(QStringLiteral("Metálico"));
    gl->addWidget(chk_cash, f, 0);
    gl->addWidget(Editcredito, f, 1);
    gl->addWidget(btnmetalico, f++, 2);
    Label7 = etiqueta(gl, "Label7", QStringLiteral("Utilizar la siguiente tarifa:"), f);
    cmbTarifa = nuevo<QComboBox>(login, "cmbTarifa");
    gl->addWidget(cmbTarifa, f++, 1, 1, 2);
    chk_bloquear = nuevo<QCheckBox>(login, "chk_bloquear");
    chk_bloquear->setText(QStringLiteral("Finalizar sesión con crédito cero"));
    gl->addWidget(chk_bloquear, f++, 0, 1, 3);
    Chk_Impresiones = nuevo<QCheckBox>(login, "Chk_Impresiones");
    Chk_Impresiones->setText(QStringLiteral("Activar crédito de copias:"));
    EditCopias = panelCredito(login, "EditCopias");
    BtnCopias = nuevo<QPushButton>(login, "BtnCopias");
    BtnCopias->setText(QStringLiteral("Copias"));
    gl->addWidget(Chk_Impresiones, f, 0);
    gl->addWidget(EditCopias, f, 1);
    gl->addWidget(BtnCopias, f++, 2);
    chk_pausar_impresiones = nuevo<QCheckBox>(login, "chk_pausar_impresiones");
    chk_pausar_impresiones->setText(QStringLiteral("Pausar siempre trabajos de impresión"));
    gl->addWidget(chk_pausar_impresiones, f++, 0, 1, 3);
    Label12 = etiqueta(gl, "Label12", QStringLiteral("Nivel de seguridad:"), f);
    cmb_level = nuevo<QComboBox>(login, "cmb_level");
    gl->addWidget(cmb_level, f++, 1, 1, 2);
    gl->setRowStretch(f, 1);
    return login;
}

// Two sub-pages: the holder's general data, and the contact, remarks and picture.
QWidget *TFrmModusr::paginaDatos()
{
    auto *datos = nuevo<QWidget>(paginas, "TabDatos");
    auto *subpaginas = nuevo<QTabWidget>(datos, "PaginasDatos");
    auto *sv = new QVBoxLayout(datos);
    sv->addWidget(subpaginas);
    auto *generales = nuevo<QWidget>(subpaginas, "TabGenerales");
    auto *fl = new QFormLayout(generales);
    auto *adicionales = nuevo<QWidget>(subpaginas, "TabAdicionales");
    auto *fl2 = new QFormLayout(adicionales);
    subpaginas->addTab(generales, QStringLiteral("Datos generales"));
    subpaginas->addTab(adicionales, QStringLiteral("Datos adicionales"));
    // Qt layouts reparent the widgets added to them, so the fields end up in the sub-pages.
    // lang_.apply still finds them by name because its search runs through the dialog's
    // descendants.
    editnombre = nuevo<QLineEdit>(datos, "editnombre");
    editnombre->setMaxLength(100);
    fl->addRow(rotulo(this, "LabelNombre", QStringLiteral("Nombre:")), editnombre);
    auto *edadFila = new QHBoxLayout;
    Dateedad = nuevo<FechaOpcional>(datos, "Dateedad");
    Dateedad->setCalendarPopup(true);
    // No birth date until one is typed or chosen: its least date shows as an empty box.
    Dateedad->setMinimumDate(SinFechaNacimiento);
    // The text is a space rather than empty, because an empty special value text makes QDateEdit
    // show the least date as a date.
    Dateedad->setSpecialValueText(QStringLiteral(" "));
    EditEdad = nuevo<QLabel>(datos, "EditEdad");
    edadFila->addWidget(Dateedad);
    edadFila->addWidget(EditEdad, 1);
    fl->addRow(rotulo(this, "LabelFechaNac", QStringLiteral("Fecha de nacimiento:")), edadFila);
    Datealta = nuevo<QDateEdit>(datos, "Datealta");
    Datealta->setCalendarPopup(true);
    fl->addRow(rotulo(this, "LabelAlta", QStringLiteral("Fecha de alta:")), Datealta);
    Dateultima = nuevo<QDateEdit>(datos, "Dateultima");
    Dateultima->setCalendarPopup(true);
    fl->addRow(rotulo(this, "LabelUltima", QStringLiteral("Última visita:")), Dateultima);
    Editdir = nuevo<QLineEdit>(datos, "Editdir");
    fl->addRow(rotulo(this, "LabelDir", QStringLiteral("Dirección:")), Editdir);
    Editlocalidad = nuevo<QLineEdit>(datos, "Editlocalidad");
    fl->addRow(rotulo(this, "LabelLocalidad", QStringLiteral("Localidad:")), Editlocalidad);
    EditCP = nuevo<QLineEdit>(datos, "EditCP");
    fl->addRow(rotulo(this, "LabelCP", QStringLiteral("Código postal:")), EditCP);
    EditProvincia = nuevo<QLineEdit>(datos, "EditProvincia");
    fl->addRow(rotulo(this, "LabelProvincia", QStringLiteral("Provincia:")), EditProvincia);
    Edittelf = nuevo<QLineEdit>(datos, "Edittelf");
    fl->addRow(rotulo(this, "LabelTelf", QStringLiteral("Teléfono:")), Edittelf);
    EditDNI = nuevo<QLineEdit>(datos, "EditDNI");
    fl->addRow(rotulo(this, "LabelDNI", QStringLiteral("DNI:")), EditDNI);
    auto *mailFila = new QHBoxLayout;
    EditMail = nuevo<QLineEdit>(adicionales, "EditMail");
    btnemail = nuevo<QPushButton>(adicionales, "btnemail");
    btnemail->setText(QStringLiteral("E-mail"));
    mailFila->addWidget(EditMail, 1);
    mailFila->addWidget(btnemail);
    fl2->addRow(rotulo(this, "LabelEmail", QStringLiteral("E-mail:")), mailFila);
    DBMemo = nuevo<QPlainTextEdit>(adicionales, "DBMemo");
    DBMemo->setMaximumHeight(90);
    DBMemo->setTabChangesFocus(true);   // a note has no use for a tab character; Tab goes on
    fl2->addRow(rotulo(this, "LabelObservaciones", QStringLiteral("Observaciones:")), DBMemo);
    // The picture and its buttons stay hidden until the operator asks for them (or the
    // account has a picture).
    auto *fotoFila = new QHBoxLayout;
    btnfoto = nuevo<QPushButton>(adicionales, "btnfoto");
    btnfoto->setText(QStringLiteral("Foto..."));
    Img = nuevo<QLabel>(adicionales, "Img");
    // A fixed square with scaled contents stretches any picture to 72 by 72.
    Img->setFixedSize(72, 72);
    Img->setScaledContents(true);
    Img->setFrameShape(QFrame::StyledPanel);   // the picture's place shows while it is empty
    GroupFoto = nuevo<QWidget>(adicionales, "GroupFoto");
    auto *gf = new QVBoxLayout(GroupFoto);
    gf->setContentsMargins(0, 0, 0, 0);
    btnadd = nuevo<QPushButton>(GroupFoto, "btnadd");
    btnadd->setText(QStringLiteral("Añadir"));
    btnmod = nuevo<QPushButton>(GroupFoto, "btnmod");
    btnmod->setText(QStringLiteral("Cambiar"));
    btndel = nuevo<QPushButton>(GroupFoto, "btndel");
    btndel->setText(QStringLiteral("Borrar"));
    gf->addWidget(btnadd);
    gf->addWidget(btnmod);
    gf->addWidget(btndel);
    gf->addStretch(1);   // the three buttons together beside the picture, not spread down the page
    fotoFila->addWidget(btnfoto, 0, Qt::AlignTop);
    fotoFila->addWidget(Img, 0, Qt::AlignTop);
    fotoFila->addWidget(GroupFoto, 0, Qt::AlignTop);
    fotoFila->addStretch();
    fl2->addRow(rotulo(this, "LabelFoto", QStringLiteral("Foto:")), fotoFila);
    // Kept hidden until mostrarFoto runs, either from the Foto button or from a picture that
    // loads.
    Img->hide();
    GroupFoto->hide();
    return datos;
}

// The checkboxes are connected on clicked, which only a user click emits and setChecked does not.
// Code that ticks them must call the handlers itself, as prepararNueva and cargar do.
void TFrmModusr::conectar()
{
    connect(chk_time, &QCheckBox::clicked, this, &TFrmModusr::chkTimeClick);
    connect(chk_cash, &QCheckBox::clicked, this, &TFrmModusr::chkCashClick);
    connect(Chk_Impresiones, &QCheckBox::clicked, this, &TFrmModusr::chkImpresionesClick);
    connect(CheckBoxcamcon1, &QCheckBox::clicked, this, &TFrmModusr::camcon1Click);
    connect(Checkboxnocam1, &QCheckBox::clicked, this, &TFrmModusr::nocam1Click);
    // dateChanged also fires on setDate, so the age follows programmatic changes, but only when
    // the date actually differs.
    connect(Dateedad, &QDateEdit::dateChanged, this, &TFrmModusr::edadCambiada);
    connect(btntiempo, &QPushButton::clicked, this, [this] { creditoClick(Credito::Tiempo); });
    connect(btnmetalico, &QPushButton::clicked, this, [this] { creditoClick(Credito::Dinero); });
    connect(BtnCopias, &QPushButton::clicked, this, [this] { creditoClick(Credito::Copias); });
    connect(btnemail, &QPushButton::clicked, this, &TFrmModusr::btnemailClick);
    // Add and Change share this chooser. Cancelling returns an empty path and leaves the current
    // picture alone.
    const auto elegirFoto = [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), ProgramPaths::home(),
                                                       lang_.str(QStringLiteral("FiltroImagenes"), QStringLiteral("Imágenes"))
                                                           + QStringLiteral(" (*.jpg *.jpeg *.png *.bmp)"));
        if (!f.isEmpty())
            cargarFoto(f);
    };
    connect(btnadd, &QPushButton::clicked, this, elegirFoto);
    connect(btnmod, &QPushButton::clicked, this, elegirFoto);
    connect(btnfoto, &QPushButton::clicked, this, &TFrmModusr::mostrarFoto);
    // Deleting forgets the path and blanks the image, but leaves the picture frame and its buttons
    // on show.
    connect(btndel, &QPushButton::clicked, this, [this] {
        RutaFoto.clear();
        Img->clear();
    });
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModusr::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The callback receives this dialog, so VistaPreviaCarnet can read its fields.
    connect(Btnseason, &QPushButton::clicked, this, [this] { if (env_.vistaPrevia) env_.vistaPrevia(this); });
    connect(Btndesign, &QPushButton::clicked, this, [this] { if (env_.disenar) env_.disenar(this); });
}

// Clearing first avoids duplicate entries if a prepar* method runs again. The first tariff entry
// is the time-slot rate, so rate i of env_.tarifas sits at combo index i + 1. Example: with rates
// {"A", "B"}, "B" is at index 2.
void TFrmModusr::llenarListas()
{
    cmbTarifa->clear();
    cmbTarifa->addItem(tr2(QStringLiteral("franjas"), QStringLiteral("Por franjas horarias")));
    cmbTarifa->addItems(env_.tarifas);
    cmb_level->clear();
    // The level's combo index is the stored level: cargar selects ID_Level as an index, and
    // formulario returns the index.
    cmb_level->addItems({trMain(QStringLiteral("level_pre"), QStringLiteral("Predeterminado")),
                         trMain(QStringLiteral("level_des"), QStringLiteral("Desactivado")),
                         trMain(QStringLiteral("level_bajo"), QStringLiteral("Bajo")),
                         trMain(QStringLiteral("level_medio"), QStringLiteral("Medio")),
                         trMain(QStringLiteral("level_alto"), QStringLiteral("Alto"))});
}

void TFrmModusr::aplicarDerechos()
{
    // When there is no rights callback, every right counts as granted.
    auto d = [this](int n) { return !env_.derecho || env_.derecho(n, false); };
    // This method only disables widgets, never enables them. It therefore has to run after the
    // checkbox handlers, which would otherwise re-enable what it greyed.
    if (!d(4))
        for (QWidget *w : std::initializer_list<QWidget *>{chk_cash, chk_bloquear, chk_time, cmbTarifa, Label7})
            w->setEnabled(false);
    if (!d(7)) {
        Chk_Impresiones->setEnabled(false);
        chk_pausar_impresiones->setEnabled(false);
    }
    if (!d(9)) {
        cmb_level->setEnabled(false);
        Label12->setEnabled(false);
    }
}

void TFrmModusr::prepararNueva(const DefectoCuenta &d)
{
    // The mode is set first because noVender and cargarFoto consult it.
    modo_ = Modo::Nueva;
    setWindowTitle(trMain(QStringLiteral("new_usr"), QStringLiteral("Nueva cuenta")));
    llenarListas();
    EDITCUENTA->setEnabled(true);
    EDITCUENTA->setText(d.login);
    CheckBoxDesact1->setChecked(false);
    Checkboxnocam1->setChecked(d.nomodpass);
    CheckBoxcamcon1->setChecked(d.intropass);
    EditPass1->setText(d.password);
    Editpass2->setText(d.password);
    EditPass1->setEnabled(d.passwordEditable);
    Editpass2->setEnabled(d.passwordEditable);
    EditPass1->setEchoMode(d.passwordEnClaro ? QLineEdit::Normal : QLineEdit::Password);
    Editpass2->setEchoMode(d.passwordEnClaro ? QLineEdit::Normal : QLineEdit::Password);
    cmbTarifa->setCurrentIndex(d.tarifa);
    cmb_level->setCurrentIndex(d.nivel);
    chk_time->setChecked(d.chkTiempo);
    // The handlers run in the order time, copies, money. If both time and money defaults are
    // ticked, chkCashClick runs last and unticks time. The lines at the next step then keep only
    // the money credit.
    chkTimeClick();
    Chk_Impresiones->setChecked(d.chkCopias);
    chk_pausar_impresiones->setChecked(d.pausar);
    chkImpresionesClick();
    chk_pausar_impresiones->setChecked(d.pausar && d.chkCopias);
    chk_cash->setChecked(d.chkDinero);
    chkCashClick();
    // The default credits of the kinds left ticked (money unticks time): only those are sold.
    LineasTiempo = chk_time->isChecked() ? d.tiempo : Lineas();
    LineasMetalico = chk_cash->isChecked() ? d.dinero : Lineas();
    LineasCopias = Chk_Impresiones->isChecked() ? d.copias : Lineas();
    // An empty set of lines leaves the panel blank. Otherwise the panel shows the pending text
    // built from those lines.
    Edittiempo->setText(LineasTiempo.isEmpty() ? QString() : textoPendiente(Credito::Tiempo, LineasTiempo));
    Editcredito->setText(LineasMetalico.isEmpty() ? QString() : textoPendiente(Credito::Dinero, LineasMetalico));
    EditCopias->setText(LineasCopias.isEmpty() ? QString() : textoPendiente(Credito::Copias, LineasCopias));
    chk_bloquear->setChecked(d.bloquear);
    const QDate hoy = Clock::instance().now().date();
    Dateultima->setDate(hoy);
    Datealta->setDate(hoy);
    // Sets the birth date to the sentinel, so fechaNacimiento gives a null date and the age stays
    // blank until a date is chosen.
    Dateedad->setDate(SinFechaNacimiento);
    EditEdad->clear();
    aplicarDerechos();
}

// Loads an existing account, shared by the modify and record modes. The login is locked, and
// loginOriginal_ keeps the name the save will be keyed on. The panels show stored balances
// formatted per kind, not pending lines.
void TFrmModusr::cargar(const FichaCuenta &f)
{
    const DatosCuenta &d = f.d;
    llenarListas();
    EDITCUENTA->setText(d.Login);
    loginOriginal_ = d.Login;
    EDITCUENTA->setEnabled(false);
    CheckBoxcamcon1->setChecked(d.Intropass);
    CheckBoxDesact1->setChecked(d.Desactivada);
    Checkboxnocam1->setChecked(d.Nomodpass);
    Edittiempo->setText(FormatoHMS(d.BonoTiempo));
    Editcredito->setText(d.Credito.toCurrencyString());
    EditCopias->setText(QString::number(d.BonoCopias));
    chk_time->setChecked(d.BonoTiempo_act);
    chkTimeClick();
    chk_cash->setChecked(d.BonoCredito_act);
    chkCashClick();
    Chk_Impresiones->setChecked(d.BonoCopias_act);
    chkImpresionesClick();
    chk_pausar_impresiones->setChecked(d.PausarCopias);
    chk_bloquear->setChecked(d.Bloquear);
    // An account that must enter its password on first use shows both boxes empty and disabled.
    const bool sinPass = CheckBoxcamcon1->isChecked();
    EditPass1->setEnabled(!sinPass);
    Editpass2->setEnabled(!sinPass);
    EditPass1->setText(sinPass ? QString() : d.Pass);
    Editpass2->setText(sinPass ? QString() : d.Pass);
    // An account without a name is named by its login.
    const QString nombre = f.nombre.trimmed();
    setWindowTitle(tr2(QStringLiteral("cuenta"), QStringLiteral("Cuenta")).trimmed() + QLatin1Char(' ')
                   + (nombre.isEmpty() ? d.Login.trimmed() : nombre));
    // Finds the last matching rate. A rate not in the list selects index 0, the time-slot entry;
    // "B" in {"A", "B"} gives pos 1 and index 2.
    const int pos = env_.tarifas.lastIndexOf(d.Tarifa);
    cmbTarifa->setCurrentIndex(pos >= 0 ? pos + 1 : 0);
    cmb_level->setCurrentIndex(d.ID_Level);
    editnombre->setText(f.nombre);
    Editdir->setText(d.Dir);
    Editlocalidad->setText(d.Localidad);
    EditCP->setText(d.CP);
    EditProvincia->setText(d.Provincia);
    Edittelf->setText(d.Telf);
    EditDNI->setText(d.DNI);
    EditMail->setText(d.Email.trimmed());
    // The mode is already set, so a path that does not load is dropped from RutaFoto rather than
    // kept for the save.
    cargarFoto(d.Foto.trimmed());
    const QDate hoy = Clock::instance().now().date();
    // Any date at or before the sentinel loads as "no birth date".
    Dateedad->setDate(d.Fecha_nac.isValid() && d.Fecha_nac.date() > SinFechaNacimiento ? d.Fecha_nac.date() : SinFechaNacimiento);
    // Called directly because setDate emits nothing when the date does not change, which would
    // leave the age label stale.
    edadCambiada();
    Dateultima->setDate(d.Ultima.isValid() ? d.Ultima.date() : hoy);
    Datealta->setDate(d.Alta.isValid() ? d.Alta.date() : hoy);
    DBMemo->setPlainText(d.Observaciones);
}

void TFrmModusr::prepararModificar(const FichaCuenta &f, bool fechas)
{
    // The mode is set before cargar so cargarFoto uses this mode's rule. fechas decides whether
    // the creation and last-visit dates can be edited.
    modo_ = Modo::Modificar;
    cargar(f);
    Dateultima->setEnabled(fechas);
    Datealta->setEnabled(fechas);
    aplicarDerechos();
}

void TFrmModusr::prepararFicha(const FichaCuenta &f)
{
    modo_ = Modo::Ficha;
    cargar(f);
    // The record shows the stored password even where cargar left the boxes blank for a first-use
    // account.
    EditPass1->setText(f.d.Pass);
    Editpass2->setText(f.d.Pass);
    // A type other than "0" always shows index 0. For type "0", a rate that is not found gives -1,
    // which leaves the combo with no selection.
    if (f.d.Tipo != u"0")
        cmbTarifa->setCurrentIndex(0);
    else {
        const int pos = env_.tarifas.lastIndexOf(f.d.Tarifa);
        cmbTarifa->setCurrentIndex(pos >= 0 ? pos + 1 : -1);
    }
    DBMemo->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             EDITCUENTA, EditPass1, Editpass2, CheckBoxcamcon1, Checkboxnocam1, CheckBoxDesact1, editnombre, Editdir,
             Editlocalidad, EditCP, EditProvincia, Edittelf, EditDNI, EditMail, Dateedad, Datealta, Dateultima,
             chk_time, chk_cash, Edittiempo, Editcredito, cmbTarifa, Label7, cmb_level, Label12, chk_bloquear,
             Chk_Impresiones, chk_pausar_impresiones, EditCopias})
        w->setEnabled(false);
    // The login's captions grey with their boxes, as the tariff's and the level's do.
    for (const char *nombre : {"Label1", "Label2", "Label3"})
        if (QWidget *w = findChild<QWidget *>(QLatin1String(nombre)))
            w->setEnabled(false);
    // In this mode mostrarFoto still shows the picture but never shows its change buttons.
    for (QWidget *w : std::initializer_list<QWidget *>{btnemail, GroupFoto, Btndesign, btntiempo, btnmetalico, BtnCopias})
        w->hide();
}

// The ternaries pick the lines and panel of kind k. In other modes the panels hold stored
// balances, and unticking a kind leaves them untouched.
void TFrmModusr::noVender(Credito k)
{
    // A new account sells only the kinds left ticked: an unticked kind's pending lines go, so the
    // panels show exactly what the ticket will charge.
    if (modo_ != Modo::Nueva)
        return;
    (k == Credito::Tiempo ? LineasTiempo : k == Credito::Dinero ? LineasMetalico : LineasCopias).clear();
    (k == Credito::Tiempo ? Edittiempo : k == Credito::Dinero ? Editcredito : EditCopias)->clear();
}

void TFrmModusr::chkTimeClick()
{
    const bool on = chk_time->isChecked();
    Edittiempo->setEnabled(on);
    btntiempo->setVisible(on);
    if (on) {
        // setChecked does not emit clicked, so chkCashClick does not run here. Its side effects
        // are done by hand: the money lines are dropped, the money panel is greyed and its button
        // hidden. The tariff and lock-at-zero controls are greyed as well. Unticking time does not
        // re-enable them.
        chk_cash->setChecked(false);
        noVender(Credito::Dinero);
        Editcredito->setEnabled(false);
        btnmetalico->hide();
        cmbTarifa->setEnabled(false);
        chk_bloquear->setEnabled(false);
    } else {
        noVender(Credito::Tiempo);
    }
}

void TFrmModusr::chkCashClick()
{
    const bool on = chk_cash->isChecked();
    // The tariff, its caption and lock-at-zero follow the money checkbox alone, whether it is
    // ticked or unticked.
    for (QWidget *w : std::initializer_list<QWidget *>{Editcredito, cmbTarifa, chk_bloquear, Label7})
        w->setEnabled(on);
    btnmetalico->setVisible(on);
    if (on) {
        chk_time->setChecked(false);
        noVender(Credito::Tiempo);
        Edittiempo->setEnabled(false);
        btntiempo->hide();
    } else {
        noVender(Credito::Dinero);
    }
}

void TFrmModusr::chkImpresionesClick()
{
    const bool on = Chk_Impresiones->isChecked();
    EditCopias->setEnabled(on);
    chk_pausar_impresiones->setEnabled(on);
    BtnCopias->setVisible(on);
    // Unticking copies also unticks pausing print jobs, since that option is greyed from here on.
    if (!on) {
        chk_pausar_impresiones->setChecked(false);
        noVender(Credito::Copias);
    }
}

void TFrmModusr::camcon1Click()
{
    // Does nothing while the dialog is hidden.
    if (!isVisible())
        return;
    const bool on = CheckBoxcamcon1->isChecked();
    EditPass1->setEnabled(!on);
    Editpass2->setEnabled(!on);
    // The first-use and cannot-change options exclude each other. Ticking first-use also empties
    // both password boxes.
    if (on) {
        Checkboxnocam1->setChecked(false);
        EditPass1->clear();
        Editpass2->clear();
    }
}

void TFrmModusr::nocam1Click()
{
    if (!isVisible())
        return;
    // Re-enables the password boxes but does not bring back text that first-use cleared.
    if (Checkboxnocam1->isChecked()) {
        CheckBoxcamcon1->setChecked(false);
        EditPass1->setEnabled(true);
        Editpass2->setEnabled(true);
    }
}

// The sentinel date maps to a null QDate, which is what formulario stores.
QDate TFrmModusr::fechaNacimiento() const
{
    return Dateedad->date() > SinFechaNacimiento ? Dateedad->date() : QDate();
}

void TFrmModusr::edadCambiada()
{
    const auto a = edad(fechaNacimiento(), Clock::instance().now().date());
    // An empty age label reads as 0 through formulario's toInt.
    EditEdad->setText(a ? QString::number(*a) : QString());
}

void TFrmModusr::mostrarFoto()
{
    Img->show();
    if (modo_ != Modo::Ficha)
        GroupFoto->show();
    btnfoto->hide();
}

// Loads the picture and shows it when the path is non-empty and the file loads. Otherwise the
// image is blanked. In a new account RutaFoto keeps its previous value; in the other modes a
// non-empty bad path clears it.
void TFrmModusr::cargarFoto(const QString &ruta)
{
    QPixmap p;
    if (!ruta.isEmpty() && p.load(ruta)) {
        Img->setPixmap(p);
        RutaFoto = ruta;
        mostrarFoto();
    } else {
        Img->clear();
        if (modo_ != Modo::Nueva && !ruta.isEmpty())
            RutaFoto.clear();
    }
}

void TFrmModusr::btnemailClick()
{
    const QString mail = EditMail->text().trimmed();
    if (mail.isEmpty()) {
        MessageBox::info(this, trMain(QStringLiteral("MensajeMail"), QStringLiteral("No hay ninguna dirección de correo.")));
        return;
    }
    if (!env_.abrirUrl || !env_.abrirUrl(QStringLiteral("mailto:") + mail + QStringLiteral("?subject=")))
        MessageBox::error(this, QStringLiteral("Error enviando el mensaje.\r\nVerifique que existe un cliente de correo."));
}

void TFrmModusr::creditoClick(Credito k)
{
    // Time, money and copies check rights 6, 5 and 8. A refusal does nothing.
    const int derecho = k == Credito::Tiempo ? 6 : k == Credito::Dinero ? 5 : 8;
    if (env_.derecho && !env_.derecho(derecho, true))
        return;
    QLabel *panel = k == Credito::Tiempo ? Edittiempo : k == Credito::Dinero ? Editcredito : EditCopias;
    // For an existing account, the environment performs the recharge itself and returns the
    // panel's new text. An empty return leaves the panel as it was.
    if (modo_ != Modo::Nueva) {
        if (env_.recargaDirecta) {
            const QString t = env_.recargaDirecta(k);
            if (!t.isEmpty())
                panel->setText(t);
        }
        return;
    }
    Lineas &l = k == Credito::Tiempo ? LineasTiempo : k == Credito::Dinero ? LineasMetalico : LineasCopias;
    TFrmLineaPendiente w(k, env_.vales, l, env_.idioma, this);
    // In a new account, each accepted line is appended, so the pending credit accumulates until
    // the save.
    if (w.exec() == QDialog::Accepted && w.linea()) {
        l << *w.linea();
        panel->setText(textoPendiente(k, l));
    }
}

// Takes a snapshot of the widgets for validation and planning. tarifa is the combo index, where 0
// is the time-slot rate, and edad is the age label read as an integer.
FormCuenta TFrmModusr::formulario() const
{
    FormCuenta f;
    f.esNueva = modo_ == Modo::Nueva;
    f.modificando = modo_ == Modo::Modificar;
    f.login = EDITCUENTA->text();
    f.loginOriginal = loginOriginal_;
    f.pass1 = EditPass1->text();
    f.pass2 = Editpass2->text();
    f.intropass = CheckBoxcamcon1->isChecked();
    f.nomodpass = Checkboxnocam1->isChecked();
    f.desactivada = CheckBoxDesact1->isChecked();
    f.chkTiempo = chk_time->isChecked();
    f.chkDinero = chk_cash->isChecked();
    f.chkCopias = Chk_Impresiones->isChecked();
    f.pausar = chk_pausar_impresiones->isChecked();
    f.bloquear = chk_bloquear->isChecked();
    f.tarifa = cmbTarifa->currentIndex();
    f.tarifaTexto = cmbTarifa->currentText();
    f.nivel = cmb_level->currentIndex();
    f.nombre = editnombre->text();
    f.dir = Editdir->text();
    f.localidad = Editlocalidad->text();
    f.cp = EditCP->text();
    f.provincia = EditProvincia->text();
    f.telf = Edittelf->text();
    f.dni = EditDNI->text();
    f.email = EditMail->text();
    f.foto = RutaFoto;
    f.observaciones = DBMemo->toPlainText();
    f.fechaNac = fechaNacimiento();
    f.alta = Datealta->date();
    f.ultima = Dateultima->date();
    f.edad = EditEdad->text().toInt();
    // A kind counts as having a panel only when it is ticked and its panel shows text.
    f.panelTiempo = chk_time->isChecked() && !Edittiempo->text().isEmpty();
    f.panelDinero = chk_cash->isChecked() && !Editcredito->text().isEmpty();
    f.panelCopias = Chk_Impresiones->isChecked() && !EditCopias->text().isEmpty();
    f.tiempo = LineasTiempo;
    f.dinero = LineasMetalico;
    f.copias = LineasCopias;
    return f;
}

void TFrmModusr::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Events from the window system, such as restoring a minimised window, skip the reset. The
    // first page and the login focus apply only when the program shows the dialog.
    if (e->spontaneous())
        return;
    paginas->setCurrentIndex(0);
    if (modo_ != Modo::Ficha && EDITCUENTA->isEnabled())
        EDITCUENTA->setFocus();
}

// Always returns false, so BtnAceptarClick can return its result directly.
bool TFrmModusr::rechazo(ErrorCuenta e)
{
    const QString k = claveError(e);
    const bool info = e == ErrorCuenta::LoginVacio || e == ErrorCuenta::PasswordDistinto;
    // The error's key is both the lookup key and the fallback text. An out-of-range amount instead
    // gets Money's message built with the typed limit.
    const QString texto = e == ErrorCuenta::Importe
        ? Money::inputErrorText(Money::InputError::OutOfRange, Money::typedLimit(),
                                [this](const QString &c, const QString &d) { return tr2(c, d); })
        : tr2(k, k);
    MessageBox::show(this, texto, tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")),
                     info ? MessageBox::Icon::Information : MessageBox::Icon::Warning);
    paginas->setCurrentIndex(0);
    // Password errors focus the first password box, a missing rate focuses the rate, and every
    // other error focuses the login. All three fields are on page 0, which is selected just above.
    QWidget *foco = e == ErrorCuenta::PasswordDistinto || e == ErrorCuenta::PassCaracteres ? static_cast<QWidget *>(EditPass1)
                  : e == ErrorCuenta::NoTarifa         ? static_cast<QWidget *>(cmbTarifa)
                                                       : static_cast<QWidget *>(EDITCUENTA);
    if (isVisible())
        foco->setFocus();
    return false;
}

bool TFrmModusr::BtnAceptarClick()
{
    // A read-only record has nothing to save.
    if (modo_ == Modo::Ficha) {
        accept();
        return true;
    }
    const FormCuenta f = formulario();
    try {
        // Validation asks the service whether a login already exists and stops at the first error
        // it returns.
        const ErrorCuenta e = validarCuenta(f, [this](const QString &l) { return env_.servicio->existe(l); });
        if (e != ErrorCuenta::Ninguno)
            return rechazo(e);
        plan_ = planCuenta(f, env_.servicio->idTax());
        // plan_ and guardado_ stay in the members after accept.
        guardado_ = env_.servicio->guardarCuenta(plan_, modo_ == Modo::Nueva, loginOriginal_);
        // A failed save is reported as an account that already exists.
        if (!guardado_.ok)
            return rechazo(ErrorCuenta::CuentaExiste);
    } catch (const DbError &x) {
        // On a database error the dialog stays open with its fields intact.
        MessageBox::error(this, mensajeBD(x));
        return false;
    }
    accept();
    return true;
}

} // namespace orv
