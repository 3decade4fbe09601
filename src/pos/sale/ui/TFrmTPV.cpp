/*
 * Implements the point-of-sale main window: sale tool bar and banner, the sale's lines, a stack of
 * panels, a keypad and a bottom tool bar. The constructor builds the UI and applies the language
 * from the config file. On first show, a 200 ms single-shot timer runs arrancar. It logs in,
 * fetches the database, may switch to the venue's language, and creates the ticket service, sale,
 * catalogue, browser, devices, payment row and change dialog; any failure closes the window and
 * emits startFinished(false). venta_'s state (open or closed, current panel) decides through
 * aplicarEstado which buttons are enabled. Most database work runs inside ejecutar, which turns
 * exceptions into error boxes.
 */
#include "pos/sale/ui/TFrmTPV.h"
#include "pos/sale/ui/BotoneraTPV.h"
#include "pos/sale/ui/PanelCodigo.h"
#include "pos/sale/ui/PanelTickets.h"
#include "pos/sale/ui/TecladoTPV.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "pos/browser/BrowserTickets.h"
#include "pos/printing/DispositivosTPV.h"
#include "shared/change/Cambio.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/change/ui/TTrayBtn.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/options/Options.h"
#include "shared/rights/Derechos.h"
#include "shared/tickets/TicketService.h"
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

// Appends a text-only tool button, at least 34 px tall, to the bar and returns it.
QToolButton *herramienta(QToolBar *bar, const QString &name, const QString &text)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(34);
    bar->addWidget(b);
    return b;
}

// The help button's glyph: a question mark in a blue disc.
QPixmap glifoAyuda()
{
    // 16 x 16 pixels; idiomaAplicado counts the glyph as 16 px wide when sizing the help button.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x2f, 0x6f, 0xc0));
    g.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont f = g.font();
    f.setPixelSize(12);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return p;
}

QString nombreLinea(const LineaTPV &l)
{
    // The same upper-cased name goes to the lines grid and to the customer display.
    return l.articulo.toUpper();
}

} // namespace

TFrmTPV::TFrmTPV(ConexionTPV conexion, QWidget *parent)
    : QMainWindow(parent), conexion_(std::move(conexion)), lenguaje_(QStringLiteral("FrmTPV")),
      printerIni_(ProgramPaths::resolve(QStringLiteral("database/printer.ini")))
{
    setObjectName(QStringLiteral("FrmTPV"));
    // Reads the language from the config file, defaulting to 1 when the key is missing.
    lenguaje_.setLanguage(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
    ProgramLanguage::apply(lenguaje_);
    setWindowTitle(QStringLiteral("TPV"));
    buildUi();
    lenguaje_.apply(this);
    idiomaAplicado();
    // The filter is application-wide and is removed in the destructor, so the application does not
    // keep calling into a destroyed window.
    qApp->installEventFilter(this);
    // Start-up is deferred: showEvent starts this timer, so login runs after the window is on
    // screen.
    TimerLoad = new QTimer(this);
    TimerLoad->setSingleShot(true);
    TimerLoad->setInterval(200);
    connect(TimerLoad, &QTimer::timeout, this, &TFrmTPV::arrancar);
    TimerHora = new QTimer(this);
    TimerHora->setInterval(1000);
    connect(TimerHora, &QTimer::timeout, this, [this] {
        const QDateTime now = Clock::instance().now();
        // Refreshed every second: the day written out in the window's locale, then the time.
        lbl_time->setText(locale().toString(now, QStringLiteral("dddd, dd MMMM ,yyyy")) + QStringLiteral("  ")
                          + now.toString(QStringLiteral("hh:mm:ss")));
    });
    TimerHora->start();
    // Before arrancar there is no sale, so every button is disabled except Salir.
    aplicarEstado();
}

TFrmTPV::~TFrmTPV()
{
    qApp->removeEventFilter(this);
}

QString TFrmTPV::str(const QString &key, const QString &def) const
{
    return lenguaje_.str(key, def);
}
void TFrmTPV::buildUi()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(6, 6, 6, 6);
    crearCabecera(central, root);

    // Middle: the lines, the panels, the keypad.
    auto *mid = new QHBoxLayout;
    mid->addWidget(crearLineas(central), 4);
    mid->addWidget(crearPaneles(central), 6);
    auto *keypad = new TecladoTPV(central);
    connect(keypad, &TecladoTPV::tecla, this, &TFrmTPV::teclado);
    mid->addWidget(keypad, 2);
    root->addLayout(mid, 1);

    crearPie(central, root);
    conectarBotones();
    // 1180 x 720 where the screen has room; on a counter's 1024 x 768 screen, what it has less the
    // window manager's frame.
    QSize tam(1180, 720);
    // Example: a 1024 x 768 available area gives 1014 x 728, and bounding 1180 x 720 by it gives
    // 1014 x 720.
    if (const QScreen *s = screen())
        tam = tam.boundedTo(s->availableGeometry().size() - QSize(10, 40));
    resize(tam);
}

