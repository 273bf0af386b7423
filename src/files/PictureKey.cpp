#include "files/PictureKey.h"

PictureKey PictureKey::of(const QString &relativePath, const FileIdentity &identity)
{
    // Milliseconds, as the orders saved so far hold them.
    return {relativePath, identity.size,
            identity.modifiedSeconds * 1000 + identity.modifiedNanoseconds / 1000000};
}
