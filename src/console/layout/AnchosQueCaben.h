#pragma once
// Column widths shown in a list narrower than its columns, without any window.
#include <QList>

namespace orv {

// The widths to show the columns at in `disponible` pixels. The last column stretches over what
// is left, so it needs only its title. While the wanted widths do not fit, every other column
// gives up, in proportion, what it has beyond its title (never below it).
QList<int> AnchosQueCaben(const QList<int> &queridos, const QList<int> &titulos, int disponible);

} // namespace orv
