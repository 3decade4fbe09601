#pragma once
// A folder the programs can no longer write in, as a disk turned read-only leaves it, and back:
// immutable where this user may set that (root), read-only otherwise. Header-only.
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvtest {

// Whether a file can be made in the folder now.
inline bool carpetaEscribible(const QString &dir)
{
    const QByteArray prueba = QFile::encodeName(dir + "/.prueba-escritura");
    const int fd = ::open(prueba.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(prueba.constData());
    return true;
}

// True when the folder ends as asked (unwritable with sin, writable without).
inline bool carpetaSinEscritura(const QString &dir, bool sin)
{
    const QByteArray ruta = QFile::encodeName(dir);
    if (const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = sin ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    ::chmod(ruta.constData(), sin ? 0555 : 0755);
    return carpetaEscribible(dir) != sin;
}

} // namespace orvtest
