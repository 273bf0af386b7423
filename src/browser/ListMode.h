#pragma once

#include "cli/CommandMode.h"
#include "files/Outcome.h"
#include "files/OwnOutputs.h"
#include "files/RawNames.h"

#include <functional>

// `pixwand list [--subfolders] [--prefix TEXT] [--order ...] FOLDER`: prints, one path a line
// below the folder's canonical path, the list of files that reading pictures from FOLDER with
// those choices gives, in the order asked for. The outputs that a conversion of the settings
// (--settings FILE, else the program's own) writes into a target folder inside FOLDER are left
// out, as the window leaves them out, and so is the file of each RAW+JPEG pair that the
// settings' RAW_PAARE (or --set RAW_PAARE=...) does not take.
class ListMode : public CommandMode
{
public:
    // What the settings tell the reading.
    struct ReadingSettings
    {
        OwnOutputs outputs;
        RawPairs rawPairs = RawPairs::Jpeg;
    };
    // The reading settings of the settings file at path (empty: the program's own file) with
    // the --set values over them, or why a value is refused. The conversion knows its
    // settings; without a source nothing is left out and a pair is read as its JPEG.
    using SettingsSource = std::function<Outcome<ReadingSettings>(const QString &settingsPath,
                                                                  const QStringList &sets)>;

    explicit ListMode(SettingsSource settings = {})
        : m_settings(std::move(settings))
    { }

    QString name() const override { return QStringLiteral("list"); }
    QString summary() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;

private:
    SettingsSource m_settings;
};
