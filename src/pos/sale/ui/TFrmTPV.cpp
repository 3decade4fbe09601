#include "pos/sale/ui/TFrmTPV.h"
#include "platform/TextoSinControles.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "pos/articles/ArticulosStore.h"
#include "pos/articles/Imagenes.h"
#include "pos/articles/ui/TFrmItems.h"
#include "pos/browser/BrowserTickets.h"
#include "pos/labels/ui/TFrmBarCode.h"
#include "pos/settings/ui/TFrmconftpv.h"
#include "pos/printing/DispositivosTPV.h"
#include "shared/change/Cambio.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/options/Options.h"
#include "shared/rights/Derechos.h"
#include "shared/tickets/TicketService.h"

namespace orv {

namespace {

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

QPushButton *boton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString nombreLinea(const LineaTPV &l)
{
    return l.articulo.toUpper();
}

// The picture panel's paging arrows: the venue's own picture in icon/ when it ships one,
// otherwise drawn here.
QIcon flecha(bool arriba)
{
    const QString propia = ProgramPaths::resolve(arriba ? QStringLiteral("icon/arrowup.bmp") : QStringLiteral("icon/arrowdown.bmp"));
    const QPixmap leida(propia);
    if (!leida.isNull())
        return QIcon(leida);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x3d, 0x7a), 1.5));
    p.setBrush(QColor(0x3d, 0x6a, 0xb3));
    const QPolygonF punta = arriba ? QPolygonF({QPointF(16, 4), QPointF(29, 18), QPointF(3, 18)})
                                   : QPolygonF({QPointF(16, 28), QPointF(29, 14), QPointF(3, 14)});
    p.drawPolygon(punta);
    p.drawRect(arriba ? QRectF(11, 18, 10, 10) : QRectF(11, 4, 10, 10));
    return QIcon(pm);
}

} // namespace

