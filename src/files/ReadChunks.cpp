/*
 * Drains a descriptor through one stack buffer that each read overwrites, so take must use or copy
 * its piece before it returns.
 */
#include "ReadChunks.h"

#include <cerrno>
#include <unistd.h>

bool readChunks(int fd, const std::function<bool(const char *data, size_t size)> &take)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!take(buffer, size_t(got)))
            return false;
    }
}