// Top: the sale tool bar and the banner, then the ticket, the factor and the total.
void TFrmTPV::crearCabecera(QWidget *central, QVBoxLayout *root)
{
    auto *top = new QHBoxLayout;
    auto *ToolButtons = new QToolBar(central);
    ToolButtons->setObjectName(QStringLiteral("ToolButtons"));
    BtnF1 = herramienta(ToolButtons, QStringLiteral("BtnF1"), QStringLiteral("[F1] Abrir ticket"));
    BtnF2 = herramienta(ToolButtons, QStringLiteral("BtnF2"), QStringLiteral("[F2] Cerrar ticket"));
    BtnF3 = herramienta(ToolButtons, QStringLiteral("BtnF3"), QStringLiteral("[F3] Cancelar ticket"));
    BtnF4 = herramienta(ToolButtons, QStringLiteral("BtnF4"), QStringLiteral("[F4] Abrir cajón"));
    // Help: the bitmap button, its face lit while the pointer is over it and darker while pressed.
    TrayBtn1 = new TTrayBtn(ToolButtons);
    TrayBtn1->setObjectName(QStringLiteral("TrayBtn1"));
    TrayBtn1->setGlyph(glifoAyuda());
    TrayBtn1->setCaption(QStringLiteral("Ayuda"));
    TrayBtn1->setMargin(6);
    TrayBtn1->setStretch(true);
    const QPalette pal = palette();
    TrayBtn1->setColor(pal.color(QPalette::HighlightedText));
    // A one-pixel pixmap filled with the highlight colour serves as the hover face; it is then
    // refilled with that colour darker(130) for the pressed face.
    QPixmap cara(1, 1);
    cara.fill(pal.color(QPalette::Highlight));
    TrayBtn1->setMouseOverBitmap(cara);
    cara.fill(pal.color(QPalette::Highlight).darker(130));
    TrayBtn1->setMouseDownBitmap(cara);
    // The help button calls a callable member, not a Qt signal.
    TrayBtn1->onClick = [this] { ayuda(); };
    ToolButtons->addWidget(TrayBtn1);
    top->addWidget(ToolButtons);
    top->addStretch();
    LabelTop = new QLabel(central);
    LabelTop->setObjectName(QStringLiteral("LabelTop"));
    LabelTop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = LabelTop->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    LabelTop->setFont(big);
    top->addWidget(LabelTop);
    root->addLayout(top);

    auto *info = new QHBoxLayout;
    LabelTop2 = new QLabel(central);
    LabelTop2->setObjectName(QStringLiteral("LabelTop2"));
    Labelfactor = new QLabel(central);
    Labelfactor->setObjectName(QStringLiteral("Labelfactor"));
    LabelBottom = new QLabel(central);
    LabelBottom->setObjectName(QStringLiteral("LabelBottom"));
    LabelBottom->setFont(big);
    LabelBottom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    info->addWidget(LabelTop2, 2);
    info->addWidget(Labelfactor, 1);
    info->addWidget(LabelBottom, 2);
    root->addLayout(info);
}

// The sale's lines.
QWidget *TFrmTPV::crearLineas(QWidget *central)
{
    // Starts with no rows; pintarLineas sets the row count from the sale's lines.
    StringGrid = new QTableWidget(0, 3, central);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Artículo"), QStringLiteral("Cant."), QStringLiteral("Precio")});
    StringGrid->verticalHeader()->setVisible(false);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setFocusPolicy(Qt::NoFocus);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    StringGrid->setFont(mono);
    // The name takes what the quantity and the price leave, so the list never scrolls sideways.
    StringGrid->setColumnWidth(1, 70);
    StringGrid->setColumnWidth(2, 100);
    StringGrid->horizontalHeader()->setStretchLastSection(false);
    StringGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    StringGrid->setMinimumWidth(340);   // the name, the quantity and the price (a counter screen is 1024 px wide)
    return StringGrid;
}

