#pragma once
#include <QVariant>

namespace orv::detail {

// Replaces SQLite's NOCASE collation and LIKE on the connection behind Qt's driver handle with
// ones that ignore the case of every letter, not only of ASCII ones. False when it cannot.
bool installCaseRules(const QVariant &handle);

} // namespace orv::detail
