#pragma once

#include "cli/CommandMode.h"
#include "files/OwnOutputs.h"

#include <functional>

// `pixwand list [--subfolders] [--prefix TEXT] [--order ...] FOLDER`: prints, one path a line
// below the folder's canonical path, the list of files that reading pictures from FOLDER with
// those choices gives, in the order asked for. The outputs that a conversion of the settings
// (--settings FILE, else the program's own) writes into a target folder inside FOLDER are left
// out, as the window leaves them out.
class ListMode : public CommandMode
{
public:
    // The outputs of the settings file at path (empty: the program's own file). The
    // conversion knows its settings; without a source nothing is left out.
    using OwnOutputsSource = std::function<OwnOutputs(const QString &settingsPath)>;

    explicit ListMode(OwnOutputsSource outputs = {})
        : m_outputs(std::move(outputs))
    { }

    QString name() const override { return QStringLiteral("list"); }
    QString summary() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;

private:
    OwnOutputsSource m_outputs;
};