TFrmTPV::TFrmTPV(ConexionTPV conexion, QWidget *parent)
    : QMainWindow(parent), conexion_(std::move(conexion)), lenguaje_(QStringLiteral("FrmTPV")),
      printerIni_(ProgramPaths::resolve(QStringLiteral("database/printer.ini")))
{
    setObjectName(QStringLiteral("FrmTPV"));
    lenguaje_.setLanguage(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
    ProgramLanguage::apply(lenguaje_);
    setWindowTitle(QStringLiteral("TPV"));
    buildUi();
    lenguaje_.apply(this);
    idiomaAplicado();
    qApp->installEventFilter(this);
    TimerLoad = new QTimer(this);
    TimerLoad->setSingleShot(true);
    TimerLoad->setInterval(200);
    connect(TimerLoad, &QTimer::timeout, this, &TFrmTPV::arrancar);
    TimerHora = new QTimer(this);
    TimerHora->setInterval(1000);
    connect(TimerHora, &QTimer::timeout, this, [this] {
        const QDateTime now = Clock::instance().now();
        lbl_time->setText(locale().toString(now, QStringLiteral("dddd, dd MMMM ,yyyy")) + QStringLiteral("  ")
                          + now.toString(QStringLiteral("hh:mm:ss")));
    });
    TimerHora->start();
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

    // Top: the sale tool bar and the banner.
    auto *top = new QHBoxLayout;
    auto *ToolButtons = new QToolBar(central);
    ToolButtons->setObjectName(QStringLiteral("ToolButtons"));
    BtnF1 = herramienta(ToolButtons, QStringLiteral("BtnF1"), QStringLiteral("[F1] Abrir ticket"));
    BtnF2 = herramienta(ToolButtons, QStringLiteral("BtnF2"), QStringLiteral("[F2] Cerrar ticket"));
    BtnF3 = herramienta(ToolButtons, QStringLiteral("BtnF3"), QStringLiteral("[F3] Cancelar ticket"));
    BtnF4 = herramienta(ToolButtons, QStringLiteral("BtnF4"), QStringLiteral("[F4] Abrir cajón"));
    TrayBtn1 = herramienta(ToolButtons, QStringLiteral("TrayBtn1"), QStringLiteral("Ayuda"));
    TrayBtn1->setFocusPolicy(Qt::NoFocus);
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

    // Middle: the lines, the panels, the keypad.
    auto *mid = new QHBoxLayout;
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
    StringGrid->setColumnWidth(0, 200);
    StringGrid->setColumnWidth(1, 70);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    StringGrid->setMinimumWidth(380);
    mid->addWidget(StringGrid, 4);

    panels_ = new QStackedWidget(central);
    // Panel_btn and Panel_img: families on the left, articles beside them.
    for (int pictures = 0; pictures < 2; ++pictures) {
        auto *panel = new QWidget(panels_);
        panel->setObjectName(pictures ? QStringLiteral("Panel_img") : QStringLiteral("Panel_btn"));
        auto *h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        auto *fam = new QVBoxLayout;
        auto *arts = new QGridLayout;
        QWidget *up = nullptr, *down = nullptr, *aup = nullptr, *adown = nullptr;
        const QString pre = pictures ? QStringLiteral("I") : QString();
        auto make = [&](const QString &name, const QString &text) -> QAbstractButton * {
            if (pictures) {
                auto *t = new QToolButton(panel);
                t->setObjectName(name);
                t->setText(text);
                t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                t->setIconSize(QSize(40, 40));
                t->setFocusPolicy(Qt::NoFocus);
                t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                return t;
            }
            auto *b = boton(panel, name, text);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            return b;
        };
        auto *fu = make(pictures ? QStringLiteral("IF_UP") : QStringLiteral("BtnFUp"), QStringLiteral("Inicio"));
        fam->addWidget(fu);
        up = fu;
        for (int i = 1; i <= 8; ++i) {
            auto *b = make(pre + QStringLiteral("F%1").arg(i), QString());
            b->setProperty("slot", i);
            fam->addWidget(b);
            if (pictures)
                imgFamilias_ << static_cast<QToolButton *>(b);
            else
                btnFamilias_ << static_cast<QPushButton *>(b);
            connect(b, &QAbstractButton::clicked, this, [this, i] {
                if (!ejecutar([&] {
                        if (i == 1)
                            mostrarArticulos(0);
                        else if (i - 2 < pagFamilias_.visibles().size())
                            mostrarArticulos(familias_.at(pagFamilias_.visibles().at(i - 2) - 1).id);
                    }))
                    return;
            });
        }
        auto *fd = make(pictures ? QStringLiteral("IF_DOWN") : QStringLiteral("BtnFDown"), QStringLiteral("Fin"));
        fam->addWidget(fd);
        down = fd;
        auto *au = make(pictures ? QStringLiteral("IA_UP") : QStringLiteral("BtnAup"), QStringLiteral("Up"));
        auto *ad = make(pictures ? QStringLiteral("IA_DOWN") : QStringLiteral("BtnADown"), QStringLiteral("Down"));
        aup = au;
        adown = ad;
        for (int i = 1; i <= 28; ++i) {
            auto *b = make(pre + QStringLiteral("A%1").arg(i), QString());
            arts->addWidget(b, (i - 1) / 4, (i - 1) % 4);
            if (pictures)
                imgArticulos_ << static_cast<QToolButton *>(b);
            else
                btnArticulos_ << static_cast<QPushButton *>(b);
            connect(b, &QAbstractButton::clicked, this, [this, i] { anadirArticuloBoton(i); });
        }
        arts->addWidget(au, 7, 0, 1, 2);
        arts->addWidget(ad, 7, 2, 1, 2);
        h->addLayout(fam, 1);
        h->addLayout(arts, 4);
        connect(static_cast<QAbstractButton *>(up), &QAbstractButton::clicked, this, [this] { pagFamilias_.arriba(); pintarFamilias(); });
        connect(static_cast<QAbstractButton *>(down), &QAbstractButton::clicked, this, [this] { pagFamilias_.abajo(); pintarFamilias(); });
        connect(static_cast<QAbstractButton *>(aup), &QAbstractButton::clicked, this, [this] { pagArticulos_.arriba(); pintarArticulos(); });
        connect(static_cast<QAbstractButton *>(adown), &QAbstractButton::clicked, this, [this] { pagArticulos_.abajo(); pintarArticulos(); });
        if (pictures) {
            IF_UP = static_cast<QToolButton *>(up);
            IF_DOWN = static_cast<QToolButton *>(down);
            IA_UP = static_cast<QToolButton *>(aup);
            IA_DOWN = static_cast<QToolButton *>(adown);
            Panel_img = panel;
        } else {
            BtnFUp = static_cast<QPushButton *>(up);
            BtnFDown = static_cast<QPushButton *>(down);
            BtnAup = static_cast<QPushButton *>(aup);
            BtnADown = static_cast<QPushButton *>(adown);
            Panel_btn = panel;
        }
        panels_->addWidget(panel);
    }

    // Panel_cod: code or barcode, description, quantity, price.
    Panel_cod = new QWidget(panels_);
    Panel_cod->setObjectName(QStringLiteral("Panel_cod"));
    {
        auto *g = new QGridLayout(Panel_cod);
        auto label = [&](const QString &name, const QString &text, int row) {
            auto *l = new QLabel(text, Panel_cod);
            l->setObjectName(name);
            g->addWidget(l, row, 0);
        };
        label(QStringLiteral("Label1"), QStringLiteral("Código / código de barras"), 0);
        label(QStringLiteral("Label2"), QStringLiteral("Descripción"), 1);
        label(QStringLiteral("Label3"), QStringLiteral("Cantidad"), 2);
        label(QStringLiteral("Label4"), QStringLiteral("Precio"), 3);
        Edit1 = new QLineEdit(Panel_cod);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setMaxLength(20);
        DBEdit5 = new QLineEdit(Panel_cod);
        DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
        // What a ticket line keeps of it.
        DBEdit5->setMaxLength(AnchoTextoLinea);
        rechazarControles(Edit1);
        rechazarControles(DBEdit5);
        DBEdit4 = new QLineEdit(Panel_cod);
        DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
        DBEdit6 = new QLineEdit(Panel_cod);
        DBEdit6->setObjectName(QStringLiteral("DBEdit6"));
        g->addWidget(Edit1, 0, 1);
        g->addWidget(DBEdit5, 1, 1);
        g->addWidget(DBEdit4, 2, 1);
        g->addWidget(DBEdit6, 3, 1);
        BtnF9 = boton(Panel_cod, QStringLiteral("BtnF9"), QStringLiteral("[F9] "));
        Btn_linea = boton(Panel_cod, QStringLiteral("Btn_linea"), QStringLiteral("[F10] Añadir al ticket"));
        Btn_linea->setFocusPolicy(Qt::StrongFocus);
        g->addWidget(BtnF9, 0, 2);
        g->addWidget(Btn_linea, 4, 1);
        g->setRowStretch(5, 1);
        connect(Btn_linea, &QPushButton::clicked, this, &TFrmTPV::BtnlineaClick);
        connect(BtnF9, &QPushButton::clicked, this, &TFrmTPV::BtnF9Click);
        BtnF9->setEnabled(false);
    }
    panels_->addWidget(Panel_cod);

    // Panel_tick: the stored tickets.
    Panel_tick = new QWidget(panels_);
    Panel_tick->setObjectName(QStringLiteral("Panel_tick"));
    {
        auto *v = new QVBoxLayout(Panel_tick);
        auto *h = new QHBoxLayout;
        cmbView_Tickets = new QComboBox(Panel_tick);
        cmbView_Tickets->setObjectName(QStringLiteral("cmbView_Tickets"));
        cmbView_Tickets->addItems({QStringLiteral("Ver Tickets con fecha..."), QStringLiteral("Ver Tickets desde fecha..."),
                                   QStringLiteral("Ver Tickets con cualquier fecha...")});
        DateTimePicker = new QDateEdit(Panel_tick);
        DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
        DateTimePicker->setCalendarPopup(true);
        DateTimePicker->setDate(Clock::instance().now().date());
        h->addWidget(cmbView_Tickets, 2);
        h->addWidget(DateTimePicker, 1);
        v->addLayout(h);
        DBGrid = new QTableView(Panel_tick);
        DBGrid->setObjectName(QStringLiteral("DBGrid"));
        DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid->verticalHeader()->setVisible(false);
        DBGrid->horizontalHeader()->setStretchLastSection(true);
        auto *modelo = new ModeloTickets(DBGrid);
        modelo->setLocale(locale());
        DBGrid->setModel(modelo);
        v->addWidget(DBGrid);
        connect(cmbView_Tickets, &QComboBox::currentIndexChanged, this, [this] { ejecutar([this] { filtrarTickets(); }); });
        connect(DateTimePicker, &QDateEdit::dateChanged, this, [this] { ejecutar([this] { filtrarTickets(); }); });
        connect(DBGrid, &QTableView::doubleClicked, this, &TFrmTPV::BtnVerClick);
    }
    panels_->addWidget(Panel_tick);
    mid->addWidget(panels_, 6);

    // The keypad.
    auto *keypad = new QWidget(central);
    keypad->setObjectName(QStringLiteral("Teclado"));
    {
        auto *g = new QGridLayout(keypad);
        g->setSpacing(3);
        auto key = [&](const QString &name, const QString &text, int r, int c, int rs = 1, int cs = 1) {
            auto *b = boton(keypad, name, text);
            b->setMinimumSize(48, 56);
            // A key spanning rows (Enter) fills them, gaps included.
            b->setMaximumHeight(64 * rs + g->spacing() * (rs - 1));
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            g->addWidget(b, r, c, rs, cs);
            return b;
        };
        const struct { const char *name, *text; int r, c; VentaTPV::Tecla t; } simb[] = {
            {"T_cero", "C", 0, 0, VentaTPV::Tecla::C},       {"T_barra", "/", 0, 1, VentaTPV::Tecla::Barra},
            {"T_por", "*", 0, 2, VentaTPV::Tecla::Por},      {"T_menos", "-", 0, 3, VentaTPV::Tecla::Menos},
            {"T_punto", ".", 4, 2, VentaTPV::Tecla::Punto},  {"T_supr", "Supr", 1, 3, VentaTPV::Tecla::Supr},
        };
        for (const auto &s : simb) {
            const VentaTPV::Tecla t = s.t;
            connect(key(QString::fromLatin1(s.name), QString::fromLatin1(s.text), s.r, s.c), &QPushButton::clicked, this,
                    [this, t] { teclado(t); });
        }
        connect(key(QStringLiteral("T_Intro"), QStringLiteral("Enter"), 2, 3, 3, 1), &QPushButton::clicked, this,
                [this] { teclado(VentaTPV::Tecla::Intro); });
        for (int d = 0; d <= 9; ++d) {
            const int r = d == 0 ? 4 : 3 - (d - 1) / 3, c = d == 0 ? 0 : (d - 1) % 3;
            auto *b = key(QStringLiteral("T%1").arg(d), QString::number(d), r, c, 1, d == 0 ? 2 : 1);
            connect(b, &QPushButton::clicked, this, [this, d] { teclado(VentaTPV::Tecla::Digito, d); });
        }
        // The keys together at the top, level with the lines, not spread over the height.
        g->setRowStretch(5, 1);
    }
    mid->addWidget(keypad, 2);
    root->addLayout(mid, 1);

    // Bottom tool bar.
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

    connect(BtnF1, &QToolButton::clicked, this, &TFrmTPV::BtnF1Click);
    connect(BtnF2, &QToolButton::clicked, this, &TFrmTPV::BtnF2Click);
    connect(BtnF3, &QToolButton::clicked, this, &TFrmTPV::BtnF3Click);
    connect(BtnF4, &QToolButton::clicked, this, &TFrmTPV::BtnF4Click);
    connect(BtnF6, &QToolButton::clicked, this, &TFrmTPV::BtnF6Click);
    connect(TrayBtn1, &QToolButton::clicked, this, &TFrmTPV::ayuda);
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
    resize(1180, 720);
}

void TFrmTPV::idiomaAplicado()
{
    StringGrid->setHorizontalHeaderLabels({str(QStringLiteral("ColArticulo"), QStringLiteral("Artículo")),
                                           str(QStringLiteral("ColCant"), QStringLiteral("Cant.")),
                                           str(QStringLiteral("ColPrecio"), QStringLiteral("Precio"))});
    static_cast<ModeloTickets *>(DBGrid->model())
        ->setTitulos({str(QStringLiteral("ColTicket"), QStringLiteral("TICKET")), str(QStringLiteral("ColFecha"), QStringLiteral("FECHA")),
                      str(QStringLiteral("ColHora"), QStringLiteral("HORA")), str(QStringLiteral("ColImporte"), QStringLiteral("IMPORTE"))});
}

void TFrmTPV::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::LocaleChange || !DBGrid)   // DBGrid: not before the window is built
        return;
    // The program's language switched: what keeps a locale of its own follows the window's.
    const QLocale l = locale();
    static_cast<ModeloTickets *>(DBGrid->model())->setLocale(l);
    if (venta_)
        venta_->setLocale(l);
    if (dispositivos_)
        dispositivos_->setLocale(l);
    if (cambio_)
        cambio_->setLocale(l);
    if (venta_ && venta_->abierta()) {
        pintarLineas();
        mostrarFactor();
        LabelBottom->setText(venta_->totalTexto());
    }
}

