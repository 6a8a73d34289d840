/*
 * Turns system error numbers into messages for the user. It also gives the settings file its
 * descriptor holder and its full-write loop.
 */
#include "settings/SystemFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace settings {

QString systemErrorText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件或文件夹不存在");
    case EISDIR:
        return QStringLiteral("同名的文件夹占用了这个文件名");
    case EFBIG:
        return QStringLiteral("文件超出了系统允许的大小");
    default:
        // Other errors use the C library's text, read in the local encoding.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

FileDescriptor::~FileDescriptor() {
    // A negative descriptor from a failed open is never closed.
    if (fd >= 0)
        ::close(fd);
}

int writeAll(int fd, const char* data, qsizetype size) {
    for (qsizetype written = 0; written < size;) {
        const ssize_t put = ::write(fd, data + written, size_t(size - written));
        // Short writes carry on from where they stopped: if 3 of 10 bytes go out, the next call
        // writes the remaining 7. Only an interrupted call is retried, and any other error is
        // returned.
        if (put >= 0)
            written += put;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace settings
