#pragma once

#include <cstddef>
#include <functional>

// Reads fd from where it stands to its end, in pieces of up to 64 KB, and hands each piece to
// take in order; a read cut short by a signal is tried again. True at the end of the file.
// False with errno set when a read fails, or when take returns false (take sets errno then).
bool readChunks(int fd, const std::function<bool(const char *data, size_t size)> &take);