void TFrmTPV::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!arrancado_ && !TimerLoad->isActive())
        TimerLoad->start();
}

bool TFrmTPV::ejecutar(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const DbError &err) {
        MessageBox::error(this, textoFalloOperador(err, [this](const QString &k, const QString &t) { return str(k, t); }),
                          str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    } catch (const std::exception &err) {
        MessageBox::error(this, QString::fromStdString(err.what()), str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    }
    return false;
}

void TFrmTPV::arrancar()
{
    if (arrancado_)
        return;
    arrancado_ = true;
    if (!conexion_.login || !conexion_.login(false)) {
        close();
        emit startFinished(false);
        return;
    }
    db_ = conexion_.database ? conexion_.database() : nullptr;
    if (!db_) {
        close();
        emit startFinished(false);
        return;
    }
    emit loggedIn();
    // The venue's language first: the sale and the devices keep the locale they are made with.
    ejecutar([this] {
        const int idioma = loadOptions(*db_).idioma + 1;
        if (idioma != lenguaje_.language()) {
            lenguaje_.setLanguage(idioma);
            ProgramLanguage::apply(lenguaje_);
            lenguaje_.apply(this);
            idiomaAplicado();
            if (conexion_.idioma)
                conexion_.idioma(idioma);
            IniFile ini(ProgramPaths::configIni());
            ini.writeInt(QStringLiteral("Language"), QStringLiteral("Language"), idioma);
        }
    });
    const bool ok = ejecutar([this] {
        tickets_ = std::make_unique<TicketService>(*db_, conexion_.operador());
        venta_ = std::make_unique<VentaTPV>(*tickets_, locale());
        catalogo_ = std::make_unique<Catalogo>(*db_);
        browser_ = std::make_unique<BrowserTickets>(*db_);
        Database *raw = db_.get();
        dispositivos_ = std::make_unique<DispositivosTPV>([raw] { return raw; }, printerIni_,
                                                          [this](const QString &k) { return lenguaje_.str(k); }, locale());
        // Each till keeps its own payment: a receipt prints what was handed over at this till,
        // never what another till typed into a shared row.
        fila_ = std::make_unique<FilaCambioMemoria>();
    });
    if (!ok || !TienePermiso(10)) {
        close();
        emit startFinished(false);
        return;
    }
    lbl_operador->setText(str(QStringLiteral("operador"), QStringLiteral("Operador: ")) + conexion_.operador());
    ejecutar([this] { fila_->guardar(Money(), Money()); });
    TFrmcambio::Acciones acciones;
    acciones.imprimir = [this](const CambioModelo &m) { imprimir(m.idTicket()); };
    acciones.abrirCajon = [this] { BtnF4Click(); };
    cambio_ = new TFrmcambio(*fila_, false, acciones, lenguaje_.language(), this);
    cambio_->setLocale(locale());
    ejecutar([this] { refrescarBotones(); });
    banner(false);
    LabelTop2->clear();
    Labelfactor->clear();
    LabelBottom->clear();
    StringGrid->setRowCount(0);
    mostrarPanel(PanelTPV::Botones);
    aplicarEstado();
    emit startFinished(true);
}

bool TFrmTPV::TienePermiso(int derecho)
{
    if (!db_)
        return false;
    bool allowed = false;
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
    const bool abierta = venta_ && venta_->abierta();
    const bool listo = venta_ != nullptr;
    const bool browser = venta_ && venta_->panel() == PanelTPV::Buscar;
    BtnF1->setEnabled(listo && !abierta);
    BtnF2->setEnabled(abierta);
    BtnF3->setEnabled(abierta);
    BtnF4->setEnabled(listo);
    BtnF6->setEnabled(listo && !abierta && !browser);
    Btn_Ver->setEnabled(listo && !abierta && browser);
    Btn_modificar->setEnabled(listo && !abierta && browser);
    Btn_Imprimir->setEnabled(listo && !abierta && browser);
    Btn_salir->setEnabled(!abierta);
    BtnF9->setEnabled(abierta);
    Btn_linea->setEnabled(abierta);
    for (QLineEdit *e : {Edit1, DBEdit5, DBEdit4, DBEdit6})
        e->setEnabled(abierta);
    for (QToolButton *b : {Btn_Items, Btn_opciones, Btn_operator, Btn_buttons, Btn_Imagenes, Btn_Codebar})
        b->setEnabled(listo);
}

void TFrmTPV::mostrarPanel(PanelTPV p)
{
    if (!venta_)
        return;
    const bool abierta = venta_->abierta();
    if (p == PanelTPV::Buscar && abierta)
        return;
    venta_->setPanel(p);
    if (p != PanelTPV::Buscar)
        static_cast<ModeloTickets *>(DBGrid->model())->cerrar();   // the list is read again when shown
    switch (p) {
    case PanelTPV::Botones: panels_->setCurrentWidget(Panel_btn); break;
    case PanelTPV::Imagenes: panels_->setCurrentWidget(Panel_img); break;
    case PanelTPV::Codigo:
        panels_->setCurrentWidget(Panel_cod);
        if (Edit1->isEnabled())
            Edit1->setFocus();
        break;
    case PanelTPV::Buscar: panels_->setCurrentWidget(Panel_tick); break;
    }
    aplicarEstado();
}

void TFrmTPV::pintarLineas()
{
    const QList<LineaTPV> &ls = venta_->lineas();
    StringGrid->setRowCount(int(ls.size()));
    for (int i = 0; i < ls.size(); ++i) {
        const LineaTPV &l = ls.at(i);
        auto set = [&](int c, const QString &t, Qt::Alignment a) {
            auto *it = new QTableWidgetItem(t);
            it->setTextAlignment(a | Qt::AlignVCenter);
            StringGrid->setItem(i, c, it);
        };
        set(0, nombreLinea(l), Qt::AlignLeft);
        set(1, locale().toString(l.cant, 'f', 2), Qt::AlignRight);
        set(2, l.precio.toCurrencyString(locale()), Qt::AlignRight);
    }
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
    Labelfactor->setText(locale().toString(1.0, 'f', 2) + QStringLiteral(" X"));
    LabelBottom->clear();
    mostrarPanel(venta_->panel());
    aplicarEstado();
    if (venta_->panel() == PanelTPV::Codigo)
        Edit1->setFocus();
}

void TFrmTPV::BtnF3Click()
{
    if (!venta_ || !venta_->abierta())
        return;
    venta_->cancelar();
    banner(false);
    LabelTop2->clear();
    Labelfactor->clear();
    LabelBottom->clear();
    Edit1->clear();
    DBEdit5->clear();
    DBEdit4->clear();
    DBEdit6->clear();
    pintarLineas();
    aplicarEstado();
}

void TFrmTPV::BtnF2Click()
{
    if (!venta_ || !venta_->abierta())
        return;
    VentaTPV::Cierre c;
    // A refused write leaves the sale open as it was: nothing of it was stored, and the operator
    // is told so in his language when the database was busy or away.
    try {
        c = venta_->cerrar();
    } catch (const DbError &e) {
        const QString texto = e.busy() ? str(QStringLiteral("VentaBDOcupada"),
                                             QStringLiteral("La base de datos está ocupada por otro programa: la venta no se "
                                                            "ha grabado y sigue abierta con sus líneas. Pulse [F2] para "
                                                            "grabarla de nuevo."))
                            : e.unreachable() ? str(QStringLiteral("VentaBDInaccesible"),
                                                    QStringLiteral("No se puede acceder a la base de datos: la venta no se "
                                                                   "ha grabado y sigue abierta con sus líneas. Pulse [F2] "
                                                                   "para grabarla cuando vuelva a estar accesible."))
                                              : e.text();
        MessageBox::error(this, texto, str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        return;
    } catch (const std::exception &err) {
        MessageBox::error(this, QString::fromStdString(err.what()), str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        return;
    }
    banner(false);
    Labelfactor->clear();
    LabelBottom->clear();
    LabelTop2->clear();
    Edit1->clear();
    DBEdit5->clear();
    DBEdit4->clear();
    DBEdit6->clear();
    aplicarEstado();
    if (c.tipo == VentaTPV::Cierre::Tipo::Nada)
        return;
    if (c.tipo == VentaTPV::Cierre::Tipo::Venta) {
        ejecutar([&] {
            if (const auto t = tickets_->LeerTicket(c.idTick)) {
                LabelTop2->setText(QStringLiteral("Ticket : ") + t->numero + QStringLiteral("   ")
                                   + locale().toString(t->fecha.date(), QLocale::ShortFormat) + QStringLiteral("    ")
                                   + longTimeWithoutZone(t->fecha.time(), locale()));
                Labelfactor->setText(locale().toString(1.0, 'f', 2) + QStringLiteral(" X"));
                LabelBottom->setText(QStringLiteral("Total ticket : ") + t->importe.toCurrencyString(locale()));
            }
        });
    } else {
        LabelBottom->setText(QStringLiteral("Total ticket : ") + c.total.toCurrencyString(locale()));
    }
    cobrar(c);
}

void TFrmTPV::cobrar(const VentaTPV::Cierre &c)
{
    ejecutar([&] { fila_->guardar(Money(), Money()); });
    cambio_->preparar(c.total, c.idTick);
    cambio_->mostrar({QStringLiteral("Total Ticket:"), QString(), c.total.toCurrencyString(locale())});
    cambio_->exec();
}

void TFrmTPV::imprimir(int idTick)
{
    Money entregado, cambio;
    try {
        entregado = fila_->entregado();
        cambio = fila_->cambio();
    } catch (const std::exception &) {
    }
    const DispositivosTPV::Resultado r = dispositivos_->imprimirTicket(idTick, entregado, cambio);
    if (r.tipo == DispositivosTPV::Resultado::Tipo::SinImpresora)
        MessageBox::warning(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this,
                            str(QStringLiteral("conf_imp"), QStringLiteral("No hay ninguna impresora de tickets configurada: elíjala en Opciones, página Impresora.")),
                            str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
    else if (!r.ok())
        throw std::runtime_error(r.error.toStdString());
}

void TFrmTPV::BtnF4Click()
{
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
    const DispositivosTPV::Resultado r = dispositivos_->enviarVisor(nombreLinea(l), l.precio.toCurrencyString(locale()));
    if (!r.ok())
        throw std::runtime_error(r.error.toStdString());
}

void TFrmTPV::Edit1Enter()
{
    if (!venta_ || !venta_->abierta())
        return;
    ejecutar([this] {
        const auto a = catalogo_->porCodigoOBarras(Edit1->text());
        DBEdit4->setText(locale().toString(1.0, 'f', 2));
        if (a) {
            const VentaTPV::EntradaCodigo c = venta_->camposDeArticulo(*a, 1);
            DBEdit5->setText(c.articulo);
            DBEdit6->setText(c.precio);
            DBEdit4->setFocus();
            DBEdit4->selectAll();
        } else {
            DBEdit5->clear();
            DBEdit6->setText(Money().toString(2, locale()));
        }
    });
}

void TFrmTPV::BtnlineaClick()
{
    if (!venta_ || !venta_->abierta())
        return;
    const QString atencion = str(QStringLiteral("Atencion"), QStringLiteral("Atencion"));
    ejecutar([&] {
        const VentaTPV::EntradaCodigo e{Edit1->text(), DBEdit5->text(), DBEdit4->text(), DBEdit6->text()};
        const VentaTPV::ResultadoCodigo r = venta_->anadirDeCodigo(e, catalogo_->porCodigoOBarras(Edit1->text()));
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
            DBEdit5->setFocus();
            return;
        case VentaTPV::Rechazo::Cantidad:
            MessageBox::info(this, str(QStringLiteral("CantidadNoValida"), QStringLiteral("La cantidad no es válida.")), atencion);
            DBEdit4->setFocus();
            return;
        case VentaTPV::Rechazo::Precio:
            MessageBox::info(this, importe("PrecioNoValido", "El precio no es válido."), atencion);
            DBEdit6->setFocus();
            return;
        case VentaTPV::Rechazo::Importe:
            MessageBox::info(this, importe("ImporteNoValido", "El importe no es válido."), atencion);
            return;
        case VentaTPV::Rechazo::Cerrada:
            return;
        }
        pintarLineas();
        LabelBottom->setText(venta_->totalTexto());
        mostrarFactor();
        Edit1->clear();
        DBEdit5->clear();
        DBEdit4->clear();
        DBEdit6->clear();
        Edit1->setFocus();
        enviarVisor(r.linea);
    });
}

void TFrmTPV::teclado(VentaTPV::Tecla t, int digito)
{
    if (!venta_)
        return;
    const VentaTPV::Efecto e = venta_->tecla(t, digito);
    if (t == VentaTPV::Tecla::C || t == VentaTPV::Tecla::Por || t == VentaTPV::Tecla::Menos) {
        if (venta_->abierta())
            mostrarFactor();
    }
    if (e.suprimida) {
        pintarLineas();
        LabelBottom->setText(venta_->totalTexto());
    }
    const bool imagenes = venta_->panel() == PanelTPV::Imagenes;
    if (e.familia > 0 && e.familia <= 8)
        (imagenes ? static_cast<QAbstractButton *>(imgFamilias_.at(e.familia - 1))
                  : static_cast<QAbstractButton *>(btnFamilias_.at(e.familia - 1)))->click();
    if (e.articulo > 0 && e.articulo <= 28)
        (imagenes ? static_cast<QAbstractButton *>(imgArticulos_.at(e.articulo - 1))
                  : static_cast<QAbstractButton *>(btnArticulos_.at(e.articulo - 1)))->click();
}

void TFrmTPV::refrescarBotones()
{
    if (!catalogo_)
        return;
    familias_ = catalogo_->familias();
    pagFamilias_.inicio(int(familias_.size()));
    pintarFamilias();
    mostrarArticulos(0);
}

void TFrmTPV::pintarFamilias()
{
    const QString todas = str(QStringLiteral("todas"), QStringLiteral("Todas"));
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 8; ++i) {
            QAbstractButton *b = p ? static_cast<QAbstractButton *>(imgFamilias_.at(i))
                                   : static_cast<QAbstractButton *>(btnFamilias_.at(i));
            QString caption, label;
            QIcon icon;
            if (i == 0) {
                caption = QStringLiteral("1/\n") + todas;
                label = todas;
            } else if (i - 1 < pagFamilias_.visibles().size()) {
                const FamiliaTPV &f = familias_.at(pagFamilias_.visibles().at(i - 1) - 1);
                caption = QStringLiteral("%1/\n").arg(i + 1) + f.familia.left(10);
                label = f.familia.left(10);
                if (p)
                    icon = QIcon(imagenes::cargar(f.img, b->iconSize()));
            }
            b->setText(p ? label : caption);
            b->setIcon(icon);
        }
    }
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(BtnFUp), static_cast<QAbstractButton *>(IF_UP)})
        b->setEnabled(pagFamilias_.puedeSubir());
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(BtnFDown), static_cast<QAbstractButton *>(IF_DOWN)})
        b->setEnabled(pagFamilias_.puedeBajar());
    pintarFlechas();
}

