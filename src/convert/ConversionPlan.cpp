#include "ConversionPlan.h"

Outcome<ConversionPlan> ConversionPlan::check(const ConversionSettings &settings)
{
    if (const Outcome<void> valid = settings.validate(); !valid)
        return valid.problem();
    ConversionPlan plan(settings);
    plan.m_settings[Kind::Archive].enabled = settings.isKindEnabled(Kind::Archive);
    return plan;
}
