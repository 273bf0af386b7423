#pragma once

#include "convert/ConversionSettings.h"
#include "files/Outcome.h"

// Settings that passed every check a run needs (ConversionSettings::validate): only check()
// makes one, so a run that takes a plan does not check again, and a front end checks once
// per start. ZIP is unticked in the plan when ORG is off, as a run then does not make it.
class ConversionPlan
{
public:
    // The plan of settings, or the first problem validate finds.
    static Outcome<ConversionPlan> check(const ConversionSettings &settings);

    const ConversionSettings &settings() const { return m_settings; }

    // Fixes the target folder as the absolute folder that is made, locked, asked about and
    // written, once it is one the run can write into; before anything is made there, so a
    // refused folder leaves no level behind. Refused when a level of it is longer than a file
    // name may be (NAME_MAX) or named like our temporary files (a run into the folder above
    // would take it for a leftover and delete it), or when the longest path the run would
    // use in it (an output, the archive's work) exceeds what the system takes (PATH_MAX).
    // The Problem says so in German; the plan is then unchanged.
    Outcome<void> setTargetFolder(const QString &absoluteFolder);

private:
    explicit ConversionPlan(ConversionSettings settings)
        : m_settings(std::move(settings))
    { }

    ConversionSettings m_settings;
};