void TFrmTPV::mostrarArticulos(int idFam)
{
    articulos_ = catalogo_->articulosBotones(idFam);
    pagArticulos_.inicio(int(articulos_.size()));
    pintarArticulos();
}

void TFrmTPV::pintarArticulos()
{
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 28; ++i) {
            QAbstractButton *b = p ? static_cast<QAbstractButton *>(imgArticulos_.at(i))
                                   : static_cast<QAbstractButton *>(btnArticulos_.at(i));
            QString caption, label;
            QIcon icon;
            if (i < pagArticulos_.visibles().size()) {
                const ArticuloTPV &a = articulos_.at(pagArticulos_.visibles().at(i) - 1);
                caption = QStringLiteral("%1\n").arg(i + 1) + a.des.left(10);
                label = a.des.left(10);
                if (p)
                    icon = QIcon(imagenes::cargar(a.img, b->iconSize()));
            }
            b->setText(p ? label : caption);
            b->setIcon(icon);
        }
    }
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(BtnAup), static_cast<QAbstractButton *>(IA_UP)})
        b->setEnabled(pagArticulos_.puedeSubir());
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(BtnADown), static_cast<QAbstractButton *>(IA_DOWN)})
        b->setEnabled(pagArticulos_.puedeBajar());
    pintarFlechas();
}

