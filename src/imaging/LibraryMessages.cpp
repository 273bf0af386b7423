/*
 * Gives libtiff one empty function as its process-wide warning and error handler, installed once
 * however many threads call.
 */
#include "imaging/LibraryMessages.h"

#include <tiffio.h>

#include <cstdarg>
#include <mutex>

namespace {

void dropTiffMessage(const char *, const char *, va_list) { }

} // namespace

void silenceLibraryMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(dropTiffMessage);
        TIFFSetErrorHandler(dropTiffMessage);
    });
}
