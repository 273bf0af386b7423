#pragma once

#include "cli/CommandMode.h"
#include "convert/ConversionRun.h"

// `pixwand convert [--subfolders] [--prefix TEXT] [--settings FILE] [--set KEY=VALUE]...
// [--existing keep|delete|cancel] --target DIR SOURCE`: reads the pictures of SOURCE as the
// main window would and makes the outputs of the section "KONVERTDLG" in DIR, with the same
// checks, questions and messages as the conversion dialog. It never writes the settings.
// Exit 0 when every enabled kind ended without error, 1 when one failed or the run was
// called off, 2 for wrong arguments or settings. With HTML_GALERIE the run ends with endStep
// (the gallery, handed in by the program; see ConversionRun::setEndStep), whose failure fails
// the run.
class ConvertMode : public CommandMode
{
public:
    explicit ConvertMode(ConversionRun::EndStep endStep = {})
        : m_endStep(std::move(endStep))
    { }

    QString name() const override { return QStringLiteral("convert"); }
    QString summary() const override;
    int run(const QStringList &commandLine, QTextStream &out, QTextStream &err) override;

private:
    ConversionRun::EndStep m_endStep;
};