void TFrmTPV::pintarFlechas()
{
    // A disabled arrow shows no picture.
    static const QIcon arriba = flecha(true), abajo = flecha(false);
    for (QToolButton *b : {IF_UP, IA_UP})
        b->setIcon(b->isEnabled() ? arriba : QIcon());
    for (QToolButton *b : {IF_DOWN, IA_DOWN})
        b->setIcon(b->isEnabled() ? abajo : QIcon());
}

void TFrmTPV::anadirArticuloBoton(int slot)
{
    if (!venta_ || !venta_->abierta() || slot < 1 || slot > pagArticulos_.visibles().size())
        return;
    const ArticuloTPV &a = articulos_.at(pagArticulos_.visibles().at(slot - 1) - 1);
    const VentaTPV::Rechazo r = venta_->anadirArticulo(a);
    if (r != VentaTPV::Rechazo::Ninguno) {
        if (r == VentaTPV::Rechazo::Importe || r == VentaTPV::Rechazo::Cantidad)
            MessageBox::info(this, str(QStringLiteral("ImporteNoValido"), QStringLiteral("El importe no es válido.")),
                             str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
        return;
    }
    pintarLineas();
    LabelBottom->setText(venta_->totalTexto());
    mostrarFactor();
    ejecutar([&] { enviarVisor(venta_->lineas().constLast()); });
}

void TFrmTPV::BtnF6Click()
{
    if (!venta_ || venta_->abierta())
        return;
    ejecutar([this] {
        mostrarPanel(PanelTPV::Buscar);
        DateTimePicker->setDate(Clock::instance().now().date());
        cmbView_Tickets->setCurrentIndex(0);
        filtrarTickets();
        DBGrid->setFocus();
    });
}

void TFrmTPV::filtrarTickets()
{
    if (!browser_ || !venta_ || venta_->panel() != PanelTPV::Buscar)
        return;
    const int vista = cmbView_Tickets->currentIndex();
    DateTimePicker->setEnabled(vista != 2);
    auto *modelo = static_cast<ModeloTickets *>(DBGrid->model());
    modelo->abrir(browser_.get(), BrowserTickets::Vista(qBound(0, vista, 2)), DateTimePicker->date());
    if (modelo->rowCount() > 0)
        DBGrid->selectRow(modelo->rowCount() - 1);
    DBGrid->scrollToBottom();
}

void TFrmTPV::cargarSeleccionado(bool modificar)
{
    auto *modelo = static_cast<ModeloTickets *>(DBGrid->model());
    const QModelIndex cur = DBGrid->currentIndex();
    const std::optional<FilaTicket> fila = cur.isValid() ? modelo->fila(cur.row()) : std::nullopt;
    if (!fila)
        return;
    const FilaTicket f = *fila;
    ejecutar([&] {
        const QList<LineaTPV> ls = browser_->cargar(f.idTick);
        LabelTop2->setText(QStringLiteral("Ticket : ") + f.numero + u' ' + locale().toString(f.fecha.date(), QLocale::ShortFormat)
                           + QStringLiteral("  ") + longTimeWithoutZone(f.hora.time(), locale()));
        Labelfactor->clear();
        LabelBottom->setText(QStringLiteral("Total ticket : ") + f.importe.toCurrencyString(locale()));
        if (modificar) {
            venta_->modificar(f.idTick, ls);
            banner(true);
            Labelfactor->setText(locale().toString(1.0, 'f', 2) + QStringLiteral(" X"));
            mostrarPanel(PanelTPV::Botones);
        } else {
            venta_->ver(ls);
        }
        pintarLineas();
        aplicarEstado();
        for (const LineaTPV &l : ls)
            enviarVisor(l);
    });
}

void TFrmTPV::BtnVerClick()
{
    if (venta_ && !venta_->abierta())
        cargarSeleccionado(false);
}

void TFrmTPV::BtnModificarClick()
{
    if (venta_ && !venta_->abierta())
        cargarSeleccionado(true);
}

void TFrmTPV::BtnImprimirClick()
{
    auto *modelo = static_cast<ModeloTickets *>(DBGrid->model());
    const QModelIndex cur = DBGrid->currentIndex();
    const std::optional<FilaTicket> fila = cur.isValid() ? modelo->fila(cur.row()) : std::nullopt;
    if (!fila)
        return;
    const int id = fila->idTick;
    ejecutar([&] { imprimir(id); });
}

bool TFrmTPV::columnaOperador(const QString &columna)
{
    // The operator's own column, without the administrator's exception (the article dialog's
    // tax and stock edits). The column comes from the callers' fixed names.
    bool v = false;
    ejecutar([&] {
        v = db_->scalar(QStringLiteral("SELECT %1 FROM operadores WHERE nombre = ? ORDER BY id").arg(columna),
                        {conexion_.operador()}).toBool();
    });
    return v;
}

void TFrmTPV::BtnF9Click()
{
    if (!venta_ || !venta_->abierta() || !db_)
        return;
    ArticulosStore store(*db_, conexion_.operador());
    Translator tr(QStringLiteral("FrmItems"));
    tr.setLanguage(lenguaje_.language());
    TFrmbusqart d(store, tr, this);
    if (d.exec() != QDialog::Accepted)
        return;
    if (const auto a = d.elegido()) {
        const VentaTPV::EntradaCodigo c = venta_->camposDeArticulo(*a, venta_->factor());
        Edit1->setText(c.codigo);
        DBEdit5->setText(c.articulo);
        DBEdit4->setText(c.cantidad);
        DBEdit6->setText(c.precio);
        DBEdit4->setFocus();
        DBEdit4->selectAll();
    }
}

void TFrmTPV::ayuda()
{
    for (const char *nombre : {"help/inicio_tpv.html", "help/qv_2008_help/inicio_tpv.html"}) {
        const QString f = ProgramPaths::resolve(QString::fromLatin1(nombre));
        if (QFileInfo::exists(f)) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(f)))
                MessageBox::warning(this, str(QStringLiteral("NoAbreAyuda"), QStringLiteral("No se ha podido abrir la ayuda: ")) + f,
                                    str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
            return;
        }
    }
    MessageBox::info(this, str(QStringLiteral("NoAyuda"), QStringLiteral("No hay ninguna ayuda instalada.")),
                     str(QStringLiteral("Atencion"), QStringLiteral("Atencion")));
}

