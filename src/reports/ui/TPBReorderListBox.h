#pragma once
// The accounts listing's sort list: a list box whose items the operator reorders by dragging one
// with the mouse onto another (it takes that item's place) or below the last (it goes to the end);
// near the top or bottom edge the list scrolls a line per move. The item's text follows the
// pointer and a line shows where it will land; Esc cancels.
//
// The drag stays inside the list, so the list moves the item itself from its own mouse events
// rather than through the system's drag and drop, which would also remove the dragged row when
// the drop is reported as a move.
#include <QListWidget>

class QLabel;

namespace orv::reports {

class TPBReorderListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TPBReorderListBox(QWidget *parent = nullptr);
    QStringList texts() const;
    void setTexts(const QStringList &texts);
    // The drop of the item at `dragged` at a point of the viewport (what a drop does).
    void ReorderDragDrop(int dragged, const QPoint &viewportPos);
    bool isDragging() const { return dragging_; }

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ReorderStartDrag();
    void ReorderDragOver(const QPoint &viewportPos);
    void BuildDragImage(const QString &text);
    void endDrag();
    // Where a drop at the point would put the item, as a row before which it goes (count() = at
    // the end); -1 when it would not move.
    int dropRow(const QPoint &viewportPos) const;

    int dragged_ = -1;
    QPoint pressPos_;
    QPoint overPos_;
    bool dragging_ = false;
    QLabel *dragImage_ = nullptr;
};

} // namespace orv::reports
