#pragma once

#include "cli/CommandMode.h"

// `pixwand html [--heading TEXT] [--settings FILE] TARGET`: writes the static gallery
// (index.html, its stylesheet and its script) into TARGET from the outputs there, under the
// output names of section "KONVERTDLG" of the settings file (the user's own without
// --settings); the heading defaults to that of the gallery already there, else "Bilder".
// Prints each written path. Exit code 0 when written, 1 with our German message on stderr when
// a file cannot be written, 2 for wrong arguments, a settings file that cannot be read, or a
// TARGET that holds no outputs.
class HtmlMode : public CommandMode
{
public:
    QString name() const override { return QStringLiteral("html"); }
    QString summary() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
