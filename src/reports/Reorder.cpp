/*
 * Moves one item of a list to its drop position and returns a new list.
 */
#include "reports/Reorder.h"

namespace orv::reports {

QStringList reorderItems(const QStringList &items, int dragged, int target)
{
    // An out-of-range drag, a drop on the item itself, or a target past the end returns the list
    // unchanged.
    if (dragged < 0 || dragged >= items.size() || target == dragged || target >= items.size())
        return items;
    QStringList out = items;
    const QString item = out.takeAt(dragged);
    if (target < 0) {
        out.append(item);
        return out;
    }
    if (dragged < target)
        --target;
    out.insert(target, item);
    return out;
}

} // namespace orv::reports
