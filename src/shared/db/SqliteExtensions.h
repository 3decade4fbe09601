#pragma once
#include <QVariant>
#include <functional>

namespace orv::detail {

// Replaces SQLite's NOCASE collation and LIKE on the connection behind Qt's driver handle with
// ones that ignore the case of every letter, not only of ASCII ones. False when it cannot.
bool installCaseRules(const QVariant &handle);

// Calls *f on the connection's thread after each commit, once its write lock is released, with
// the frames its write-ahead log holds; what f returns is the statement's result (SQLITE_OK, or an
// error the statement reports though its commit stands). It takes the place of SQLite's own
// checkpoint after commits.
bool setCommitHook(const QVariant &handle, std::function<int(int)> *f);
// What a connection does after each commit unless its disk work is set aside: the log synced on
// this thread, so the commit is on disk when the statement returns, as with synchronous=FULL but
// without holding the write lock meanwhile, and SQLite's own checkpoint after commits. A log that
// cannot be synced is logged, not reported to the statement: its commit stands.
std::function<int(int)> commitsSincronizados(const QVariant &handle, const QString &archivo);

} // namespace orv::detail
