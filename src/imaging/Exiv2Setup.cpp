/*
 * Makes concurrent first callers wait until exiv2's XMP parser and log level are set.
 */
#include "imaging/Exiv2Setup.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

void prepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}