// The panels shown one at a time beside the lines.
QWidget *TFrmTPV::crearPaneles(QWidget *central)
{
    // Panels are shown with setCurrentWidget, so mostrarPanel does not depend on the order in
    // which they are added.
    panels_ = new QStackedWidget(central);
    // The family and article buttons, as text or as pictures.
    botonera_ = new BotoneraTPV(panels_, [this](const std::function<void()> &f) { return ejecutar(f); },
                                [this](const QString &k, const QString &d) { return str(k, d); });
    connect(botonera_, &BotoneraTPV::articulo, this, &TFrmTPV::anadirArticulo);
    panels_->addWidget(botonera_->panel(false));
    panels_->addWidget(botonera_->panel(true));

    // A line by its code or barcode.
    codigo_ = new PanelCodigo(panels_);
    connect(codigo_->anadir, &QPushButton::clicked, this, &TFrmTPV::BtnlineaClick);
    connect(codigo_->buscar, &QPushButton::clicked, this, &TFrmTPV::BtnF9Click);
    panels_->addWidget(codigo_);

    // The stored tickets.
    panelTickets_ = new PanelTickets(panels_);
    // A new view or day reloads the list inside ejecutar, so a database error becomes a message
    // instead of an escaping exception.
    connect(panelTickets_, &PanelTickets::filtroCambiado, this, [this] { ejecutar([this] { filtrarTickets(); }); });
    connect(panelTickets_, &PanelTickets::ver, this, &TFrmTPV::BtnVerClick);
    panels_->addWidget(panelTickets_);
    return panels_;
}

// Bottom: the tool bar of panels, tickets and other windows, then the operator and the clock.
void TFrmTPV::crearPie(QWidget *central, QVBoxLayout *root)
{
    auto *ToolButtonsDown = new QToolBar(central);
    ToolButtonsDown->setObjectName(QStringLiteral("ToolButtonsDown"));
    Btn_buttons = herramienta(ToolButtonsDown, QStringLiteral("Btn_buttons"), QStringLiteral("Botones"));
    Btn_Imagenes = herramienta(ToolButtonsDown, QStringLiteral("Btn_Imagenes"), QStringLiteral("Imágenes"));
    Btn_Codebar = herramienta(ToolButtonsDown, QStringLiteral("Btn_Codebar"), QStringLiteral("Código"));
    BtnF6 = herramienta(ToolButtonsDown, QStringLiteral("BtnF6"), QStringLiteral("[F6] Tickets"));
    Btn_Ver = herramienta(ToolButtonsDown, QStringLiteral("Btn_Ver"), QStringLiteral("Ver ticket"));
    Btn_modificar = herramienta(ToolButtonsDown, QStringLiteral("Btn_modificar"), QStringLiteral("Modificar ticket"));
    Btn_Imprimir = herramienta(ToolButtonsDown, QStringLiteral("Btn_Imprimir"), QStringLiteral("Imprimir ticket"));
    Btn_Items = herramienta(ToolButtonsDown, QStringLiteral("Btn_Items"), QStringLiteral("Artículos"));
    Btn_opciones = herramienta(ToolButtonsDown, QStringLiteral("Btn_opciones"), QStringLiteral("Opciones"));
    Btn_operator = herramienta(ToolButtonsDown, QStringLiteral("Btn_operator"), QStringLiteral("Operador"));
    Btn_minimize = herramienta(ToolButtonsDown, QStringLiteral("Btn_minimize"), QStringLiteral("Minimizar"));
    Btn_salir = herramienta(ToolButtonsDown, QStringLiteral("Btn_salir"), QStringLiteral("Salir"));
    root->addWidget(ToolButtonsDown);

    auto *status = new QHBoxLayout;
    lbl_operador = new QLabel(central);
    lbl_operador->setObjectName(QStringLiteral("lbl_operador"));
    lbl_time = new QLabel(central);
    lbl_time->setObjectName(QStringLiteral("lbl_time"));
    status->addWidget(lbl_operador);
    status->addStretch();
    status->addWidget(lbl_time);
    root->addLayout(status);
}

