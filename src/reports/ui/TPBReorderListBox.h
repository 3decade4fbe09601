#pragma once
// The accounts listing's sort list: a list box whose items the operator reorders by dragging one
// onto another (it takes that item's place) or below the last (it goes to the end); near the top
// or bottom edge the list scrolls.
#include <QListWidget>

namespace orv::reports {

class TPBReorderListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TPBReorderListBox(QWidget *parent = nullptr);
    QStringList texts() const;
    void setTexts(const QStringList &texts);
    // The drop of the item at `dragged` at a point of the viewport (what a drop does).
    void ReorderDragDrop(int dragged, const QPoint &viewportPos);

protected:
    void dropEvent(QDropEvent *event) override;
};

} // namespace orv::reports
