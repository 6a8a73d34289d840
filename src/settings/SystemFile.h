#pragma once

#include <QString>
#include <QtGlobal>

namespace settings {

// Small pieces for reading and writing files with the system's own calls, which tell why they failed.

// Why a file could not be read or written, from the system's error number, in words for the user.
QString systemErrorText(int error);

// A file descriptor, closed however we leave.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();
    const int fd;
};

// Writes all `size` bytes, going on after interruptions. Returns 0, or the system's error number.
int writeAll(int fd, const char* data, qsizetype size);

} // namespace settings
