#pragma once

#include <QString>

#include <string>

// The text of an EXIF or IPTC field, which stores bytes: today's tools write UTF-8, older ones
// Latin-1, and nothing in the field says which.
QString metadataText(const std::string &bytes);
