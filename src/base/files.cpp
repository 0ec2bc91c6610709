#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// The open flags of a stdio mode; -1 for a mode that is none.
int OpenFlags(const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            return update ? O_RDWR : O_RDONLY;
        case 'w':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default:
            return -1;
    }
}

std::FILE* Refuse(int* refusal, int reason) {
    if (refusal != nullptr) *refusal = reason;
    return nullptr;
}

}  // namespace

std::FILE* OpenRegularFile(const char* name, const char* mode, int* refusal) {
    if (refusal != nullptr) *refusal = FileOpened;
    const int flags = OpenFlags(mode);
    if (name == nullptr || flags < 0) return Refuse(refusal, FileUnavailable);
    // Refused before the open, so that nothing is truncated or created in its place; the test
    // after the open covers a file swapped in between.
    struct stat status;
    if (stat(name, &status) == 0 && !S_ISREG(status.st_mode))
        return Refuse(refusal, FileNotRegular);
    // Non-blocking, the open of a FIFO returns at once (or fails when no one reads a FIFO opened
    // for writing); the flag is taken off again for the reads and writes of a regular file.
    const int fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return Refuse(refusal, FileUnavailable);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return Refuse(refusal, FileNotRegular);
    }
    const int statusFlags = fcntl(fd, F_GETFL);
    std::FILE* file = statusFlags >= 0 && fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) == 0
                          ? fdopen(fd, mode)
                          : nullptr;
    if (file == nullptr) {
        close(fd);
        return Refuse(refusal, FileUnavailable);
    }
    return file;
}
