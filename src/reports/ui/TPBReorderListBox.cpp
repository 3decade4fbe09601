/*
 * Moves a list item through the list's own mouse events rather than the system's drag and drop. A
 * left press on an item records its row in dragged_. Once the pointer has moved the platform's
 * start-drag distance, dragging_ is set and a label with the item's text appears. Later moves
 * track the pointer, scroll near the edges and repaint a drop line. A release inside the viewport
 * rebuilds the list through reorderItems. endDrag only clears dragging_ and hides the label, so
 * every caller resets dragged_ itself, which returns later moves to the base class.
 */
#include "reports/ui/TPBReorderListBox.h"
#include "reports/Reorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace orv::reports {

TPBReorderListBox::TPBReorderListBox(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("PBReorderListBox"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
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

// The scroll value is read before setTexts clears and refills the list and is put back afterwards,
// so the view does not jump. A point below every item passes -1 as the target. When reorderItems
// gives back the same list nothing is rebuilt. The moved text is selected by indexOf, so among
// equal texts the first one gets the selection.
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

// Example with 5 items: dragging row 1 over row 1 gives -1; dragging row 1 below the items gives
// 5, the end; dragging row 4, the last one, below the items gives -1 because it is already at the
// end.
int TPBReorderListBox::dropRow(const QPoint &viewportPos) const
{
    if (dragged_ < 0 || !viewport()->rect().contains(viewportPos))
        return -1;
    const QModelIndex at = indexAt(viewportPos);
    const int target = at.isValid() ? at.row() : -1;
    if (target == dragged_ || (target < 0 && dragged_ == count() - 1))
        return -1;
    return target < 0 ? count() : target;
}

void TPBReorderListBox::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first, so the pressed item is current before its row is taken as the
    // dragged one. A drag left over from before is ended.
    QListWidget::mousePressEvent(event);
    endDrag();
    dragged_ = -1;
    if (event->button() != Qt::LeftButton)
        return;
    pressPos_ = event->position().toPoint();
    // Only an item that was pressed (and so is now the selected one) can be dragged.
    if (indexAt(pressPos_).isValid())
        dragged_ = currentRow();
}

void TPBReorderListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (dragged_ < 0) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {   // the button went up where the list did not see it
        endDrag();
        dragged_ = -1;
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The drag begins only past the start-drag distance in Manhattan length. A press at (10,10)
    // followed by a move to (14,13) measures 4 + 3 = 7.
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        ReorderStartDrag();
    if (dragging_)
        ReorderDragOver(pos);
    event->accept();
}

void TPBReorderListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Without a started drag the release goes to the base class, so a plain click selects as
    // usual.
    if (!dragging_) {
        dragged_ = -1;
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The row is copied before dragged_ is reset, because the drop below still needs it.
    const int dragged = dragged_;
    const bool inside = viewport()->rect().contains(pos);
    endDrag();
    dragged_ = -1;
    // The base class saw no move events during the drag, so its interaction state is set back to
    // none.
    setState(NoState);
    if (inside)   // dropped outside the list: nothing moves
        ReorderDragDrop(dragged, pos);
    event->accept();
}

bool TPBReorderListBox::event(QEvent *e)
{
    // While dragging, Esc belongs to the drag, not to the window's cancel button.
    if (e->type() == QEvent::ShortcutOverride && dragging_ && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    return QListWidget::event(e);
}

void TPBReorderListBox::keyPressEvent(QKeyEvent *event)
{
    // Esc ends the drag without a drop. Resetting dragged_ sends further moves back to the base
    // class.
    if (dragging_ && event->key() == Qt::Key_Escape) {
        endDrag();
        dragged_ = -1;
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPBReorderListBox::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the drop line is drawn over the items.
    QListWidget::paintEvent(event);
    if (!dragging_)
        return;
    const int row = dropRow(overPos_);
    if (row < 0 || count() == 0)
        return;
    // The line the item will land above (below the last item: at the end).
    const int y = row < count() ? visualItemRect(item(row)).top() : visualItemRect(item(count() - 1)).bottom() + 1;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawLine(0, y, viewport()->width(), y);
}

void TPBReorderListBox::ReorderStartDrag()
{
    // The row may be gone if the list changed after the press; the drag is then dropped
    // altogether.
    QListWidgetItem *it = item(dragged_);
    if (!it) {
        dragged_ = -1;
        return;
    }
    dragging_ = true;
    BuildDragImage(it->text());
}

void TPBReorderListBox::BuildDragImage(const QString &text)
{
    // The label is made once as a child of the viewport and reused for every drag. It ignores the
    // mouse, so the viewport still gets the events under the pointer, and it takes the list's
    // highlight colours and font.
    if (!dragImage_) {
        dragImage_ = new QLabel(viewport());
        dragImage_->setObjectName(QStringLiteral("DragImage"));
        dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
        dragImage_->setAutoFillBackground(true);
        QPalette pal = dragImage_->palette();
        pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
        dragImage_->setPalette(pal);
        dragImage_->setFont(font());
    }
    dragImage_->setText(text);
    dragImage_->adjustSize();
}

void TPBReorderListBox::ReorderDragOver(const QPoint &viewportPos)
{
    overPos_ = viewportPos;
    // Within 4 pixels of the top or 5 of the bottom the list scrolls one line per move.
    if (viewportPos.y() <= 4)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (viewport()->height() - viewportPos.y() <= 5)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (dragImage_) {
        // The label sits 12 pixels right of the pointer, centred on it vertically.
        dragImage_->move(viewportPos + QPoint(12, -dragImage_->height() / 2));
        dragImage_->show();
        dragImage_->raise();
    }
    viewport()->update();
}

void TPBReorderListBox::endDrag()
{
    // Calling this with no drag under way changes nothing, so the press handler can call it every
    // time.
    if (!dragging_)
        return;
    dragging_ = false;
    if (dragImage_)
        dragImage_->hide();
    viewport()->update();
}

} // namespace orv::reports
