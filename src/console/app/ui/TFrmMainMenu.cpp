// The main window's menu: its items and pictures, and what the File, Go and Help items do.
#include "console/app/ui/TFrmMain.h"
#include "console/app/ProgramLauncher.h"
#include "console/app/ui/TFrmAcercade.h"
#include "console/app/ui/TXPMenuItemPainter.h"
#include "shared/login/ui/ProgramLogin.h"
#include "platform/MessageBox.h"
#include "platform/ProgramHelp.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace orv {

namespace {

// One row of the menu table: the top menu it goes under (a name from kTopMenus), the action's
// object name ("-" makes a separator), its caption, and an index into the menu picture lists.
struct MenuItem {
    const char *menu;
    const char *name;
    const char *caption;
    int image;
    int hiddenImage;   // -1: not a panel toggle
};

// Rows appear in this order within each menu. For every panel toggle the shown picture sits just
// before the hidden one (2/3, 4/5 and so on), which setMenuShown relies on.
const MenuItem kMenu[] = {
    {"Archivo", "Preferencias", "Preferencias...", 0, -1},
    {"Archivo", "CambiodeOperador", "Cambio de Operador...", 21, -1},
    {"Archivo", "-", "", -1, -1},
    {"Archivo", "Salir", "Salir", 1, -1},
    {"Ver", "PanelDeNavegacion", "Panel de navegación", 2, 3},
    {"Ver", "Acciones", "Acciones", 4, 5},
    {"Ver", "MonitorDeImpresiones", "Monitor de impresiones", 6, 7},
    {"Ver", "Mensajes", "Conversaciones", 8, 9},
    {"Ver", "BarraDeEstado", "Barra de estado", 10, 11},
    {"Ver", "-", "", -1, -1},
    {"Ver", "RestaurarEscritorioPredeterminado", "Restaurar escritorio predeterminado", 12, -1},
    {"Ir", "Equipos", "Equipos", 13, -1},
    {"Ir", "Supervision", "Supervisión", 14, -1},
    {"Ir", "-", "", -1, -1},
    {"Ir", "VentadeTPV", "Venta de TPV...", 15, -1},
    {"Ir", "Consoladecontrolremoto", "Consola de control remoto...", 16, -1},
    {"Ir", "Informes", "Informes...", 17, -1},
    {"Ayuda", "AyudaDeControl", "Ayuda de Orvenda 2008", 18, -1},
    {"Ayuda", "-", "", -1, -1},
    {"Ayuda", "AcercaDe", "Acerca de ...", 19, -1},
};

// The menu bar's order. The name is the key kMenu rows use, and the "&" in a caption marks the
// keyboard mnemonic letter.
const struct { const char *name; const char *caption; } kTopMenus[] = {
    {"Archivo", "&Archivo"}, {"Ver", "&Ver"}, {"Ir", "&Ir"}, {"Ayuda", "A&yuda"},
};

} // namespace

QAction *TFrmMain::menuAction(const QString &name) const
{
    // Unknown names give nullptr rather than an action.
    return actions_.value(name, nullptr);
}

