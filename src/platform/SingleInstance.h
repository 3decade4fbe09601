#pragma once
// One instance of a program per user: a lock file in the user's runtime folder (a temporary folder when there is
// none). A console that crashed leaves a stale lock, which the next start takes over.
#include <QString>
#include <memory>

class QLockFile;

namespace orv {

class SingleInstance {
public:
    // name: the lock's name ("Tavrel" for the console).
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    // False when another running process holds the lock; true otherwise (also when no lock can be
    // made in that folder: that must not keep the console from starting).
    bool acquire();
    QString lockPath() const { return path_; }
private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace orv
