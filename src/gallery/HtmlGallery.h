#pragma once

#include "convert/ConversionSettings.h"
#include "files/Outcome.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// The static gallery of a target folder as values: one cell per number 0, 1, 2, ... as long as
// the grid's output of that number is there (the square one, or the small one where the
// folder holds no squares), each with the outputs of that number that exist and their pixel
// sizes from the JPEG headers, its description, and the archive when it lies in the folder.
// markup() makes index.html of it. Plain values, no file is written here; callable from any
// thread.
class HtmlGallery
{
public:
    struct Output
    {
        QString name; // the file name in the folder
        QSize size; // in pixels, as a browser shows it
    };
    struct Cell
    {
        int number = 0;
        Output grid; // the square or small output
        Output link; // the big output, else the medium, else the grid's
        QList<Output> views; // medium and big that exist, rising in width; else the link's
        QString description; // the picture's own words, may be empty
    };
    struct Archive
    {
        QString name;
        qint64 bytes = 0;
    };

    // The description of the picture numbered number, or an empty text.
    using Describe = std::function<QString(int number)>;

    // Collects the gallery of folder (ending in '/') under the output names of settings;
    // describe is asked once per cell. A Problem, saying so in German, when the folder holds
    // not even the first grid output.
    static Outcome<HtmlGallery> collect(const QString &folder, const ConversionSettings &settings,
                                        const Describe &describe);
    // The description of number from the ORG copy of that number in folder (see
    // OutputFile::description); the describer of `pixwand html` and the page dialog.
    static Describe fromCopies(const QString &folder, const ConversionSettings &settings);

    // index.html with heading as its title and first heading. Every text is escaped.
    QString markup(const QString &heading) const;

    const QList<Cell> &cells() const { return m_cells; }
    const std::optional<Archive> &archive() const { return m_archive; }

    // The first cells a browser loads at once; those after it wait until they are scrolled
    // near.
    static constexpr int kEagerCells = 24;

    // text with & < > " ' as character references, for element content and quoted attributes.
    static QString escaped(const QString &text);
    // A file name as it stands in an address: its bytes, each one but letters, digits and
    // "-._~" percent-encoded, so a name with '#', '?', a blank or a byte that is not UTF-8
    // still names that file.
    static QString addressOf(const QString &fileName);
    // A size in German units with a decimal comma: "850 KB", "12,3 MB", "1,5 GB".
    static QString sizeText(qint64 bytes);

private:
    QString cellMarkup(const Cell &cell, int index) const;

    QList<Cell> m_cells;
    std::optional<Archive> m_archive;
};
