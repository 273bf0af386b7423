#pragma once

#include "convert/Kind.h"

#include <QString>

#include <array>

// The settings of one output kind: its check box, its name and the numbers the kind has
// (see KindDescription); the numbers it does not have stay 0.
struct KindSettings
{
    bool enabled = false;
    QString name;
    std::array<quint32, kKindNumberCount> numbers {};
    bool option = false; // the kind's own choice (KindDescription::optionSuffix), off by default

    quint32 number(KindNumber which) const { return numbers[int(which)]; }
    quint32 &number(KindNumber which) { return numbers[int(which)]; }

    // The defaults of the kind: ticked, its name and numbers from the kind table.
    static KindSettings defaultsOf(Kind kind);
};