// Must run after crearCabecera and crearPie, which create every button connected here; buildUi
// calls it last.
void TFrmTPV::conectarBotones()
{
    connect(BtnF1, &QToolButton::clicked, this, &TFrmTPV::BtnF1Click);
    connect(BtnF2, &QToolButton::clicked, this, &TFrmTPV::BtnF2Click);
    connect(BtnF3, &QToolButton::clicked, this, &TFrmTPV::BtnF3Click);
    connect(BtnF4, &QToolButton::clicked, this, &TFrmTPV::BtnF4Click);
    connect(BtnF6, &QToolButton::clicked, this, &TFrmTPV::BtnF6Click);
    connect(Btn_buttons, &QToolButton::clicked, this, [this] { mostrarPanel(PanelTPV::Botones); });
    connect(Btn_Imagenes, &QToolButton::clicked, this, [this] { mostrarPanel(PanelTPV::Imagenes); });
    connect(Btn_Codebar, &QToolButton::clicked, this, [this] { mostrarPanel(PanelTPV::Codigo); });
    connect(Btn_Ver, &QToolButton::clicked, this, &TFrmTPV::BtnVerClick);
    connect(Btn_modificar, &QToolButton::clicked, this, &TFrmTPV::BtnModificarClick);
    connect(Btn_Imprimir, &QToolButton::clicked, this, &TFrmTPV::BtnImprimirClick);
    connect(Btn_Items, &QToolButton::clicked, this, &TFrmTPV::abrirArticulos);
    connect(Btn_opciones, &QToolButton::clicked, this, &TFrmTPV::abrirOpciones);
    connect(Btn_operator, &QToolButton::clicked, this, &TFrmTPV::cambiarOperador);
    connect(Btn_minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(Btn_salir, &QToolButton::clicked, this, &TFrmTPV::salir);
}

void TFrmTPV::idiomaAplicado()
{
    // As wide as its glyph and caption in this language.
    TrayBtn1->setFixedSize(TrayBtn1->margin() * 2 + 16 + TrayBtn1->spacing()
                               + TrayBtn1->fontMetrics().horizontalAdvance(TrayBtn1->caption().trimmed()) + 2,
                           34);
    // Column titles are set again for each language; crearLineas only set the Spanish ones.
    StringGrid->setHorizontalHeaderLabels({str(QStringLiteral("ColArticulo"), QStringLiteral("Artículo")),
                                           str(QStringLiteral("ColCant"), QStringLiteral("Cant.")),
                                           str(QStringLiteral("ColPrecio"), QStringLiteral("Precio"))});
    panelTickets_->setTitulos({str(QStringLiteral("ColTicket"), QStringLiteral("TICKET")), str(QStringLiteral("ColFecha"), QStringLiteral("FECHA")),
                      str(QStringLiteral("ColHora"), QStringLiteral("HORA")), str(QStringLiteral("ColImporte"), QStringLiteral("IMPORTE"))});
}

void TFrmTPV::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // The sale, the devices and the change dialog exist only after arrancar, hence the checks
    // below.
    if (e->type() != QEvent::LocaleChange || !panelTickets_)   // not before the window is built
        return;
    // The program's language switched: what keeps a locale of its own follows the window's.
    const QLocale l = locale();
    panelTickets_->setLocaleTickets(l);
    if (venta_)
        venta_->setLocale(l);
    if (dispositivos_)
        dispositivos_->setLocale(l);
    if (cambio_)
        cambio_->setLocale(l);
    // An open sale's lines, factor and total are redrawn so their numbers use the new locale.
    if (venta_ && venta_->abierta()) {
        pintarLineas();
        mostrarFactor();
        LabelBottom->setText(venta_->totalTexto());
    }
}

void TFrmTPV::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // The timer starts only until start-up has run once; a window shown again later does not start
    // it again.
    if (!arrancado_ && !TimerLoad->isActive())
        TimerLoad->start();
}

