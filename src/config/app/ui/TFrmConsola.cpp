/*
 * Runs the configuration program's main window. The constructor takes the language from
 * config.ini, loads the station status icons, builds one command link per entry of consolaLinks()
 * in two columns and translates them. The first show starts a single-shot timer whose iniciar runs
 * the login and ends the program when it is cancelled. After a login, the operators link is shown
 * or hidden, the database's language may switch the window's, and the options window is created.
 * Every link click goes through abrirEnlace: help opens freely, anything else first passes
 * TienePermiso, and links marked for it then raise the restart notice.
 */
#include "config/app/ui/TFrmConsola.h"
#include "config/app/ConfigLinks.h"
#include "config/app/ui/ConfigLogin.h"
#include "config/operators/ui/TFrmOperadores.h"
#include "config/options/ui/TFrmOpciones.h"
#include "platform/ProgramHelp.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "shared/options/AvisoReinicio.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/icons/IconLibrary.h"
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
// Picture of each link in the menu picture list.
constexpr int LinkPicture[12] = {0, 21, 15, 17, 14, 15, 6, 17, 6, 6, 21, 18};

// Spanish default description of each link, in the order of consolaLinks(); entry i is the
// fallback for link i in traducir.
const char *const LinkDescription[12] = {
    "Alarmas, idioma, teclado de los puestos e iconos de estado",
    "Valores iniciales de las cuentas de usuario nuevas",
    "Valores iniciales de los códigos de tiempo nuevos",
    "Tarifas fijas y variables y franjas horarias de cada día",
    "Bonos de tiempo que se venden en la consola",
    "Recargas de saldo en metálico",
    "Contador, impresora de tickets, cajón y textos de los tickets",
    "Tipos de impuesto y el impuesto general",
    "Impresoras vigiladas y el artículo que cobran",
    "Bonos de copias de impresión",
    "Operadores, sus derechos y los esquemas de derechos",
    "Abre la ayuda del programa de configuración",
};
} // namespace

