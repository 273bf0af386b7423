#pragma once

#include "cli/CommandMode.h"

// `pixwand php --heading TEXT [--name FILE] [--settings FILE] TARGET`: writes into TARGET the
// gallery page that the page dialog writes after "Standardwerte" with that heading: archive
// name and ORG stem from section "KONVERTDLG" of the settings file (the user's own without
// --settings). Prints the written path. Exit code 1 with our German message on stderr when
// the page cannot be written, 2 for wrong arguments, among them a --name that is not a plain
// file name inside TARGET.
class PhpMode : public CommandMode
{
public:
    QString name() const override { return QStringLiteral("php"); }
    QString summary() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