void TFrmTPV::abrirArticulos()
{
    if (!db_)
        return;
    ArticulosStore store(*db_, conexion_.operador());
    TFrmItems d(store, [this](int n) { return TienePermiso(n); }, [this](const QString &c) { return columnaOperador(c); }, this);
    d.setLanguage(lenguaje_.language());
    connect(&d, &TFrmItems::etiquetas, this, [this, &d](int idFam) {
        ejecutar([&] { TFrmBarCode(*db_, idFam, lenguaje_.language(), &d).exec(); });
    });
    d.exec();
    // The buttons follow the families and articles as they are now.
    ejecutar([this] { refrescarBotones(); });
}

void TFrmTPV::abrirOpciones()
{
    if (!db_ || !TienePermiso(0))
        return;
    TFrmconftpv d(*db_, printerIni_, lenguaje_, this);
    d.exec();
}

void TFrmTPV::cambiarOperador()
{
    if (!conexion_.login || !conexion_.login(true))
        return;
    if (tickets_)
        tickets_->setOperador(conexion_.operador());
    lbl_operador->setText(str(QStringLiteral("operador"), QStringLiteral("Operador: ")) + conexion_.operador());
}

void TFrmTPV::salir()
{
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
    ejecutar([this] {
        if (fila_)
            fila_->guardar(Money(), Money());
    });
    e->accept();
}