TFrmConsola::TFrmConsola(ConfigLogin &login, QWidget *parent)
    : QWidget(parent), login_(login), lenguaje_(QStringLiteral("FrmConsola"))
{
    setObjectName(QStringLiteral("FrmConsola"));
    setWindowTitle(QStringLiteral("Orvenda 2008"));
    iconosCore_ = IconLibrary::load(QLatin1String(IconLibrary::StringGrid));
    // The one-based language number from config.ini [Language] Language, 1 when missing.
    lenguaje_.setLanguage(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
    ProgramLanguage::apply(lenguaje_);
    cargarIconosEstado();
    buildUi();
    // Runs after buildUi because it translates buttons that must already exist.
    traducir();
    // The login waits 200 ms after the window first shows, so the window is on screen behind the
    // login dialog.
    timerLoad_.setSingleShot(true);
    timerLoad_.setInterval(200);
    connect(&timerLoad_, &QTimer::timeout, this, &TFrmConsola::TimerLoadTimer);
}

TFrmConsola::~TFrmConsola() = default;

void TFrmConsola::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("LblTitulo"));
    title->setText(QStringLiteral("Parámetros de Orvenda 2008"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    root->addWidget(title);

    auto *grid = new QHBoxLayout;
    auto *col1 = new QVBoxLayout;
    auto *col2 = new QVBoxLayout;
    grid->addLayout(col1);
    grid->addLayout(col2);
    root->addLayout(grid);
    const QList<QPixmap> menu = IconLibrary::load(QLatin1String(IconLibrary::Menu));
    int i = 0;
    for (const ConsolaLink &l : consolaLinks()) {
        auto *b = new QCommandLinkButton(l.caption, QString::fromUtf8(LinkDescription[i]), this);
        b->setObjectName(l.name);
        // When no picture is found for the link, the button keeps no icon.
        const QPixmap pic = IconLists::at(menu, LinkPicture[i]);
        if (!pic.isNull())
            b->setIcon(QIcon(pic));
        b->setIconSize(QSize(32, 32));
        b->setMinimumWidth(330);
        const QString name = l.name;
        connect(b, &QCommandLinkButton::clicked, this, [this, name] { abrirEnlace(name); });
        // Stays hidden until iniciar shows it for an operator accepted by veEnlaceOperadores.
        if (l.target == ConsolaLink::Target::Operators)
            b->setVisible(false);   // only ADMIN sees it
        (i < 6 ? col1 : col2)->addWidget(b);
        links_ << b;
        ++i;
    }
    col1->addStretch();
    col2->addStretch();

    auto *bottom = new QHBoxLayout;
    icoWarning_ = new QLabel(this);
    icoWarning_->setObjectName(QStringLiteral("ico_warning"));
    icoWarning_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    icoWarning_->setVisible(false);
    lblAviso_ = new QLabel(QStringLiteral("Los cambios realizados sólo se aplicarán al reiniciar Orvenda 2008"), this);
    lblAviso_->setObjectName(QStringLiteral("lbl_aviso"));
    lblAviso_->setVisible(false);
    btnAceptar_ = new QPushButton(QStringLiteral("Aceptar"), this);
    btnAceptar_->setObjectName(QStringLiteral("JvXPButtonAceptar"));
    // Aceptar only closes the window.
    connect(btnAceptar_, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(icoWarning_);
    bottom->addWidget(lblAviso_, 1);
    bottom->addStretch();
    bottom->addWidget(btnAceptar_);
    root->addLayout(bottom);
}

void TFrmConsola::traducir()
{
    lenguaje_.apply(this);
    // The title has its own key, FrmConsola.Caption, in Captions.
    setWindowTitle(lenguaje_.text(QStringLiteral("Captions"), QStringLiteral("FrmConsola.Caption"), QStringLiteral("Orvenda 2008")));
    for (int i = 0; i < links_.size(); ++i)
        links_[i]->setDescription(lenguaje_.text(QStringLiteral("Captions"), links_[i]->objectName() + QStringLiteral(".Description"),
                                                 QString::fromUtf8(LinkDescription[i])));
}

void TFrmConsola::setLanguage(int oneBased)
{
    lenguaje_.setLanguage(oneBased);
    ProgramLanguage::apply(lenguaje_);
    traducir();
    // Descriptions that wrap onto more lines in the new language need more height than the
    // window, already shown, was given for the old one.
    if (QLayout *l = layout(); l && isVisible()) {
        l->activate();
        // With height-for-width items, such as wrapping text, the height is measured at the
        // current width.
        const int alto = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalMinimumSize().height();
        if (alto > height())
            resize(width(), alto);
    }
    // The options window, once it exists, follows the same language.
    if (opciones_)
        opciones_->setLanguage(oneBased);
}

// Null while no login has given a database.
Database *TFrmConsola::database() const { return login_.database().get(); }

void TFrmConsola::cargarIconosEstado()
{
    IniFile ini(ProgramPaths::configIni());
    // Keys Icon0 to Icon10 of [JvContenidoStringGrid], "0" when a key is missing.
    for (int n = 0; n < 11; ++n) {
        const QString text = ini.readString(QStringLiteral("JvContenidoStringGrid"), QStringLiteral("Icon%1").arg(n), QStringLiteral("0"));
        const StatusIconSpec icon = parseStatusIconSpec(text);
        QPixmap pic;
        if (icon.hasFile)
            pic = IconLibrary::extractSmallIcon(ProgramPaths::resolveIn(ProgramPaths::home(), icon.file), icon.index);
        // A missing or unreadable file falls back to the picture chosen by statusIconFallback(n)
        // from the core list.
        iconosEstado_[size_t(n)] = pic.isNull() ? IconLists::at(iconosCore_, statusIconFallback(n)) : pic;
        // Stored as "file,index", e.g. "a.ico" with index 2 gives "a.ico,2"; without a file it
        // starts with the comma.
        rutasIconos_[size_t(n)] = icon.file + QLatin1Char(',') + QString::number(icon.index);
    }
}

void TFrmConsola::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Later shows, after the login has run, do not start the timer again.
    if (!started_)
        timerLoad_.start();
}

void TFrmConsola::TimerLoadTimer()
{
    // iniciar may already have run, called directly.
    if (started_)
        return;
    if (!iniciar()) {
        // A cancelled login ends the event loop with exit code 0.
        emit loginCancelled();
        QCoreApplication::exit(0);
    }
}

bool TFrmConsola::iniciar()
{
    timerLoad_.stop();
    // Set before the modal login so that a show event during it cannot start the timer again; a
    // failed login is not retried.
    started_ = true;
    // A cancelled login and a login that yields no database both fail.
    if (!login_.exec() || !login_.database())
        return false;
    operador_ = login_.operatorName();
    // The button named JvLabel11, when present, is shown only if veEnlaceOperadores accepts the
    // operator.
    if (auto *ops = findChild<QCommandLinkButton *>(QStringLiteral("JvLabel11")))
        ops->setVisible(veEnlaceOperadores(operador_));
    try {
        // aplicarIdioma returns the language to use; the window switches only when it differs. A
        // database error is shown and the current language kept.
        const int lang = aplicarIdioma(*login_.database(), lenguaje_.language(), ProgramPaths::configIni());
        if (lang != lenguaje_.language())
            setLanguage(lang);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    }
    // The options window exists only after a login, so before it abrirEnlace opens no option link.
    opciones_ = std::make_unique<TFrmOpciones>(*this);
    emit loggedIn();
    return true;
}

bool TFrmConsola::TienePermiso(int number)
{
    Database *db = database();
    if (!db)
        return false;
    try {
        // The answer carries both the decision and, when showRefusal is set, the box to show.
        const PermisoConfig p = tienePermiso(*db, operador_, number, &lenguaje_);
        if (p.showRefusal)
            MessageBox::show(this, p.message, p.caption, MessageBox::Icon::Warning);
        return p.allowed;
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        // A database error counts as no right.
        return false;
    }
}

void TFrmConsola::abrirEnlace(const QString &name)
{
    const ConsolaLink *l = consolaLink(name);
    if (!l)
        return;
    // Help needs no right and does not raise the restart notice; a non-empty reason from
    // ProgramHelp::open is shown.
    if (l->target == ConsolaLink::Target::Help) {
        const QString why = ProgramHelp::open(QStringLiteral("inicio_configuracion.html"), lenguaje_);
        if (!why.isEmpty())
            MessageBox::info(this, why, lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    if (!TienePermiso(l->right))
        return;
    if (l->target == ConsolaLink::Target::Operators) {
        // The operators dialog is modal and lives only while it runs.
        TFrmOperadores frm(*database(), lenguaje_.language(), this);
        frm.exec();
        return;
    }
    if (!opciones_)
        return;
    // The restart notice appears only when abrir reports true for a link marked restartNotice.
    if (opciones_->abrir(*l, tituloEnlace(*l)) && l->restartNotice)
        MostrarAvisoReinicio();
}

QString TFrmConsola::tituloEnlace(const ConsolaLink &link) const
{
    // Key is the link's name plus ".Caption", with the link's own caption as the default.
    return lenguaje_.text(QStringLiteral("Captions"), link.name + QStringLiteral(".Caption"), link.caption);
}

void TFrmConsola::MostrarAvisoReinicio()
{
    // The console running now learns it too.
    AvisoReinicio(ProgramPaths::configIni()).marcar(Clock::instance().now());
    // The notice then stays on for as long as the window is open.
    lblAviso_->setVisible(true);
    icoWarning_->setVisible(true);
}

// isHidden gives the answer even before the window is shown.
bool TFrmConsola::avisoVisible() const { return !lblAviso_->isHidden(); }

} // namespace orv
