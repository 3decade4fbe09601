/*
 * Turns the widget's own actions into a wrapping row of buttons. Each added action gets a
 * text-only, auto-raised tool button, or an 8-pixel blank for a separator. That widget is tagged
 * with its action and placed in a layout at the action's position. The layout sets items left to
 * right, starts a new row when the next would pass the right edge, and reports its height for a
 * given width. Later change and removal events find the tagged widget to show, hide or delete it.
 */
#include "console/accounts/ui/BarraFluida.h"
#include <QActionEvent>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

namespace orv {

namespace {

// Lays its items left to right and starts a new row where the width ends.
class FilasLayout : public QLayout {
public:
    explicit FilasLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(2, 2, 2, 2); }
    ~FilasLayout() override
    {
        // Deletes only the QWidgetItem wrappers made in insertWidgetAt; the widgets are children
        // of the bar.
        while (QLayoutItem *i = takeAt(0))
            delete i;
    }
    void addItem(QLayoutItem *i) override { items_.append(i); }
    void insertWidgetAt(int pos, QWidget *w)
    {
        addChildWidget(w);
        // The index is clamped, so an index of -1 (action not found) puts the widget first, and a
        // too-large one puts it last.
        items_.insert(qBound(0, pos, int(items_.size())), new QWidgetItem(w));
        invalidate();
    }
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int i) const override { return items_.value(i); }
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return colocar(QRect(0, 0, w, 0), false); }
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        colocar(r, true);
    }
    // The hint is the widest single item plus margins, so the bar may be squeezed to one button
    // per row; its real height comes from heightForWidth.
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        QSize s;
        for (QLayoutItem *i : items_)
            if (!i->isEmpty())
                s = s.expandedTo(i->minimumSize());
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    int colocar(const QRect &r, bool mover) const
    {
        const QMargins m = contentsMargins();
        const QRect zona = r.marginsRemoved(m);
        const int sep = 2;
        int x = zona.x(), y = zona.y(), alto = 0;
        for (QLayoutItem *i : items_) {
            if (i->isEmpty())
                continue;
            const QSize s = i->sizeHint();
            // Wraps only when the row already holds an item, so a button wider than the area sits
            // alone on its row. With margins of 2, a width of 104 (area x 2..101) and 60-wide
            // buttons, the second button's 64+60 > 102 sends it to a new row.
            if (x + s.width() > zona.right() + 1 && alto > 0) {
                x = zona.x();
                y += alto + sep;
                alto = 0;
            }
            if (mover)
                i->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + sep;
            alto = std::max(alto, s.height());
        }
        // The height is measured from r's top and includes both margins. One row of 20-pixel
        // buttons with margins of 2 gives 2+20+2 = 24.
        return y + alto - r.y() + m.bottom();
    }
    QList<QLayoutItem *> items_;
};

} // namespace

BarraFluida::BarraFluida(QWidget *parent) : QWidget(parent)
{
    // The new layout installs itself on this widget; actionEvent gets it back through layout()
    // with a static_cast.
    new FilasLayout(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QAction *BarraFluida::addSeparator()
{
    auto *a = new QAction(this);
    a->setSeparator(true);
    addAction(a);
    return a;
}

QToolButton *BarraFluida::boton(QAction *a) const
{
    // Separators have no button, so they give null here, as does an action not on this bar.
    for (QToolButton *b : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (b->defaultAction() == a)
            return b;
    return nullptr;
}

void BarraFluida::actionEvent(QActionEvent *e)
{
    auto *filas = static_cast<FilasLayout *>(layout());
    QAction *a = e->action();
    switch (e->type()) {
    case QEvent::ActionAdded: {
        QWidget *w = nullptr;
        if (a->isSeparator()) {
            w = new QWidget(this);
            w->setFixedSize(8, 1);
        } else {
            auto *b = new QToolButton(this);
            b->setDefaultAction(a);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            b->setAutoRaise(true);
            w = b;
        }
        // The Changed and Removed cases find the widget through this property by scanning the
        // direct children.
        w->setProperty("orvAccion", QVariant::fromValue(static_cast<QObject *>(a)));
        w->setVisible(a->isVisible());
        // actions() already holds the new action just before `before`, so before's index is the
        // slot the new widget takes.
        filas->insertWidgetAt(e->before() ? actions().indexOf(e->before()) : filas->count(), w);
        break;
    }
    case QEvent::ActionChanged:
        // Only visibility is followed here; the button's text and state come from its default
        // action. The invalidate call re-lays the rows.
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->property("orvAccion").value<QObject *>() == a)
                w->setVisible(a->isVisible());
        filas->invalidate();
        updateGeometry();
        break;
    case QEvent::ActionRemoved:
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->property("orvAccion").value<QObject *>() == a)
                delete w;
        break;
    default: break;
    }
    QWidget::actionEvent(e);
}

} // namespace orv