// Returns true only when f completes. DbError is caught first so it gets the database message; any
// other std::exception gets the generic one. In both cases the result is false.
bool TFrmTPV::ejecutar(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const DbError &err) {
        MessageBox::error(this, mensajeBD(err), str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    } catch (const std::exception &err) {
        MessageBox::error(this, mensajeError(err), str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    }
    return false;
}

void TFrmTPV::arrancar()
{
    if (arrancado_)
        return;
    arrancado_ = true;
    // A missing login callback counts as a failed login.
    if (!conexion_.login || !conexion_.login(false)) {
        close();
        emit startFinished(false);
        return;
    }
    // A missing database callback or a null database ends start-up the same way as a failed login.
    db_ = conexion_.database ? conexion_.database() : nullptr;
    if (!db_) {
        close();
        emit startFinished(false);
        return;
    }
    emit loggedIn();
    // The venue's language first: the sale and the devices keep the locale they are made with.
    ejecutar([this] {
        // Options hold the language zero-based while lenguaje_ is one-based: stored 0 becomes
        // language 1.
        const int idioma = loadOptions(*db_).idioma + 1;
        if (idioma != lenguaje_.language()) {
            lenguaje_.setLanguage(idioma);
            ProgramLanguage::apply(lenguaje_);
            lenguaje_.apply(this);
            idiomaAplicado();
            if (conexion_.idioma)
                conexion_.idioma(idioma);
            IniFile ini(ProgramPaths::configIni());
            // The switched language is written back to the config file, so the next start begins
            // in it.
            ini.writeInt(QStringLiteral("Language"), QStringLiteral("Language"), idioma);
        }
    });
    // Order matters: venta_ takes *tickets_, so the ticket service must exist first. If any step
    // throws, ok is false and the window closes.
    const bool ok = ejecutar([this] {
        tickets_ = std::make_unique<TicketService>(*db_, conexion_.operador());
        venta_ = std::make_unique<VentaTPV>(*tickets_, locale());
        catalogo_ = std::make_unique<Catalogo>(*db_);
        browser_ = std::make_unique<BrowserTickets>(*db_);
        // The devices get a getter that returns the raw pointer, not ownership of the database.
        Database *raw = db_.get();
        dispositivos_ = std::make_unique<DispositivosTPV>([raw] { return raw; }, printerIni_,
                                                          [this](const QString &k) { return lenguaje_.str(k); }, locale());
        // Each till keeps its own payment: a receipt prints what was handed over at this till,
        // never what another till typed into a shared row.
        fila_ = std::make_unique<FilaCambioMemoria>();
    });
    // Without this permission for the point of sale, the window closes, as it does on a failed
    // start-up.
    if (!ok || !TienePermiso(10)) {
        close();
        emit startFinished(false);
        return;
    }
    lbl_operador->setText(str(QStringLiteral("operador"), QStringLiteral("Operador: ")) + conexion_.operador());
    // Clears the payment row's amount handed over and change before any sale.
    ejecutar([this] { fila_->guardar(Money(), Money()); });
    TFrmcambio::Acciones acciones;
    acciones.imprimir = [this](const CambioModelo &m) { imprimir(m.idTicket(), true); };
    acciones.abrirCajon = [this] { BtnF4Click(); };
    // The change dialog can print the ticket together with its payment and open the drawer through
    // this window.
    cambio_ = new TFrmcambio(*fila_, false, acciones, lenguaje_.language(), this);
    cambio_->setLocale(locale());
    ejecutar([this] { refrescarBotones(); });
    banner(false);
    LabelTop2->clear();
    Labelfactor->clear();
    LabelBottom->clear();
    StringGrid->setRowCount(0);
    // Start-up always shows the text buttons panel.
    mostrarPanel(PanelTPV::Botones);
    aplicarEstado();
    emit startFinished(true);
}

bool TFrmTPV::TienePermiso(int derecho)
{
    if (!db_)
        return false;
    bool allowed = false;
    // If the check throws, ejecutar reports it and allowed stays false, so the permission is
    // refused.
    ejecutar([&] {
        Derechos d(*db_, conexion_.operador, &lenguaje_);
        d.setParentWindow(this);
        allowed = d.comprobar(RightsCheck::PuntoDeVenta, derecho, true);
    });
    return allowed;
}

void TFrmTPV::banner(bool abierto)
{
    if (abierto)
        LabelTop->setText(str(QStringLiteral("Abierto"), QStringLiteral("TICKET ABIERTO")) + u'\n'
                          + str(QStringLiteral("Fin"), QStringLiteral("[F2] para finalizar")));
    else
        LabelTop->setText(str(QStringLiteral("cerrado"), QStringLiteral("TICKET CERRADO")) + u'\n'
                          + str(QStringLiteral("nueva"), QStringLiteral("[F1] para nueva venta")));
}

void TFrmTPV::aplicarEstado()
{
    // listo means start-up has created the sale; browser means the tickets panel is showing.
    const bool abierta = venta_ && venta_->abierta();
    const bool listo = venta_ != nullptr;
    const bool browser = venta_ && venta_->panel() == PanelTPV::Buscar;
    BtnF1->setEnabled(listo && !abierta);
    BtnF2->setEnabled(abierta);
    BtnF3->setEnabled(abierta);
    BtnF4->setEnabled(listo);
    // F6 is offered only when ready, with no open sale and not already browsing; Ver, Modificar
    // and Imprimir are offered only while browsing.
    BtnF6->setEnabled(listo && !abierta && !browser);
    Btn_Ver->setEnabled(listo && !abierta && browser);
    Btn_modificar->setEnabled(listo && !abierta && browser);
    Btn_Imprimir->setEnabled(listo && !abierta && browser);
    Btn_salir->setEnabled(!abierta);
    codigo_->setAbierta(abierta);
    for (QToolButton *b : {Btn_Items, Btn_opciones, Btn_operator, Btn_buttons, Btn_Imagenes, Btn_Codebar})
        b->setEnabled(listo);
}

void TFrmTPV::mostrarPanel(PanelTPV p)
{
    if (!venta_)
        return;
    const bool abierta = venta_->abierta();
    // The ticket list cannot replace an open sale; the request is ignored.
    if (p == PanelTPV::Buscar && abierta)
        return;
    venta_->setPanel(p);
    // Leaving the list releases it; PanelTickets reads it again when it is shown.
    if (p != PanelTPV::Buscar)
        panelTickets_->cerrar();   // the list is read again when shown
    switch (p) {
    case PanelTPV::Botones: panels_->setCurrentWidget(botonera_->panel(false)); break;
    case PanelTPV::Imagenes: panels_->setCurrentWidget(botonera_->panel(true)); break;
    case PanelTPV::Codigo:
        panels_->setCurrentWidget(codigo_);
        // Focus goes to the code field only while it is enabled.
        if (codigo_->codigo->isEnabled())
            codigo_->codigo->setFocus();
        break;
    case PanelTPV::Buscar: panels_->setCurrentWidget(panelTickets_); break;
    }
    aplicarEstado();
}

void TFrmTPV::pintarLineas()
{
    const QList<LineaTPV> &ls = venta_->lineas();
    // Every item is replaced on each call, so this can run after any change to the lines.
    StringGrid->setRowCount(int(ls.size()));
    for (int i = 0; i < ls.size(); ++i) {
        const LineaTPV &l = ls.at(i);
        auto set = [&](int c, const QString &t, Qt::Alignment a) {
            auto *it = new QTableWidgetItem(t);
            it->setTextAlignment(a | Qt::AlignVCenter);
            StringGrid->setItem(i, c, it);
        };
        set(0, nombreLinea(l), Qt::AlignLeft);
        // The quantity as stored, every digit and no padding: 0,125 and 1.
        set(1, locale().toString(l.cant, 'f', QLocale::FloatingPointShortest), Qt::AlignRight);
        set(2, l.precio.toCurrencyString(locale()), Qt::AlignRight);
    }
    // The last line is selected, so the most recent row is highlighted.
    if (!ls.isEmpty())
        StringGrid->selectRow(int(ls.size()) - 1);
}

void TFrmTPV::mostrarFactor()
{
    Labelfactor->setText(venta_->factorTexto());
}

void TFrmTPV::BtnF1Click()
{
    if (!venta_ || venta_->abierta())
        return;
    venta_->abrir();
    pintarLineas();
    banner(true);
    LabelTop2->clear();
    // The factor starts at one, shown as for example "1,00 X" in a locale with a decimal comma.
    Labelfactor->setText(locale().toString(1.0, 'f', 2) + QStringLiteral(" X"));
    LabelBottom->clear();
    // Reopens the panel the sale remembers; mostrarPanel also refreshes the buttons.
    mostrarPanel(venta_->panel());
    aplicarEstado();
    if (venta_->panel() == PanelTPV::Codigo)
        codigo_->codigo->setFocus();
}

void TFrmTPV::BtnF3Click()
{
    if (!venta_ || !venta_->abierta())
        return;
    // Cancelling clears the banner, labels, code entry and lines back to the closed state.
    venta_->cancelar();
    banner(false);
    LabelTop2->clear();
    Labelfactor->clear();
    LabelBottom->clear();
    codigo_->limpiar();
    pintarLineas();
    aplicarEstado();
}

void TFrmTPV::BtnF2Click()
{
    if (!venta_ || !venta_->abierta())
        return;
    VentaTPV::Cierre c;
    // A refused write leaves the sale open as it was: nothing of it was stored, and the operator
    // is told so in his language.
    try {
        // If cerrar throws, the handler returns before any label or button changes.
        c = venta_->cerrar();
    } catch (const DbError &e) {
        const QString texto = mensajeBD(e, AccionBD::Venta);
        MessageBox::error(this, texto, str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        return;
    } catch (const std::exception &err) {
        MessageBox::error(this, mensajeError(err, AccionBD::Venta), str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        return;
    }
    banner(false);
    Labelfactor->clear();
    LabelBottom->clear();
    LabelTop2->clear();
    codigo_->limpiar();
    aplicarEstado();
    // Nada means there was nothing to charge: the window is reset and no change dialog opens.
    if (c.tipo == VentaTPV::Cierre::Tipo::Nada)
        return;
    if (c.tipo == VentaTPV::Cierre::Tipo::Venta) {
        ejecutar([&] {
            // For a new sale, the stored ticket is read back to show its number, date, time and
            // total. If the read fails or finds nothing, the labels stay blank, but the charge
            // below still runs.
            if (const auto t = tickets_->LeerTicket(c.idTick)) {
                LabelTop2->setText(QStringLiteral("Ticket : ") + t->numero + QStringLiteral("   ")
                                   + locale().toString(t->fecha.date(), QLocale::ShortFormat) + QStringLiteral("    ")
                                   + longTimeWithoutZone(t->fecha.time(), locale()));
                Labelfactor->setText(locale().toString(1.0, 'f', 2) + QStringLiteral(" X"));
                LabelBottom->setText(QStringLiteral("Total ticket : ") + t->importe.toCurrencyString(locale()));
            }
        });
    } else {
        // For any other close, the ticket's amount comes from the close result itself.
        LabelBottom->setText(QStringLiteral("Total ticket : ") + c.importeTicket.toCurrencyString(locale()));
    }
    cobrar(c);
}

void TFrmTPV::cobrar(const VentaTPV::Cierre &c)
{
    // The payment row is cleared before each charge, so the dialog starts from zero.
    ejecutar([&] { fila_->guardar(Money(), Money()); });
    cambio_->preparar(c.total, c.idTick);
    if (c.tipo == VentaTPV::Cierre::Tipo::Modificacion) {
        // Lines added to a ticket paid before: only what they add is asked (or given back).
        cobroParcial_ = c.total;
        cambio_->nombrarAhora();
    } else {
        cambio_->mostrar({QStringLiteral("Total Ticket:"), QString(), c.total.toCurrencyString(locale())});
    }
    // Modal: the code below runs only after the dialog is closed.
    cambio_->exec();
    cobroParcial_.reset();
}

void TFrmTPV::imprimir(int idTick, bool enCobro)
{
    // Payment details are attached only when printing from the change dialog; other prints send no
    // payment.
    std::optional<recibotpv::Pago> pago;
    if (enCobro) {
        pago.emplace();
        // If reading the payment row throws, the receipt is printed with the payment fields left
        // at their defaults.
        try {
            pago->entregado = fila_->entregado();
            pago->cambio = fila_->cambio();
        } catch (const std::exception &) {
        }
        pago->ahora = cobroParcial_;
    }
    const DispositivosTPV::Resultado r = dispositivos_->imprimirTicket(idTick, pago);
    if (r.tipo == DispositivosTPV::Resultado::Tipo::SinImpresora)
        MessageBox::warning(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this,
                            str(QStringLiteral("conf_imp"), QStringLiteral("No hay ninguna impresora de tickets configurada: elíjala en Opciones, página Impresora.")),
                            str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    else if (!r.ok())
        throw std::runtime_error(r.error.toStdString());
}

void TFrmTPV::BtnF4Click()
{
    // Before start-up there are no devices, so the drawer key does nothing.
    if (!dispositivos_)
        return;
    ejecutar([this] {
        const DispositivosTPV::Resultado r = dispositivos_->abrirCajon();
        if (r.tipo == DispositivosTPV::Resultado::Tipo::SinImpresora)
            MessageBox::warning(this, str(QStringLiteral("conf_imp"), QStringLiteral("No hay ninguna impresora de tickets configurada: elíjala en Opciones, página Impresora.")),
                                str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        else if (!r.ok())
            throw std::runtime_error(r.error.toStdString());
    });
}

void TFrmTPV::enviarVisor(const LineaTPV &l)
{
    // Throws on failure; both shown callers run it inside ejecutar, so the error becomes a message
    // and the line stays in the sale.
    const DispositivosTPV::Resultado r = dispositivos_->enviarVisor(nombreLinea(l), l.precio.toCurrencyString(locale()));
    if (!r.ok())
        throw std::runtime_error(r.error.toStdString());
}

void TFrmTPV::Edit1Enter()
{
    if (!venta_ || !venta_->abierta())
        return;
    ejecutar([this] {
        // Looks up the typed text as a code or as a barcode. Quantity is reset to 1 either way;
        // focus moves to it only when an article is found.
        const auto a = catalogo_->porCodigoOBarras(codigo_->codigo->text());
        codigo_->cantidad->setText(locale().toString(1.0, 'f', 2));
        if (a) {
            const VentaTPV::EntradaCodigo c = venta_->camposDeArticulo(*a, 1);
            codigo_->descripcion->setText(c.articulo);
            codigo_->precio->setText(c.precio);
            codigo_->cantidad->setFocus();
            codigo_->cantidad->selectAll();
        } else {
            codigo_->descripcion->clear();
            // Not found: the description is cleared and the price shows zero with two decimals, so
            // a free-form line can be typed in.
            codigo_->precio->setText(Money().toString(2, locale()));
        }
    });
}

void TFrmTPV::BtnlineaClick()
{
    if (!venta_ || !venta_->abierta())
        return;
    const QString atencion = str(QStringLiteral("Atencion"), QStringLiteral("Atencion"));
    ejecutar([&] {
        const VentaTPV::EntradaCodigo e = codigo_->entrada();
        // The article is looked up again when the line is added, rather than reusing what
        // Edit1Enter found.
        const VentaTPV::ResultadoCodigo r = venta_->anadirDeCodigo(e, catalogo_->porCodigoOBarras(codigo_->codigo->text()));
        // An out-of-range amount gets the message with the typed limit; any other error gets the
        // given key's text.
        auto importe = [&](const char *clave, const char *texto) {
            return r.errorImporte == Money::InputError::OutOfRange
                ? Money::inputErrorText(r.errorImporte, Money::typedLimit(),
                                        [this](const QString &k, const QString &d) { return str(k, d); }, locale())
                : str(QString::fromLatin1(clave), QString::fromUtf8(texto));
        };
        switch (r.rechazo) {
        case VentaTPV::Rechazo::Ninguno:
            break;
        case VentaTPV::Rechazo::SinDescripcion:
            MessageBox::info(this, str(QStringLiteral("NoDescripcion"), QStringLiteral("Introduzca la descripción del artículo.")), atencion);
            codigo_->descripcion->setFocus();
            return;
        case VentaTPV::Rechazo::Cantidad:
            MessageBox::info(this, str(QStringLiteral("CantidadNoValida"), QStringLiteral("La cantidad no es válida.")), atencion);
            codigo_->cantidad->setFocus();
            return;
        case VentaTPV::Rechazo::Precio:
            MessageBox::info(this, importe("PrecioNoValido", "El precio no es válido."), atencion);
            codigo_->precio->setFocus();
            return;
        case VentaTPV::Rechazo::Importe:
            MessageBox::info(this, importe("ImporteNoValido", "El importe no es válido."), atencion);
            return;
        case VentaTPV::Rechazo::Cerrada:
            // A closed sale is rejected silently, since the check above makes it unexpected here.
            return;
        }
        pintarLineas();
        LabelBottom->setText(venta_->totalTexto());
        mostrarFactor();
        codigo_->limpiar();
        codigo_->codigo->setFocus();
        // The display is updated last, so a display error is reported after the line is already
        // stored and shown.
        enviarVisor(r.linea);
    });
}

void TFrmTPV::teclado(VentaTPV::Tecla t, int digito)
{
    if (!venta_)
        return;
    const VentaTPV::Efecto e = venta_->tecla(t, digito);
    // These keys change the factor, so it is redrawn while a sale is open.
    if (t == VentaTPV::Tecla::C || t == VentaTPV::Tecla::Por || t == VentaTPV::Tecla::Menos) {
        if (venta_->abierta())
            mostrarFactor();
    }
    if (e.suprimida) {
        pintarLineas();
        LabelBottom->setText(venta_->totalTexto());
    }
    const bool imagenes = venta_->panel() == PanelTPV::Imagenes;
    // Only families 1 to 8 and articles 1 to 28 are passed to the button panel; other values are
    // ignored.
    if (e.familia > 0 && e.familia <= 8)
        botonera_->pulsarFamilia(e.familia, imagenes);
    if (e.articulo > 0 && e.articulo <= 28)
        botonera_->pulsarArticulo(e.articulo, imagenes);
}

void TFrmTPV::refrescarBotones()
{
    if (catalogo_)
        botonera_->refrescar(*catalogo_);
}

void TFrmTPV::anadirArticulo(const ArticuloTPV &a)
{
    if (!venta_ || !venta_->abierta())
        return;
    const VentaTPV::Rechazo r = venta_->anadirArticulo(a);
    if (r != VentaTPV::Rechazo::Ninguno) {
        // Only amount and quantity rejections show a message; any other rejection is dropped
        // silently.
        if (r == VentaTPV::Rechazo::Importe || r == VentaTPV::Rechazo::Cantidad)
            MessageBox::info(this, str(QStringLiteral("ImporteNoValido"), QStringLiteral("El importe no es válido.")),
                             str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        return;
    }
    pintarLineas();
    LabelBottom->setText(venta_->totalTexto());
    mostrarFactor();
    // Sends the sale's last line, with its name and price, to the customer display.
    ejecutar([&] { enviarVisor(venta_->lineas().constLast()); });
}
void TFrmTPV::salir()
{
    // Exit is refused while a sale is open; closeEvent refuses window-manager closes for the same
    // reason.
    if (venta_ && venta_->abierta())
        return;
    close();
}

void TFrmTPV::closeEvent(QCloseEvent *e)
{
    if (venta_ && venta_->abierta()) {
        e->ignore();
        return;
    }
    // The payment row is cleared on close. A failure is reported, but the close is still accepted.
    ejecutar([this] {
        if (fila_)
            fila_->guardar(Money(), Money());
    });
    e->accept();
}

} // namespace orv
