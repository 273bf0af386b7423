#pragma once

#include "convert/ConversionRun.h"
#include "convert/ConversionSettings.h"
#include "files/Outcome.h"
#include "gallery/HtmlGallery.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the static gallery into a target folder: index.html made from the outputs there, and
// the stylesheet and the script compiled into the program. Each of the three is written whole
// under an unpredictable name and renamed over its own name (AtomicFile): a link or a pipe
// planted under one of the names is replaced, never written through, and nothing else in the
// folder is touched. The stylesheet and the script go first, so an index.html in place never
// names a file that is not yet there. Stateless; callable from any thread.
namespace GalleryWriter {

// The three file names, in the order they are written.
QStringList fileNames();

// The content of the stylesheet or the script by its file name; empty for another name.
QByteArray asset(const QString &fileName);

// Collects the gallery of folder under the names of settings (HtmlGallery::collect) and writes
// it with heading. The paths written, in order; else the first Problem: no outputs (nothing is
// written then) or a failed write, whose reason names the file.
Outcome<QStringList> write(const QString &folder, const ConversionSettings &settings,
                           const QString &heading, const HtmlGallery::Describe &describe);

// The three files of gallery with heading into folder (ending in '/').
Outcome<QStringList> writeFiles(const QString &folder, const HtmlGallery &gallery,
                                const QString &heading);

// The heading a gallery written at the end of a run takes: that of the index.html already in
// folder, else that of the gallery page (m_index.php) there, else "Bilder". The files are read
// as the program reads its own small files (no link followed, no pipe waited for, size-capped).
QString existingHeading(const QString &folder);

// What a run does at its end when HTML_GALERIE is set (ConversionRun::setEndStep): the gallery
// of its target folder with the heading already there, each picture described by its ORG copy
// or, where the run made none, by its source.
Outcome<void> writeAtRunEnd(const ConversionRun::RunEnd &end);

inline constexpr char16_t kDefaultHeading[] = u"Bilder";

} // namespace GalleryWriter
