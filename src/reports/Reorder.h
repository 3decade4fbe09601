#pragma once
// Moving one item of a list to where it was dropped, as the accounts listing's sort list does:
// the target is the item under the drop point, or the end when it fell below the last item; when
// the dragged item stood before the target, the target moves up by one after the removal.
#include <QStringList>

namespace orv::reports {

// target: the index of the item under the drop point, or -1 below the last item.
QStringList reorderItems(const QStringList &items, int dragged, int target);

} // namespace orv::reports
