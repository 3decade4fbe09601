/*
 * Builds the station action panel: a scroll area holding three bars, each a header button over a
 * body of item buttons, plus a popup menu with one action per item. Both the item and its menu
 * twin emit accion with the same AccionPuesto, and both are kept in arrays indexed by that enum.
 * mostrar shows items and enables menu entries from the visible-actions bitset, and records which
 * bars have anything. ajustarBarra is the one place that decides a body's visibility and the
 * header's leading mark, from two per-bar flags: collapsed, set by header clicks, and has-items,
 * set by mostrar.
 */
#include "console/grid/ui/AccionesPanel.h"
#include "shared/icons/IconLibrary.h"
#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {
// Styles are keyed on the dynamic properties orvBarra, orvCuerpo and orvItem set on the widgets
// below, so they reach only the panel's own headers, bodies and items.
const char *kEstilo = R"(
QPushButton[orvBarra="true"] {
    color: white; font-weight: bold; text-align: left; padding: 3px 8px; border: none;
    border-top-left-radius: 4px; border-top-right-radius: 4px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3d6ab3, stop:1 #6f93cf);
}
QPushButton[orvBarra="true"]:focus { background: #8fa3e7; }
QWidget[orvCuerpo="true"] { background: #f6f8fc; border: 1px solid #b7c5de; border-top: none; }
QPushButton[orvItem="true"] {
    color: #1f3d7a; text-align: left; padding: 2px 6px; border: 1px solid transparent; background: transparent;
}
QPushButton[orvItem="true"]:hover { color: #0b5fd8; text-decoration: underline; }
QPushButton[orvItem="true"]:focus { border: 1px dotted #3d6ab3; }
)";
}

AccionesPanel::AccionesPanel(const QList<QPixmap> &imagenes, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JvAccionesPanelXPBar"));
    setStyleSheet(QString::fromLatin1(kEstilo));
    auto *fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("JvAccionesScrollBar"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fuera->addWidget(scroll);
    scroll_ = scroll;
    auto *contenido = new QWidget(scroll);
    contenido->setObjectName(QStringLiteral("JvAccionesContenido"));
    contenido->setStyleSheet(QStringLiteral("QWidget#JvAccionesContenido { background: #eef2f8; }"));
    auto *col = new QVBoxLayout(contenido);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(10);
    scroll->setWidget(contenido);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("JvContenidoPopupMenu"));

    for (int b = 0; b < 3; ++b) {
        auto *barra = new QWidget(contenido);
        barra->setObjectName(QStringLiteral("JvXPBarAcciones%1").arg(b));
        auto *lb = new QVBoxLayout(barra);
        lb->setContentsMargins(0, 0, 0, 0);
        lb->setSpacing(0);
        auto *cab = new QPushButton(barra);
        cab->setObjectName(QStringLiteral("JvXPBarAcciones%1Header").arg(b));
        cab->setProperty("orvBarra", true);
        cab->setCursor(Qt::PointingHandCursor);
        cab->setFlat(true);
        cab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cab->setMinimumHeight(24);
        lb->addWidget(cab);
        auto *cuerpo = new QWidget(barra);
        cuerpo->setProperty("orvCuerpo", true);
        cuerpo->setAttribute(Qt::WA_StyledBackground, true);
        auto *li = new QVBoxLayout(cuerpo);
        li->setContentsMargins(4, 4, 4, 4);
        li->setSpacing(0);
        lb->addWidget(cuerpo);
        // A header click toggles its bar only while the bar has visible items; the collapsed state
        // is kept across later mostrar calls, so a bar rolled up stays rolled up when its items
        // return.
        connect(cab, &QPushButton::clicked, this, [this, b] {
            if (!conItems_[b])
                return;
            colapsada_[b] = !colapsada_[b];
            ajustarBarra(b);
        });
        cabeceras_[b] = cab;
        barras_[b] = barra;
        cuerpos_[b] = cuerpo;
        col->addWidget(barra);
    }
    col->addStretch(1);

    // Items are added in InfoAcciones order, which fixes both their order inside each bar and the
    // popup's order; the index into botones_ and menu_ is the enum value, not the loop position.
    for (const AccionInfo &a : InfoAcciones()) {
        const std::size_t i = std::size_t(a.accion);
        auto *btn = new QPushButton(cuerpos_[a.barra]);
        btn->setObjectName(QString::fromLatin1(a.clave));
        btn->setProperty("orvItem", true);
        btn->setText(QString::fromUtf8(a.texto));
        btn->setIcon(QIcon(IconLists::at(imagenes, a.imagen)));
        btn->setIconSize(QSize(16, 16));
        btn->setFlat(true);
        btn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        btn->setMinimumHeight(23);
        btn->setCursor(Qt::PointingHandCursor);
        cuerpos_[a.barra]->layout()->addWidget(btn);
        const AccionPuesto ac = a.accion;
        connect(btn, &QPushButton::clicked, this, [this, ac] { emit accion(ac); });
        botones_[i] = btn;
        QAction *m = popup_->addAction(QIcon(IconLists::at(imagenes, a.imagen)), QString::fromUtf8(a.texto));
        m->setObjectName(QString::fromLatin1(a.clave) + QStringLiteral("Menu"));
        connect(m, &QAction::triggered, this, [this, ac] { emit accion(ac); });
        menu_[i] = m;
        // Separators in the popup follow the last entry of bar 0 and of bar 1.
        if (ac == AccionPuesto::Quitarticket || ac == AccionPuesto::ActivarPuesto)
            popup_->addSeparator();
    }
    // setTextos with an empty translator uses the built-in Spanish texts; mostrar({}) then hides
    // every item, disables every menu entry and marks every bar as having nothing.
    setTextos({});
    mostrar({});
}

void AccionesPanel::setTextos(const TextoClave &tr)
{
    // The header text is set raw before ajustarBarra adds the mark, so a re-translation never
    // stacks marks.
    const TextoClave t = tr ? tr : TextoClave(TextoPorDefecto);
    for (int b = 0; b < 3; ++b) {
        cabeceras_[b]->setText(t(QString::fromLatin1(ClaveBarra(b))));
        ajustarBarra(b);
    }
    for (const AccionInfo &a : InfoAcciones()) {
        const QString s = t(QString::fromLatin1(a.clave));
        botones_[std::size_t(a.accion)]->setText(s);
        menu_[std::size_t(a.accion)]->setText(s);
    }
    ajustarAncho();
}

void AccionesPanel::ajustarAncho()
{
    // The panel never narrows below its widest item, shown or not: the texts are not cut, and the
    // column does not change its width as the selection shows other actions.
    int ancho = 0;
    for (QPushButton *c : cabeceras_)
        ancho = qMax(ancho, c->sizeHint().width());
    for (QPushButton *b : botones_)
        ancho = qMax(ancho, b->sizeHint().width() + 2 * 5);   // the bar's margins and border
    const int barra = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    scroll_->setMinimumWidth(ancho + 2 * 8 + barra);
}

void AccionesPanel::mostrar(const AccionesVisibles &v)
{
    visibles_ = v;
    std::array<bool, 3> algo{};
    for (const AccionInfo &a : InfoAcciones()) {
        const bool on = v.test(std::size_t(a.accion));
        botones_[std::size_t(a.accion)]->setVisible(on);
        menu_[std::size_t(a.accion)]->setEnabled(on);
        algo[a.barra] = algo[a.barra] || on;
    }
    // A bar with nothing to offer keeps its header but cannot be rolled.
    for (int b = 0; b < 3; ++b) {
        conItems_[b] = algo[b];
        ajustarBarra(b);
    }
}

void AccionesPanel::ajustarBarra(int b)
{
    cuerpos_[b]->setVisible(conItems_[b] && !colapsada_[b]);
    QString t = cabeceras_[b]->text();
    // Strips a previous mark and its space before adding the current one; the mark is one of three
    // characters for no items, collapsed or expanded.
    if (t.startsWith(QChar(0x25BE)) || t.startsWith(QChar(0x25B8)) || t.startsWith(QChar(0x2003)))
        t = t.mid(2);
    const QChar marca = !conItems_[b] ? QChar(0x2003) : colapsada_[b] ? QChar(0x25B8) : QChar(0x25BE);
    cabeceras_[b]->setText(QString(marca) + QLatin1Char(' ') + t);
}

bool AccionesPanel::tecla(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        enfocar(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter clicks a focused header, or an item only when visible; with any push button
        // focused the key is consumed even if nothing is clicked, and otherwise it is passed on.
        if (auto *b = qobject_cast<QPushButton *>(focusWidget())) {
            if (b->property("orvBarra").toBool() || b->isVisible())
                b->click();
            return true;
        }
    }
    return false;
}

void AccionesPanel::entrar()
{
    cabeceras_[0]->setFocus(Qt::TabFocusReason);
}

void AccionesPanel::enfocar(int paso)
{
    // The visible headers and the visible items of expanded bars, top to bottom, wrapping.
    QList<QPushButton *> lineas;
    for (int b = 0; b < 3; ++b) {
        lineas.append(cabeceras_[b]);
        if (!cuerpos_[b]->isVisible())
            continue;
        for (const AccionInfo &a : InfoAcciones())
            if (a.barra == b && botones_[std::size_t(a.accion)]->isVisibleTo(this))
                lineas.append(botones_[std::size_t(a.accion)]);
    }
    if (lineas.isEmpty())
        return;
    int i = lineas.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    // Wraps around: with 5 lines and focus on index 4, Down gives (4 + 1 + 5) % 5 = 0; with the
    // focus outside the list, Down starts at the first line and Up at the last.
    i = i < 0 ? (paso > 0 ? 0 : int(lineas.size()) - 1) : (i + paso + int(lineas.size())) % int(lineas.size());
    lineas[i]->setFocus(Qt::OtherFocusReason);
}

} // namespace orv
