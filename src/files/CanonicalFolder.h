#pragma once

#include <QString>

// The one form a picture folder takes once the user has chosen it: its canonical absolute path
// (links and "." and ".." resolved), so that "photos", "./photos" and a link to it are one
// folder for the reading, the keys of its pictures, the file of its saved order and the
// conversion. The bytes of a name that is no UTF-8 are kept (see RawPath). A folder that
// cannot be resolved (not there) keeps its absolute path; an empty text stays empty.
QString canonicalFolder(const QString &folder);
