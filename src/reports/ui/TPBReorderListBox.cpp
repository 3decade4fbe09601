#include "reports/ui/TPBReorderListBox.h"
#include "reports/Reorder.h"

#include <QDropEvent>
#include <QScrollBar>

namespace orv::reports {

TPBReorderListBox::TPBReorderListBox(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("PBReorderListBox"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setAutoScroll(true);
    setAutoScrollMargin(5);
}

QStringList TPBReorderListBox::texts() const
{
    QStringList t;
    for (int i = 0; i < count(); ++i)
        t << item(i)->text();
    return t;
}

void TPBReorderListBox::setTexts(const QStringList &texts)
{
    clear();
    addItems(texts);
}

void TPBReorderListBox::ReorderDragDrop(int dragged, const QPoint &viewportPos)
{
    const QModelIndex at = indexAt(viewportPos);
    const int top = verticalScrollBar()->value();
    const QStringList before = texts();
    const QStringList after = reorderItems(before, dragged, at.isValid() ? at.row() : -1);
    if (after == before)
        return;
    const QString moved = before.value(dragged);
    setTexts(after);
    setCurrentRow(int(after.indexOf(moved)));
    verticalScrollBar()->setValue(top);
}

void TPBReorderListBox::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    ReorderDragDrop(currentRow(), event->position().toPoint());
    // The move is done here; the view must not remove the dragged row a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace orv::reports
