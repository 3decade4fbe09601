#include "platform/SingleInstance.h"
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace orv {

static QString lockFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    return dir;
}

SingleInstance::SingleInstance(const QString &name)
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(QDir::home().absolutePath().size());   // any stable per-user tag
    path_ = lockFolder() + QLatin1Char('/') + name + QLatin1Char('-') + user + QStringLiteral(".lock");
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);   // only a dead owner makes a lock stale, never its age
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (lock_->isLocked() || lock_->tryLock(0))
        return true;
    // Only a lock held by a running console stops this one; a folder where no lock can be made
    // does not keep the console from starting.
    return lock_->error() != QLockFile::LockFailedError;
}

} // namespace orv
