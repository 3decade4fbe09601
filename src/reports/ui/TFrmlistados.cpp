/*
 * The listings window. The constructor builds the controls and applies the language file. The
 * first show starts a 200 ms single-shot timer, whose handler runs the login, loads the filter
 * lists from the database, switches to the database's language when it differs, and sets every
 * filter to its start state. If any of these steps fails, the handler emits loginCancelled. The
 * kind combo selects the filter page through MostrarPestana. Preview and design share
 * BtnPreviewClick, print acts on the viewer's current document, and the fourth button opens help.
 */
#include "reports/ui/TFrmlistados.h"
#include "reports/ui/ControlesListados.h"
#include "shared/icons/IconLibrary.h"
#include "reports/Catalogue.h"
#include "shared/login/ui/ProgramLogin.h"
#include "reports/ui/RadioGroup.h"
#include "platform/ProgramHelp.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLanguage.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"
#include "shared/report/ui/ReportViewer.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orv::reports {

using namespace controles;

TFrmlistados::TFrmlistados(ProgramLogin &login, QWidget *parent)
    : QWidget(parent), login_(login), lenguaje_(QStringLiteral("Frmlistados"))
{
    setObjectName(QStringLiteral("Frmlistados"));
    setWindowTitle(QStringLiteral("Listados e informes"));
    // The language comes from the configuration file (1 when absent) and is applied before the
    // controls are built.
    lenguaje_.setLanguage(IniFile(ProgramPaths::configIni()).readInt(QStringLiteral("Language"), QStringLiteral("Language"), 1));
    ProgramLanguage::apply(lenguaje_);
    buildUi();
    // Must follow buildUi, since it reaches the viewer and the radio groups.
    applyLanguage();
    timerLoad_.setObjectName(QStringLiteral("TimerLoad"));
    timerLoad_.setInterval(200);
    timerLoad_.setSingleShot(true);
    connect(&timerLoad_, &QTimer::timeout, this, [this] {
        // False means the login was refused, no database came back, or the lists failed to load.
        if (!TimerLoadTimer())
            emit loginCancelled();
    });
}

TFrmlistados::~TFrmlistados() = default;

void TFrmlistados::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the load; showing the window again does not repeat the login.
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
        // On an available area of 1920 x 1040, 90% is 1728 x 936, capped at 1100 x 800. The inner
        // max keeps the upper bound at or above the minimum, so a 600-wide area still gives 626.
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
    // Pages are kept by page number, so MostrarPestana can reach a kind's page through pageOfKind.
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

    // Does nothing until a preview has produced a document.
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        if (Viewer->document())
            Viewer->printWithDialog(this);
    });

    connect(PTImageCombo, &QComboBox::currentIndexChanged, this, [this] { MostrarPestana(); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { BtnPreviewClick(false); });
    // Design and preview differ only in the flag passed to BtnPreviewClick.
    connect(BtnTemplate, &QPushButton::clicked, this, [this] { BtnPreviewClick(true); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { openHelp(); });
    // Esc presses the help button, the window's cancel button.
    auto *esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(esc, &QAction::triggered, btnCancelar, &QPushButton::click);
    addAction(esc);
    Pages->setCurrentWidget(pageWidgets_.value(0));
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
    // Failing login ends the load, and the timer's handler then emits loginCancelled.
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
    // The database stores the language zero-based, so idioma 0 is language 1. The database's
    // language wins and is written back to the configuration file.
    if (lists_.idioma + 1 != lenguaje_.language()) {
        lenguaje_.setLanguage(lists_.idioma + 1);
        ProgramLanguage::apply(lenguaje_);
        login_.setLanguage(lists_.idioma + 1);
        IniFile(ProgramPaths::configIni()).writeInt(QStringLiteral("Language"), QStringLiteral("Language"), lists_.idioma + 1);
        applyLanguage();
    }
    // Runs only after the lists are loaded, since the start state fills combos from them.
    applyStartState();
    emit started();
    return true;
}

void TFrmlistados::applyStartState()
{
    // Every date filter starts at today and both time filters at midnight.
    const QDate today = Clock::instance().now().date();
    for (QDateEdit *d : findChildren<QDateEdit *>())
        d->setDate(today);
    Tab0DateTime2->setTime(QTime(0, 0));
    Tab0DateTime3->setTime(QTime(0, 0));
    Tab0Turno->clear();
    for (const Shift &s : lists_.shifts)
        Tab0Turno->addItem(s.name);
    // No shift is selected at the start.
    Tab0Turno->setCurrentIndex(-1);
    for (QComboBox *box : {Tab0operador, Tab1operador}) {
        box->clear();
        // The first entry means every operator, in the operator's language; the filter reads its
        // position, never its text.
        box->addItem(lenguaje_.str(QStringLiteral("TodosOperadores"), QStringLiteral("Todos")), AllOperators);
        box->addItems(lists_.operators);
        // Preselects the logged-in operator, with the text compared case-insensitively. Otherwise
        // the "all" entry is selected.
        const int at = box->findText(operador_, Qt::MatchFixedString);
        box->setCurrentIndex(at >= 0 ? at : 0);
    }
    Tab2CmbPuestos->clear();
    Tab2CmbPuestos->addItems(lists_.stations);
    Tab2Opciones->setItemIndex(0);
    // setItemIndex does not emit clicked, so each dependent handler is called directly to set the
    // page's other controls.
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

    // Keeps clear and addItem from calling MostrarPestana for every change; it is called once at
    // the end.
    const QSignalBlocker block(PTImageCombo);
    PTImageCombo->clear();
    // Each kind with a picture of what it lists (the console's picture lists).
    static const QList<QPixmap> menu = IconLibrary::load(QString::fromLatin1(IconLibrary::Menu));
    static const QList<QPixmap> panel = IconLibrary::load(QString::fromLatin1(IconLibrary::PanelSmall));
    // One entry per kind, giving the picture list to use and the index in it.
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
    // The three movement kinds share a page. Only the credit label changes, with i running from 0
    // to 2.
    if (kind >= KindMovMetalico && kind <= KindMovCopias) {
        static const char *const keys[] = {"cred_metalico", "cred_tiempo", "cred_copias"};
        static const char *const texts[] = {"(crédito en metálico)", "(crédito de tiempo)", "(crédito de copias)"};
        const int i = kind - KindMovMetalico;
        Label45->setText(tr_(QString::fromLatin1(keys[i]), QString::fromUtf8(texts[i])));
    }
    // When the kind has no page widget, the current page stays.
    if (QWidget *w = pageWidgets_.value(pageOfKind(kind)))
        Pages->setCurrentWidget(w);
}

int TFrmlistados::currentKind() const
{
    const QVariant v = PTImageCombo->currentData();
    // With no current item, kind 0 is used.
    return v.isValid() ? v.toInt() : 0;
}

void TFrmlistados::openHelp()
{
    // A non-empty return is the reason the help could not be opened, and it is shown to the
    // operator.
    const QString why = ProgramHelp::open(kindInfo(currentKind()).helpTopic, lenguaje_);
    if (!why.isEmpty())
        MessageBox::info(this, why, lenguaje_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}

} // namespace orv::reports
