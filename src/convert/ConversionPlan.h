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
    // written (the checks do not look at the target, so the plan stays checked).
    void setTargetFolder(const QString &absoluteFolder)
    {
        m_settings.m_targetFolder = absoluteFolder;
    }

private:
    explicit ConversionPlan(ConversionSettings settings)
        : m_settings(std::move(settings))
    { }

    ConversionSettings m_settings;
};
