#pragma once

#include "convert/ConversionSettings.h"
#include "files/Outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The gallery page without its dialog: filling the template, following the heading into an
// edited page, counting the pictures, encoding and writing. The dialog and the command line
// share these, so a page written by either is the same. Stateless; callable from any thread.
namespace PhpPage {

inline constexpr const char16_t *kDefaultFileName = kGalleryPageName;
inline constexpr char16_t kDefaultCaption[] = u"Hier Bildüberschrift eintragen";

// The text as it must stand between the double quotes of a PHP string to mean itself:
// '\\', '"' and '$' get a backslash, so no heading can end the string or run code.
QString escapeForPhpString(const QString &text);

// The heading with every character that Windows-1252 cannot hold written as an HTML
// character reference ("&#127958;"), so that the page shows it rather than '?'; whether the
// heading has none; and the heading so written and escaped for its PHP string.
QString withCharacterReferences(const QString &heading);
bool fitsWindows1252(const QString &heading);
QString escapeHeading(const QString &heading);

// The template with the heading, the archive name and the picture count filled in; both
// texts are escaped for their PHP strings (the heading with escapeHeading), and '%' in them
// stays as it is.
QString fillTemplate(const QString &caption, const QString &zipName, int imageCount);

// Where the value of the first "$ueberschrift" stands in pageText: after the first double
// quote that follows it, up to the next double quote that no backslash escapes. False when
// the page has no such name or no such pair of quotes.
bool findCaptionValue(const QString &pageText, qsizetype *start, qsizetype *length);

// pageText with that value replaced by the escaped caption; unchanged when findCaptionValue
// finds nothing. Everything else, hand edits included, stays as it is.
QString replaceCaption(const QString &pageText, const QString &caption);

// escapeHeading undone: the backslashes before '\\', '"' and '$' taken away and the character
// references that escapeHeading writes (for characters Windows-1252 cannot hold) made
// characters again; every other text stays as it stands.
QString unescapeHeading(const QString &value);

// The heading of the page kDefaultFileName already in folder (ends with '/'), as the user
// typed it, so that a page written again keeps it. Nothing when there is no such page, when
// it is no regular file (a link is not followed, a pipe does not block), is bigger than
// kMaxPageBytes, or has no heading of one line.
std::optional<QString> readCaption(const QString &folder);
inline constexpr qint64 kMaxPageBytes = 1 << 20;

// Number of files directly in folder named originalStem + "*.jpg" (without regard to case).
int countOriginals(const QString &folder, const QString &originalStem);

// zipName when a file or folder of that name lies in folder, else empty: the page names
// only an archive that is there.
QString existingZipName(const QString &folder, const QString &zipName);

// The page in Windows-1252, the code page of the site's pages; what it cannot hold becomes
// '?'. No byte-order mark, no terminating zero.
QByteArray encodeWindows1252(const QString &text);

// Replaces the file at path as a whole with the encoded page, of whatever length. A path
// naming a folder fails with EISDIR. The Problem's reason is writeErrorMessage.
Outcome<void> write(const QString &path, const QString &pageText);

// Our German message for a failed write of path, chosen by its errno.
QString writeErrorMessage(int error, const QString &path);

// The folder a page is written into, as makePageFolder leaves it.
struct PageFolder
{
    QString path; // with a trailing '/'
    // Why its last level could not be made, where it could not. The front end shows it and
    // goes on all the same: the page write that follows reports what is really wrong.
    std::optional<Problem> notMade;
};

// What the "PHP-Datei" button does before the dialog opens: makes the last level of the
// folder folderText names (anything already of that name is fine). A Problem ("Kein
// Zielverzeichnis angegeben.") for an empty folderText.
Outcome<PageFolder> makePageFolder(const QString &folderText);

} // namespace PhpPage
