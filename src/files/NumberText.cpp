/*
 * Turns typed text into a 32-bit number and words the German prompts and counts around it, without
 * keeping any state.
 */
#include "NumberText.h"

std::optional<quint32> parseNumberText(const QString &text)
{
    const QString field = text.left(63);
    qsizetype pos = 0;
    while (pos < field.size() && field.at(pos).isSpace())
        ++pos;
    // Remembering where the digits should begin tells an empty field or a minus sign, which end
    // the loop at once, from a typed 0.
    const qsizetype firstDigit = pos;
    quint64 value = 0;
    for (; pos < field.size() && field.at(pos) >= u'0' && field.at(pos) <= u'9'; ++pos) {
        value = value * 10 + quint64(field.at(pos).unicode() - u'0');
        // Checked after each digit, so value is at most 4294967295 before the next step and value
        // * 10 + 9 cannot overflow 64 bits; 4294967296 is refused at its last digit.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (pos == firstDigit)
        return std::nullopt;
    return quint32(value);
}

QString notANumberText()
{
    return QStringLiteral("Geben Sie eine positive ganze Zahl ein.");
}

QString outOfRangeText(quint32 minimum, quint32 maximum)
{
    return QStringLiteral("Geben Sie eine ganze Zahl zwischen %1 und %2 ein.")
            .arg(minimum)
            .arg(maximum);
}

QString countText(qint64 count, const QString &singular, const QString &plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}
