#pragma once
#include <QVariant>
#include <functional>

namespace orv::detail {

// Replaces SQLite's NOCASE collation and LIKE on the connection behind Qt's driver handle with
// ones that ignore the case of every letter, not only of ASCII ones. False when it cannot.
bool installCaseRules(const QVariant &handle);

// Calls *f on the connection's thread after each commit with the frames its write-ahead log holds,
// in place of SQLite's own checkpoint after commits; null f brings that checkpoint back.
bool setCommitHook(const QVariant &handle, std::function<void(int)> *f);

} // namespace orv::detail
