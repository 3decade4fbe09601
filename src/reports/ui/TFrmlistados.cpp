#include "reports/ui/TFrmlistados.h"
#include "shared/icons/IconLibrary.h"
#include "reports/Catalogue.h"
#include "reports/ListingReport.h"
#include "shared/login/ui/ProgramLogin.h"
#include "reports/ui/RadioGroup.h"
#include "reports/ui/TPBReorderListBox.h"
#include "platform/ProgramHelp.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/money/Money.h"
#include "shared/report/ViewerInput.h"
#include "shared/report/ui/ReportDesigner.h"
#include "shared/report/ui/ReportViewer.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include "shared/db/MensajesBD.h"

namespace orv::reports {

namespace {

QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QComboBox *comboBox(const QString &name, QWidget *parent, const QStringList &items = {})
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

// A lookup box attached to a list or detached (disabled, empty).
void attach(QComboBox *box, const QStringList &texts, const QVariantList &data)
{
    box->clear();
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts.at(i), data.value(i));
    box->setEnabled(true);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

void detach(QComboBox *box)
{
    box->clear();
    box->setEnabled(false);
}

} // namespace

TFrmlistados::TFrmlistados(ProgramLogin &login, QWidget *parent)
    : QWidget(parent), login_(login), lenguaje_(QStringLiteral("Frmlistados"))
{
    setObjectName(QStringLiteral("Frmlistados"));
    setWindowTitle(QStringLiteral("Listados e informes"));
    lenguaje_.setLanguage(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
    ProgramLanguage::apply(lenguaje_);
    buildUi();
    applyLanguage();
    timerLoad_.setObjectName(QStringLiteral("TimerLoad"));
    timerLoad_.setInterval(200);
    timerLoad_.setSingleShot(true);
    connect(&timerLoad_, &QTimer::timeout, this, [this] {
        if (!TimerLoadTimer())
            emit loginCancelled();
    });
}

TFrmlistados::~TFrmlistados() = default;

void TFrmlistados::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        timerLoad_.start();
    }
}