// Top menus are built before the items, because each item looks its menu up by name in menus_.
// buildPanels connects the View toggles through actions_, so it needs this method to have run
// first.
void TFrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("JvMainMenu"));
    painter_ = new TXPMenuItemPainter;
    // Parented to the window, so the style is deleted with it.
    painter_->setParent(this);
    bar->setStyle(painter_);
    for (const auto &m : kTopMenus) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menu->setStyle(painter_);
        menus_.insert(QString::fromLatin1(m.name), menu);
        // A click on a menu title leaves no control active: the panels' headers go back to rest.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // Only focus inside this window is cleared; a focused widget elsewhere is left alone.
            if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
                f->clearFocus();
        });
    }
    for (const MenuItem &item : kMenu) {
        QMenu *menu = menus_.value(QString::fromLatin1(item.menu));
        if (QLatin1String(item.name) == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setIconVisibleInMenu(true);
        setMenuImage(a, item.image);
        // Kept on the action so setMenuShown can switch a toggle's picture later; it is -1 for
        // items that are not toggles.
        a->setProperty("orvHiddenImage", item.hiddenImage);
        // Keyed by object name; every connect below looks its action up by that name.
        actions_.insert(a->objectName(), a);
    }
    connect(actions_["Preferencias"], &QAction::triggered, this, &TFrmMain::PreferenciasClick);
    connect(actions_["CambiodeOperador"], &QAction::triggered, this, &TFrmMain::CambiodeOperadorClick);
    connect(actions_["Salir"], &QAction::triggered, this, &TFrmMain::SalirClick);
    connect(actions_["VentadeTPV"], &QAction::triggered, this, &TFrmMain::VentadeTPVClick);
    connect(actions_["Consoladecontrolremoto"], &QAction::triggered, this, &TFrmMain::ConsoladecontrolremotoClick);
    connect(actions_["Informes"], &QAction::triggered, this, &TFrmMain::InformesClick);
    connect(actions_["AyudaDeControl"], &QAction::triggered, this, &TFrmMain::AyudaDeControlClick);
    connect(actions_["AcercaDe"], &QAction::triggered, this, &TFrmMain::AcercaDeClick);
    // Ir > Equipos and Ir > Supervisión: the page, with the focus on its tree.
    for (int page : {0, 1})
        connect(actions_[page == 0 ? "Equipos" : "Supervision"], &QAction::triggered, this, [this, page] {
            setNavigationPage(page);
            // A hidden widget cannot take the focus, so the tree is focused only once the page
            // shows it.
            if (auto *tree = jvNavegacion_->findChild<QWidget *>(QStringLiteral("JvNavegacionTreeView%1").arg(page)); tree && tree->isVisible())
                tree->setFocus(Qt::OtherFocusReason);
        });
    connect(actions_["RestaurarEscritorioPredeterminado"], &QAction::triggered, this,
            &TFrmMain::RestaurarEscritorioPredeterminadoClick);
}

void TFrmMain::setMenuImage(QAction *a, int image)
{
    // The menu's picture and, for a disabled item, its grey twin at the same position.
    QIcon icon(IconLists::at(icons_.menu, image));
    const QPixmap disabled = IconLists::at(icons_.disabledMenu, image);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    a->setIcon(icon);
    // Records the index now in use on the action.
    a->setProperty("orvImage", image);
}

// Only for panel toggles. A shown panel takes the picture just before its hidden one; for
// Mensajes, hiddenImage 9 gives 8 when shown and 9 when hidden.
void TFrmMain::setMenuShown(const QString &item, bool shown)
{
    QAction *a = actions_.value(item);
    const int hidden = a->property("orvHiddenImage").toInt();
    setMenuImage(a, shown ? hidden - 1 : hidden);
}

void TFrmMain::PreferenciasClick() { iniciarPrograma(QStringLiteral("Parametros")); }
void TFrmMain::VentadeTPVClick() { iniciarPrograma(QStringLiteral("TPV")); }
void TFrmMain::ConsoladecontrolremotoClick()
{
    // The remote console has its own notice naming the missing program, as information rather than
    // the generic warning iniciarPrograma gives.
    if (!ProgramLauncher::start(QStringLiteral("Kestrow")))
        MessageBox::info(this, tr2(QStringLiteral("NoControlRemoto"),
                                   QStringLiteral("El programa de control remoto (Kestrow) no está instalado en la carpeta de los programas.")),
                         tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}
void TFrmMain::InformesClick() { iniciarPrograma(QStringLiteral("Reports")); }
void TFrmMain::AyudaDeControlClick()
{
    // An empty string means the help opened; any other text is the reason, shown to the user.
    const QString why = ProgramHelp::open({}, lenguaje_);
    if (!why.isEmpty())
        MessageBox::info(this, why, tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}

void TFrmMain::iniciarPrograma(const QString &name)
{
    // The warning is the translated text, a space, the program name and a full stop, e.g. "…
    // iniciar el programa TPV.".
    if (!ProgramLauncher::start(name))
        MessageBox::warning(this, tr2(QStringLiteral("NoPrograma"), QStringLiteral("No se ha podido iniciar el programa")) + QLatin1Char(' ')
                                      + name + QLatin1Char('.'),
                            tr2(QStringLiteral("Atencion"), QStringLiteral("Atención")));
}
void TFrmMain::SalirClick() { close(); }

void TFrmMain::CambiodeOperadorClick()
{
    // The operator shown changes only when the login is accepted; a cancelled dialog keeps the
    // current one.
    if (login_.exec(true))
        showOperator(login_.operatorName());
}

void TFrmMain::AcercaDeClick()
{
    // A modal dialog in the window's language and font, destroyed when it closes.
    TFrmAcercade dlg(lenguaje_.language(), font(), this);
    dlg.exec();
}

} // namespace orv