void TFrmTPV::keyPressEvent(QKeyEvent *e)
{
    QMainWindow::keyPressEvent(e);
}

bool TFrmTPV::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !venta_)
        return QMainWindow::eventFilter(o, e);
    auto *w = qobject_cast<QWidget *>(o);
    if (!w || w->window() != this || QApplication::activeModalWidget())
        return false;
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enEdicion = qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
    const bool pad = k->modifiers() & Qt::KeypadModifier;
    const PanelTPV panel = venta_->panel();
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (w == Edit1 && panel == PanelTPV::Codigo) {
            Edit1Enter();
            return true;
        }
        if ((w == DBEdit4 || w == DBEdit6 || w == DBEdit5) && panel == PanelTPV::Codigo) {
            // Description -> quantity -> add; a free line without a price yet stops at the price.
            QWidget *sig = Btn_linea;
            if (w == DBEdit5)
                sig = DBEdit4;
            else if (w == DBEdit4 && venta_->leerPrecio(DBEdit6->text()).value.value_or(Money()).isZero())
                sig = DBEdit6;
            sig->setFocus();
            if (auto *e = qobject_cast<QLineEdit *>(sig))
                e->selectAll();
            return true;
        }
        if (w == Btn_linea) {
            // A push button of a main window does not take Enter by itself.
            if (panel == PanelTPV::Codigo && Btn_linea->isEnabled())
                BtnlineaClick();
            return true;
        }
        teclado(VentaTPV::Tecla::Intro);
        return true;
    case Qt::Key_Escape:
        salir();
        return true;
    case Qt::Key_Delete:
        // Delete removes the last line, except while the operator edits a text.
        if (enEdicion)
            return false;
        teclado(VentaTPV::Tecla::Supr);
        return true;
    case Qt::Key_F1: if (BtnF1->isEnabled()) BtnF1Click(); return true;
    case Qt::Key_F2: if (BtnF2->isEnabled()) BtnF2Click(); return true;
    case Qt::Key_F3: if (BtnF3->isEnabled()) BtnF3Click(); return true;
    case Qt::Key_F4: if (BtnF4->isEnabled()) BtnF4Click(); return true;
    case Qt::Key_F6: if (BtnF6->isEnabled()) BtnF6Click(); return true;
    case Qt::Key_F5:
        switch (panel) {
        case PanelTPV::Buscar: mostrarPanel(PanelTPV::Botones); break;
        case PanelTPV::Botones: mostrarPanel(PanelTPV::Codigo); break;
        case PanelTPV::Codigo: mostrarPanel(PanelTPV::Imagenes); break;
        case PanelTPV::Imagenes: mostrarPanel(PanelTPV::Botones); break;
        }
        return true;
    case Qt::Key_F9:
        if (panel == PanelTPV::Codigo && BtnF9->isEnabled())
            BtnF9->click();
        return true;
    case Qt::Key_F10:
        if (panel == PanelTPV::Codigo && Btn_linea->isEnabled())
            BtnlineaClick();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (panel == PanelTPV::Botones || panel == PanelTPV::Imagenes) {
            const bool img = panel == PanelTPV::Imagenes;
            QAbstractButton *b = nullptr;
            if (k->key() == Qt::Key_Left) b = img ? static_cast<QAbstractButton *>(IA_UP) : BtnAup;
            if (k->key() == Qt::Key_Up) b = img ? static_cast<QAbstractButton *>(IF_UP) : BtnFUp;
            if (k->key() == Qt::Key_Right) b = img ? static_cast<QAbstractButton *>(IA_DOWN) : BtnADown;
            if (k->key() == Qt::Key_Down) b = img ? static_cast<QAbstractButton *>(IF_DOWN) : BtnFDown;
            if (b && b->isEnabled())
                b->click();
            return true;
        }
        return false;
    default: break;
    }
    if (enEdicion)
        return false;   // typing in an edit is typing, not the keypad
    if (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9) {
        teclado(VentaTPV::Tecla::Digito, k->key() - Qt::Key_0);
        return true;
    }
    if (k->key() == Qt::Key_C) {
        teclado(VentaTPV::Tecla::C);
        return true;
    }
    if (pad || !enEdicion) {
        switch (k->key()) {
        case Qt::Key_Asterisk: teclado(VentaTPV::Tecla::Por); return true;
        case Qt::Key_Minus: teclado(VentaTPV::Tecla::Menos); return true;
        case Qt::Key_Period:
        case Qt::Key_Comma: teclado(VentaTPV::Tecla::Punto); return true;
        case Qt::Key_Slash: teclado(VentaTPV::Tecla::Barra); return true;
        default: break;
        }
    }
    return false;
}

} // namespace orv