void TFrmlistados::buildUi()
{
    // Never smaller than 625 x 450; it opens large enough for the preview of a page to be read
    // (most of a counter's 1024 x 768 screen, up to 1100 x 800 on a larger one), centred.
    setMinimumSize(625, 450);
    resize(626, 450);
    if (QScreen *sc = QGuiApplication::primaryScreen()) {
        const QRect pantalla = sc->availableGeometry();
        resize(std::clamp(pantalla.width() * 9 / 10, 626, std::max(626, std::min(1100, pantalla.width()))),
               std::clamp(pantalla.height() * 9 / 10, 450, std::max(450, std::min(800, pantalla.height()))));
        move(pantalla.center() - QPoint(width() / 2, height() / 2));
    }

    auto *root = new QVBoxLayout(this);
    auto *main = new QHBoxLayout;
    root->addLayout(main, 1);

    // Left: the kind chooser and the filter pages.
    auto *left = new QVBoxLayout;
    PTImageCombo = comboBox(QStringLiteral("PTImageCombo"), this);
    PTImageCombo->setMinimumWidth(240);
    left->addWidget(PTImageCombo);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    for (int page : pageNumbers()) {
        QWidget *w = buildPage(page);
        pageWidgets_.insert(page, w);
        Pages->addWidget(w);
    }
    left->addWidget(Pages, 1);
    main->addLayout(left);

    // Right: the viewer with its toolbar.
    main->addLayout(buildViewer(), 1);

    // Below: the four buttons, bottom right.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnTemplate = new QPushButton(QStringLiteral("&Diseñar"), this);
    BtnTemplate->setObjectName(QStringLiteral("BtnTemplate"));
    BtnPreview = new QPushButton(QStringLiteral("&Vista previa"), this);
    BtnPreview->setObjectName(QStringLiteral("BtnPreview"));
    BtnPrint = new QPushButton(QStringLiteral("&Imprimir"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    btnCancelar = new QPushButton(QStringLiteral("&Ayuda"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton *b : {BtnTemplate, BtnPreview, BtnPrint, btnCancelar})
        buttons->addWidget(b);
    root->addLayout(buttons);

    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        if (Viewer->document())
            Viewer->printWithDialog(this);
    });

    connect(PTImageCombo, &QComboBox::currentIndexChanged, this, [this] { MostrarPestana(); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { BtnPreviewClick(false); });
    connect(BtnTemplate, &QPushButton::clicked, this, [this] { BtnPreviewClick(true); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { openHelp(); });
    // Esc presses the help button, the window's cancel button.
    auto *esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(esc, &QAction::triggered, btnCancelar, &QPushButton::click);
    addAction(esc);
    Pages->setCurrentWidget(pageWidgets_.value(0));
}

QWidget *TFrmlistados::buildPage(int page)
{
    auto *w = new QWidget(this);
    w->setObjectName(QStringLiteral("Tab%1").arg(page));
    auto *v = new QVBoxLayout(w);
    auto *title = label(QStringLiteral("Tab%1Title").arg(page), kindInfo(kindsOfPage(page).value(0)).pageTitle, w);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setWordWrap(true);
    v->addWidget(title);
    auto *form = new QFormLayout;
    v->addLayout(form);
    const QStringList tipoListado{QStringLiteral("Listado de totales"), QStringLiteral("Listado de detalles")};
    auto dates = [&](QDateEdit *&a, QDateEdit *&b) { dateRange(page, w, form, a, b); };
    switch (page) {
    case 0:
        Tab0DateTime1 = dateEdit(QStringLiteral("Tab0DateTime1"), w);
        form->addRow(label(QStringLiteral("Tab0LblDia"), QStringLiteral("Día:"), w), Tab0DateTime1);
        Tab0Turno = comboBox(QStringLiteral("Tab0Turno"), w);
        form->addRow(label(QStringLiteral("Tab0LblTurno"), QStringLiteral("Turno:"), w), Tab0Turno);
        Tab0operador = comboBox(QStringLiteral("Tab0operador"), w);
        form->addRow(label(QStringLiteral("Tab0LblOperador"), QStringLiteral("Operador:"), w), Tab0operador);
        Tab0DateTime2 = new QTimeEdit(w);
        Tab0DateTime2->setObjectName(QStringLiteral("Tab0DateTime2"));
        Tab0DateTime3 = new QTimeEdit(w);
        Tab0DateTime3->setObjectName(QStringLiteral("Tab0DateTime3"));
        for (QTimeEdit *t : {Tab0DateTime2, Tab0DateTime3})
            t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        form->addRow(label(QStringLiteral("Tab0Desde"), QStringLiteral("Desde:"), w), Tab0DateTime2);
        form->addRow(label(QStringLiteral("Tab0Hasta"), QStringLiteral("Hasta:"), w), Tab0DateTime3);
        Tab0Opciones = new RadioGroup(QStringLiteral("Tab0Opciones"), QStringLiteral(" Tipo de listado "), tipoListado, w);
        v->addWidget(Tab0Opciones);
        connect(Tab0Turno, &QComboBox::activated, this, [this] { turnoChosen(); });
        break;
    case 1:
        Tab1operador = comboBox(QStringLiteral("Tab1operador"), w);
        form->addRow(label(QStringLiteral("Tab1LblOperador"), QStringLiteral("Operador:"), w), Tab1operador);
        dates(Tab1DateTime1, Tab1DateTime2);
        Tab1Opciones = new RadioGroup(QStringLiteral("Tab1Opciones"), QStringLiteral(" Tipo de listado "), tipoListado, w);
        v->addWidget(Tab1Opciones);
        break;
    case 2:
        dates(Tab2DateTime1, Tab2DateTime2);
        Tab2Opciones = new RadioGroup(QStringLiteral("Tab2Opciones"), QStringLiteral(" Tipo de listado "),
                                      {QStringLiteral("Todos los equipos"), QStringLiteral("En equipo número:")}, w);
        v->addWidget(Tab2Opciones);
        Tab2CmbPuestos = new QListWidget(w);
        Tab2CmbPuestos->setObjectName(QStringLiteral("Tab2CmbPuestos"));
        v->addWidget(Tab2CmbPuestos, 1);
        connect(Tab2Opciones, &RadioGroup::clicked, this, &TFrmlistados::tab2OpcionesClick);
        break;
    case 3:
        v->addWidget(label(QStringLiteral("Tab3LblOrden"), QStringLiteral("Ordenado por:"), w));
        PBReorderListBox = new TPBReorderListBox(w);
        PBReorderListBox->setTexts(CuentasFilter::defaultOrder());
        v->addWidget(PBReorderListBox, 1);
        Tab3Opciones = new RadioGroup(QStringLiteral("Tab3Opciones"), QStringLiteral(" Tipo de listado  "),
                                      {QStringLiteral("Crédito disponible"), QStringLiteral("Datos personales")}, w);
        v->addWidget(Tab3Opciones);
        break;
    case 5:
        Label45 = label(QStringLiteral("Label45"), QStringLiteral("(crédito de tiempo)"), w);
        v->insertWidget(1, Label45);
        dates(Tab5DateTime1, Tab5DateTime2);
        Tab5cmbMovimientos = comboBox(QStringLiteral("Tab5cmbMovimientos"), w,
                                      {QStringLiteral("Todos"), QStringLiteral("Cargos"), QStringLiteral("Abonos")});
        form->addRow(label(QStringLiteral("Tab5LblMov"), QStringLiteral("Movimientos:"), w), Tab5cmbMovimientos);
        Tab5Opciones = new RadioGroup(QStringLiteral("Tab5Opciones"), QStringLiteral(" Tipo de listado  "),
                                      {QStringLiteral("Todas las cuentas"), QStringLiteral("Seleccionar cuenta:")}, w);
        v->addWidget(Tab5Opciones);
        Tab5CmbCuentas = comboBox(QStringLiteral("Tab5CmbCuentas"), w);
        v->addWidget(Tab5CmbCuentas);
        connect(Tab5Opciones, &RadioGroup::clicked, this, &TFrmlistados::tab5OpcionesClick);
        break;
    case 6:
    case 7:
        buildArticleFilters(page, w, v, form);
        break;
    case 8:
        dates(Tab8DateTime1, Tab8DateTime2);
        break;
    case 9:
        dates(Tab9DateTime1, Tab9DateTime2);
        Tab9CmbFormato = comboBox(QStringLiteral("Tab9CmbFormato"), w,
                                  {QStringLiteral("Ventas detalladas"), QStringLiteral("Estadística de ventas")});
        form->addRow(label(QStringLiteral("Tab9LblFormato"), QStringLiteral("Formato:"), w), Tab9CmbFormato);
        Tab9Opciones = new RadioGroup(QStringLiteral("Tab9Opciones"), QStringLiteral(" Tipo de listado  "),
                                      {QStringLiteral("Todos"), QStringLiteral("Bono de tiempo:"),
                                       QStringLiteral("Recarga en metálico:"), QStringLiteral("Bono de copias:")}, w);
        v->addWidget(Tab9Opciones);
        Tab9aCmbArts = comboBox(QStringLiteral("Tab9aCmbArts"), w);
        Tab9bCmbArts = comboBox(QStringLiteral("Tab9bCmbArts"), w);
        Tab9cCmbArts = comboBox(QStringLiteral("Tab9cCmbArts"), w);
        for (QComboBox *c : {Tab9aCmbArts, Tab9bCmbArts, Tab9cCmbArts})
            v->addWidget(c);
        connect(Tab9Opciones, &RadioGroup::clicked, this, &TFrmlistados::tab9OpcionesClick);
        break;
    case 11:
        dates(Tab11DateTime1, Tab11DateTime2);
        Tab11Opciones = new RadioGroup(QStringLiteral("Tab11Opciones"), QStringLiteral(" Tipo de estadística "),
                                       {QStringLiteral("Tiempo de utilización"), QStringLiteral("Copias utilizadas")}, w);
        v->addWidget(Tab11Opciones);
        break;
    case 12:
        dates(Tab12DateTime1, Tab12DateTime2);
        Tab12CmbOrden = comboBox(QStringLiteral("Tab12CmbOrden"), w, {QStringLiteral("Tiempo")});
        form->addRow(label(QStringLiteral("Tab12LblOrden"), QStringLiteral("Ordenado por:"), w), Tab12CmbOrden);
        break;
    default:
        break;
    }
    v->addStretch(1);
    return w;
}

// The viewer and its toolbar: zoom, zoom percentage and the page navigator.
QVBoxLayout *TFrmlistados::buildViewer()
{
    auto *right = new QVBoxLayout;
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    spbPreviewWhole = toolButton(QStringLiteral("spbPreviewWhole"), QStringLiteral("Zoom"), bar);
    auto *menu = new QMenu(spbPreviewWhole);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    menu->addAction(QStringLiteral("&Toda la página"))->setObjectName(QStringLiteral("Todalapagina"));
    menu->addAction(QStringLiteral("Ancho de página"))->setObjectName(QStringLiteral("Anchodepagina"));
    menu->addAction(QStringLiteral("100"))->setObjectName(QStringLiteral("N100"));
    spbPreviewWhole->setMenu(menu);
    spbPreviewWhole->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(spbPreviewWhole);
    mskPreviewPercentage = new QLineEdit(bar);
    mskPreviewPercentage->setObjectName(QStringLiteral("mskPreviewPercentage"));
    mskPreviewPercentage->setMaxLength(5);
    mskPreviewPercentage->setFixedWidth(52);
    bar->addWidget(mskPreviewPercentage);
    BtnFirst = toolButton(QStringLiteral("BtnFirst"), QStringLiteral("|<"), bar);
    BtnPrevious = toolButton(QStringLiteral("BtnPrevious"), QStringLiteral("<"), bar);
    mskPreviewPage = new QLineEdit(bar);
    mskPreviewPage->setObjectName(QStringLiteral("mskPreviewPage"));
    mskPreviewPage->setMaxLength(5);
    mskPreviewPage->setFixedWidth(48);
    BtnNext = toolButton(QStringLiteral("BtnNext"), QStringLiteral(">"), bar);
    BtnLast = toolButton(QStringLiteral("BtnLast"), QStringLiteral(">|"), bar);
    bar->addWidget(BtnFirst);
    bar->addWidget(BtnPrevious);
    bar->addWidget(mskPreviewPage);
    bar->addWidget(BtnNext);
    bar->addWidget(BtnLast);
    right->addWidget(bar);
    viewerArea_ = new QWidget(this);
    viewerArea_->setObjectName(QStringLiteral("ViewerArea"));
    auto *va = new QVBoxLayout(viewerArea_);
    va->setContentsMargins(0, 0, 0, 0);
    Viewer = new report::ReportViewer(viewerArea_);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    va->addWidget(Viewer, 1);
    status_ = label(QStringLiteral("ViewerStatus"), QString(), viewerArea_);
    va->addWidget(status_);
    right->addWidget(viewerArea_, 1);

    connect(BtnFirst, &QToolButton::clicked, Viewer, &report::ReportViewer::firstPage);
    connect(BtnPrevious, &QToolButton::clicked, Viewer, &report::ReportViewer::previousPage);
    connect(BtnNext, &QToolButton::clicked, Viewer, &report::ReportViewer::nextPage);
    connect(BtnLast, &QToolButton::clicked, Viewer, &report::ReportViewer::lastPage);
    connect(menu->actions().at(0), &QAction::triggered, this, [this] {
        Viewer->setZoomMode(report::ReportViewer::ZoomMode::WholePage);
        showZoom();
    });
    connect(menu->actions().at(1), &QAction::triggered, this, [this] {
        Viewer->setZoomMode(report::ReportViewer::ZoomMode::PageWidth);
        showZoom();
    });
    connect(menu->actions().at(2), &QAction::triggered, this, [this] {
        Viewer->setZoomPercent(100);
        showZoom();
    });
    // Enter in the page box goes to the page typed; anything else than a number is ignored.
    connect(mskPreviewPage, &QLineEdit::returnPressed, this, [this] {
        if (const auto page = report::pageFromText(mskPreviewPage->text(), Viewer->pageCount()))
            Viewer->setCurrentPage(*page);
        mskPreviewPage->setText(Viewer->currentPage() > 0 ? QString::number(Viewer->currentPage()) : QString());
    });
    connect(mskPreviewPercentage, &QLineEdit::returnPressed, this, [this] {
        Viewer->setZoomPercent(report::zoomFromText(mskPreviewPercentage->text()));
        showZoom();
    });
    connect(Viewer, &report::ReportViewer::pageChanged, this, [this](int page) {
        mskPreviewPage->setText(page > 0 ? QString::number(page) : QString());
        showZoom();
    });
    connect(Viewer, &report::ReportViewer::zoomChanged, this, [this] { showZoom(); });
    return right;
}

void TFrmlistados::dateRange(int page, QWidget *w, QFormLayout *form, QDateEdit *&from, QDateEdit *&to)
{
    from = dateEdit(QStringLiteral("Tab%1DateTime1").arg(page), w);
    to = dateEdit(QStringLiteral("Tab%1DateTime2").arg(page), w);
    form->addRow(label(QStringLiteral("Tab%1Desde").arg(page), QStringLiteral("Desde:"), w), from);
    form->addRow(label(QStringLiteral("Tab%1Hasta").arg(page), QStringLiteral("Hasta:"), w), to);
}

// Stock movements (6) and sales (7): dates, the movement or the format, and all articles, one
// article or a family.
void TFrmlistados::buildArticleFilters(int page, QWidget *w, QVBoxLayout *v, QFormLayout *form)
{
    QDateEdit *&d1 = page == 6 ? Tab6DateTime1 : Tab7DateTime1;
    QDateEdit *&d2 = page == 6 ? Tab6DateTime2 : Tab7DateTime2;
    dateRange(page, w, form, d1, d2);
    if (page == 6) {
        Tab6cmbMovimientos = comboBox(QStringLiteral("Tab6cmbMovimientos"), w,
                                      {QStringLiteral("Estado actual"), QStringLiteral("Entradas detalladas"),
                                       QStringLiteral("Salidas detalladas"), QStringLiteral("Entradas resumidas"),
                                       QStringLiteral("Salidas resumidas")});
        form->addRow(label(QStringLiteral("Tab6LblMov"), QStringLiteral("Movimiento:"), w), Tab6cmbMovimientos);
        connect(Tab6cmbMovimientos, &QComboBox::currentIndexChanged, this, &TFrmlistados::tab6cmbMovimientosChange);
    } else {
        Tab7CmbFormato = comboBox(QStringLiteral("Tab7CmbFormato"), w,
                                  {QStringLiteral("Ventas detalladas"), QStringLiteral("Estadística de ventas")});
        form->addRow(label(QStringLiteral("Tab7LblFormato"), QStringLiteral("Formato:"), w), Tab7CmbFormato);
    }
    auto *opts = new RadioGroup(QStringLiteral("Tab%1Opciones").arg(page), QStringLiteral(" Tipo de listado  "),
                                {QStringLiteral("Todos los artículos"), QStringLiteral("Un artículo:"), QStringLiteral("Familia:")}, w);
    v->addWidget(opts);
    auto *arts = comboBox(QStringLiteral("Tab%1CmbArts").arg(page), w);
    auto *fam = comboBox(QStringLiteral("Tab%1CmbFam").arg(page), w);
    v->addWidget(arts);
    v->addWidget(fam);
    (page == 6 ? Tab6Opciones : Tab7Opciones) = opts;
    (page == 6 ? Tab6CmbArts : Tab7CmbArts) = arts;
    (page == 6 ? Tab6CmbFam : Tab7CmbFam) = fam;
    connect(opts, &RadioGroup::clicked, this, [this, page](int item) { articleOpcionesClick(page, item); });
}

void TFrmlistados::applyLanguage()
{
    lenguaje_.apply(this);
    // Every window of the program carries the program's name after its title: in the venue's
    // language, as the main window's own title.
    QGuiApplication::setApplicationDisplayName(windowTitle());
    Viewer->setLanguage(lenguaje_.language());
    for (RadioGroup *g : findChildren<RadioGroup *>())
        g->setItemTexts(lenguaje_.items(g->objectName() + QStringLiteral(".Items")));
}

bool TFrmlistados::TimerLoadTimer()
{
    timerLoad_.stop();
    if (!login_.exec(false))
        return false;
    db_ = login_.database();
    operador_ = login_.operatorName();
    if (!db_)
        return false;
    try {
        lists_ = loadFilterLists(*db_);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return false;
    }
    if (lists_.idioma + 1 != lenguaje_.language()) {
        lenguaje_.setLanguage(lists_.idioma + 1);
        ProgramLanguage::apply(lenguaje_);
        login_.setLanguage(lists_.idioma + 1);
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), lists_.idioma + 1);
        applyLanguage();
    }
    applyStartState();
    emit started();
    return true;
}

void TFrmlistados::applyStartState()
{
    const QDate today = Clock::instance().now().date();
    for (QDateEdit *d : findChildren<QDateEdit *>())
        d->setDate(today);
    Tab0DateTime2->setTime(QTime(0, 0));
    Tab0DateTime3->setTime(QTime(0, 0));
    Tab0Turno->clear();
    for (const Shift &s : lists_.shifts)
        Tab0Turno->addItem(s.name);
    Tab0Turno->setCurrentIndex(-1);
    for (QComboBox *box : {Tab0operador, Tab1operador}) {
        box->clear();
        // The first entry means every operator, in the operator's language; the filter reads its
        // position, never its text.
        box->addItem(lenguaje_.str(QStringLiteral("TodosOperadores"), QStringLiteral("Todos")), AllOperators);
        box->addItems(lists_.operators);
        const int at = box->findText(operador_, Qt::MatchFixedString);
        box->setCurrentIndex(at >= 0 ? at : 0);
    }
    Tab2CmbPuestos->clear();
    Tab2CmbPuestos->addItems(lists_.stations);
    Tab2Opciones->setItemIndex(0);
    tab2OpcionesClick(0);
    Tab5Opciones->setItemIndex(0);
    Tab5cmbMovimientos->setCurrentIndex(0);
    tab5OpcionesClick(0);
    Tab6cmbMovimientos->setCurrentIndex(0);
    tab6cmbMovimientosChange(0);
    Tab6Opciones->setItemIndex(0);
    articleOpcionesClick(6, 0);
    Tab7CmbFormato->setCurrentIndex(0);
    Tab7Opciones->setItemIndex(0);
    articleOpcionesClick(7, 0);
    Tab9CmbFormato->setCurrentIndex(0);
    Tab9Opciones->setItemIndex(0);
    tab9OpcionesClick(0);
    Tab12CmbOrden->setCurrentIndex(0);

    const QSignalBlocker block(PTImageCombo);
    PTImageCombo->clear();
    // Each kind with a picture of what it lists (the console's picture lists).
    static const QList<QPixmap> menu = IconLibrary::load(QString::fromLatin1(IconLibrary::Menu));
    static const QList<QPixmap> panel = IconLibrary::load(QString::fromLatin1(IconLibrary::PanelSmall));
    static const struct { bool deMenu; int n; } dibujos[KindCount] = {
        {true, 15},  {false, 8},  {false, 0},  {false, 14}, {false, 21}, {false, 21}, {false, 21},
        {true, 2},   {true, 17},  {true, 14},  {false, 17}, {false, 3},  {false, 16},
    };
    for (int k = 0; k < KindCount; ++k)
        PTImageCombo->addItem(QIcon(IconLists::at(dibujos[k].deMenu ? menu : panel, dibujos[k].n)),
                              tr_(QStringLiteral("Item%1").arg(k), kindInfo(k).pageTitle), k);
    PTImageCombo->setCurrentIndex(0);
    MostrarPestana();
}

void TFrmlistados::MostrarPestana()
{
    const int kind = currentKind();
    if (kind >= KindMovMetalico && kind <= KindMovCopias) {
        static const char *const keys[] = {"cred_metalico", "cred_tiempo", "cred_copias"};
        static const char *const texts[] = {"(crédito en metálico)", "(crédito de tiempo)", "(crédito de copias)"};
        const int i = kind - KindMovMetalico;
        Label45->setText(tr_(QString::fromLatin1(keys[i]), QString::fromUtf8(texts[i])));
    }
    if (QWidget *w = pageWidgets_.value(pageOfKind(kind)))
        Pages->setCurrentWidget(w);
}

int TFrmlistados::currentKind() const
{
    const QVariant v = PTImageCombo->currentData();
    return v.isValid() ? v.toInt() : 0;
}

void TFrmlistados::turnoChosen()
{
    const int i = Tab0Turno->currentIndex();
    if (i < 0 || i >= lists_.shifts.size())
        return;
    Tab0DateTime2->setTime(lists_.shifts.at(i).from);
    Tab0DateTime3->setTime(lists_.shifts.at(i).to);
}

void TFrmlistados::tab2OpcionesClick(int item)
{
    if (item == 1) {
        Tab2CmbPuestos->setEnabled(true);
        if (Tab2CmbPuestos->count() > 0)
            Tab2CmbPuestos->setCurrentRow(0);
    } else {
        Tab2CmbPuestos->clearSelection();
        Tab2CmbPuestos->setCurrentRow(-1);
        Tab2CmbPuestos->setEnabled(false);
    }
}

void TFrmlistados::tab5OpcionesClick(int item)
{
    if (item != 1 || !db_) {
        detach(Tab5CmbCuentas);
        return;
    }
    try {
        lists_.accounts = loadAccountLogins(*db_);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    }
    attach(Tab5CmbCuentas, lists_.accounts, {});
}

void TFrmlistados::tab6cmbMovimientosChange(int item)
{
    Tab6DateTime1->setEnabled(item != 0);
    Tab6DateTime2->setEnabled(item != 0);
}

void TFrmlistados::articleOpcionesClick(int page, int item)
{
    QComboBox *arts = page == 6 ? Tab6CmbArts : Tab7CmbArts;
    QComboBox *fam = page == 6 ? Tab6CmbFam : Tab7CmbFam;
    if (item == 1) {
        QStringList texts;
        QVariantList data;
        for (int i = 0; i < lists_.articles.size(); ++i) {
            texts << lists_.articles.at(i).code + QStringLiteral("  ") + lists_.articles.at(i).name;
            data << i;
        }
        attach(arts, texts, data);
        detach(fam);
    } else if (item == 2) {
        QStringList texts;
        QVariantList data;
        for (int i = 0; i < lists_.families.size(); ++i) {
            texts << lists_.families.at(i).name;
            data << i;
        }
        attach(fam, texts, data);
        detach(arts);
    } else {
        detach(arts);
        detach(fam);
    }
}

void TFrmlistados::tab9OpcionesClick(int item)
{
    QComboBox *boxes[] = {Tab9aCmbArts, Tab9bCmbArts, Tab9cCmbArts};
    const QList<Voucher> *lists[] = {&lists_.bonos, &lists_.recargas, &lists_.copias};
    for (int i = 0; i < 3; ++i) {
        if (item == i + 1) {
            QStringList texts;
            QVariantList data;
            for (int j = 0; j < lists[i]->size(); ++j) {
                texts << lists[i]->at(j).code + QStringLiteral("  ") + lists[i]->at(j).description;
                data << j;
            }
            attach(boxes[i], texts, data);
        } else {
            detach(boxes[i]);
        }
    }
}

Filters TFrmlistados::currentFilters() const
{
    Filters f;
    f.caja.day = Tab0DateTime1->date();
    f.caja.from = Tab0DateTime2->time();
    f.caja.to = Tab0DateTime3->time();
    f.caja.operador = Tab0operador->currentIndex() <= 0 ? AllOperators : Tab0operador->currentText();
    f.caja.details = Tab0Opciones->itemIndex() == 1;

    f.tickets.operador = Tab1operador->currentIndex() <= 0 ? AllOperators : Tab1operador->currentText();
    f.tickets.from = Tab1DateTime1->date();
    f.tickets.to = Tab1DateTime2->date();
    f.tickets.details = Tab1Opciones->itemIndex() == 1;

    f.actividad.from = Tab2DateTime1->date();
    f.actividad.to = Tab2DateTime2->date();
    if (Tab2Opciones->itemIndex() == 1)
        f.actividad.station = Tab2CmbPuestos->currentItem() ? Tab2CmbPuestos->currentItem()->text() : QString();

    f.cuentas.order = PBReorderListBox->texts();
    f.cuentas.personal = Tab3Opciones->itemIndex() == 1;

    f.movimientos.from = Tab5DateTime1->date();
    f.movimientos.to = Tab5DateTime2->date();
    f.movimientos.movimiento = MovimientosFilter::Movimiento(qMax(0, Tab5cmbMovimientos->currentIndex()));
    if (Tab5Opciones->itemIndex() == 1)
        f.movimientos.account = Tab5CmbCuentas->currentText();

    auto scope = [this](RadioGroup *opts, QComboBox *arts, QComboBox *fam) {
        ArticleScope s;
        s.kind = ArticleScope::Kind(qMax(0, opts->itemIndex()));
        if (s.kind == ArticleScope::Article) {
            const int i = arts->currentData().isValid() ? arts->currentData().toInt() : -1;
            if (i >= 0 && i < lists_.articles.size()) {
                s.articleCode = lists_.articles.at(i).code;
                s.articleName = lists_.articles.at(i).name;
            }
        } else if (s.kind == ArticleScope::Family) {
            const int i = fam->currentData().isValid() ? fam->currentData().toInt() : -1;
            s.family = i >= 0 && i < lists_.families.size() ? lists_.families.at(i).id : 0;
            s.familyName = i >= 0 && i < lists_.families.size() ? lists_.families.at(i).name : QString();
        }
        return s;
    };
    f.stocks.from = Tab6DateTime1->date();
    f.stocks.to = Tab6DateTime2->date();
    f.stocks.movimiento = StocksFilter::Movimiento(qMax(0, Tab6cmbMovimientos->currentIndex()));
    f.stocks.scope = scope(Tab6Opciones, Tab6CmbArts, Tab6CmbFam);

    f.ventas.from = Tab7DateTime1->date();
    f.ventas.to = Tab7DateTime2->date();
    f.ventas.statistics = Tab7CmbFormato->currentIndex() == 1;
    f.ventas.scope = scope(Tab7Opciones, Tab7CmbArts, Tab7CmbFam);

    f.contador.from = Tab8DateTime1->date();
    f.contador.to = Tab8DateTime2->date();

    f.recargas.from = Tab9DateTime1->date();
    f.recargas.to = Tab9DateTime2->date();
    f.recargas.statistics = Tab9CmbFormato->currentIndex() == 1;
    f.recargas.voucher = RecargasFilter::Voucher(qMax(0, Tab9Opciones->itemIndex()));
    if (f.recargas.voucher != RecargasFilter::Todos) {
        const int v = int(f.recargas.voucher) - 1;
        QComboBox *boxes[] = {Tab9aCmbArts, Tab9bCmbArts, Tab9cCmbArts};
        const QList<Voucher> *lists[] = {&lists_.bonos, &lists_.recargas, &lists_.copias};
        const int i = boxes[v]->currentData().isValid() ? boxes[v]->currentData().toInt() : -1;
        if (i >= 0 && i < lists[v]->size()) {
            f.recargas.code = lists[v]->at(i).code;
            f.recargas.description = lists[v]->at(i).description;
        }
    }

    f.estClientes.from = Tab11DateTime1->date();
    f.estClientes.to = Tab11DateTime2->date();
    f.estClientes.copies = Tab11Opciones->itemIndex() == 1;
    f.estPuestos.from = Tab12DateTime1->date();
    f.estPuestos.to = Tab12DateTime2->date();
    return f;
}

void TFrmlistados::clearViewer()
{
    shown_ = false;
    Viewer->clear();
    mskPreviewPage->clear();
    status_->clear();
}

void TFrmlistados::BtnPreviewClick(bool design)
{
    clearViewer();
    last_.reset();
    if (!db_)
        return;
    const int kind = currentKind();
    ListingContext ctx;
    ctx.tr = &lenguaje_;
    ctx.locale = QLocale();
    ctx.logFolder = logFolder_;
    ctx.venue = lists_.venue;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        last_ = buildListing(kind, currentFilters(), *db_, ctx);
        QApplication::restoreOverrideCursor();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    // The template is read, like the rows, before the right is checked; a refusal shows nothing.
    std::optional<report::Resolved> tpl;
    try {
        tpl = report::openTemplate(last_->templatePath);
    } catch (const report::Error &e) {
        MessageBox::error(this, e.text(), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    const int number = design ? RightDesign : kindInfo(kind).right;
    PermisoInforme p;
    try {
        p = decidirPermisoInforme(*db_, operador_, number, &lenguaje_);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e), tr_(QStringLiteral("Atencion"), QStringLiteral("Atención")));
        return;
    }
    if (!p.allowed) {
        if (p.showRefusal)
            MessageBox::warning(this, p.message, p.caption);
        return;
    }
    if (design) {
        // The designer shows the template with the listing's field names, never its rows.
        report::DesignerOptions o;
        o.caption = QStringLiteral("Template");
        o.palette = {report::ItemKind::Label, report::ItemKind::Calc, report::ItemKind::Image, report::ItemKind::Shape,
                     report::ItemKind::Line, report::ItemKind::DataText, report::ItemKind::DataMemo,
                     report::ItemKind::DataRichText, report::ItemKind::SysVar, report::ItemKind::Variable};
        o.editBands = true;
        o.fields = last_->rows.fields;
        o.formats = listingFormatters(kind).names();
        QStringList labels;
        for (const auto &l : last_->labels)
            labels << l.first;
        o.namesOffered[report::ItemKind::Label] = labels;
        o.language = lenguaje_.language();
        report::ReportDesigner designer(tpl->pathToSave, tpl->tpl, o, this);
        if (designerHook_)
            designerHook_(&designer);
        else
            designer.exec();
        return;
    }
    report::Report rep = listingReport(*last_, std::move(tpl->tpl), Clock::instance().now(), std::nullopt, &lenguaje_);
    report::Document doc = rep.render();
    Viewer->setDocument(std::move(doc));
    showStatus(*last_);
    showZoom();
    shown_ = true;
}

void TFrmlistados::showZoom()
{
    mskPreviewPercentage->setText(QStringLiteral("%1 %").arg(Viewer->zoomPercent()));
}

void TFrmlistados::showStatus(const BuiltListing &b)
{
    QString text = QStringLiteral("%1 %2").arg(b.rows.rows.size()).arg(tr_(QStringLiteral("Filas"), QStringLiteral("filas")));
    if (b.reading) {
        const QString r = readingText(*b.reading, &lenguaje_);
        if (!r.isEmpty())
            text += QStringLiteral(" (") + r + QStringLiteral(")");
    }
    status_->setText(text);
    mskPreviewPage->setText(Viewer->currentPage() > 0 ? QString::number(Viewer->currentPage()) : QString());
}

void TFrmlistados::openHelp()
{
    const QString why = ProgramHelp::open(kindInfo(currentKind()).helpTopic, lenguaje_);
    if (!why.isEmpty())
        MessageBox::info(this, why, lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}

} // namespace orv::reports
