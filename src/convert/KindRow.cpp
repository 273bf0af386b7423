#include "KindRow.h"

#include "convert/ConversionSettings.h"
#include "framework/DataExchange.h"
#include "framework/DialogUnits.h"
#include "framework/ProgressBar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// In dialog units. The groups of the six kinds are stacked below the two path rows of the
// dialog, each 28 units high with 4 units between them; the columns are shared by all rows
// so that the fields stand under one another.
constexpr int kFirstRowTop = 44;
constexpr int kRowPitch = 32;
constexpr int kGroupLeft = 7;
constexpr int kGroupWidth = 477;
constexpr int kGroupHeight = 28;
constexpr int kCheckX = 14;
constexpr int kNameLabelX = 27;
constexpr int kNameX = 51;
constexpr int kProgressX = 356;
constexpr int kCounterX = 438;

// Label x and width, field x and width of each number, in the order of KindNumber.
struct NumberColumns
{
    int labelX, labelWidth, editX, editWidth;
};
constexpr NumberColumns kNumberColumns[kKindNumberCount]
        = {{116, 28, 146, 22}, {182, 24, 208, 30}, {242, 20, 264, 30}, {298, 30, 330, 20}};

// Dialog units inside the row: x as in the dialog, y from the top of the group.
template<typename Widget>
Widget *place(Widget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(DialogUnits::toPixels(x - kGroupLeft, y, width, height));
    return widget;
}

QLabel *label(QWidget *parent, const QString &text, int x, int width)
{
    return place(new QLabel(text, parent), x, 15, width, 8);
}

QLineEdit *edit(QWidget *parent, int x, int width)
{
    return place(new QLineEdit(parent), x, 12, width, 13);
}

} // namespace

KindRow::KindRow(Kind kind, QWidget *dialog)
    : QWidget(dialog)
    , m_kind(kind)
{
    const KindDescription &description = kindDescription(kind);
    setGeometry(DialogUnits::toPixels(kGroupLeft, kFirstRowTop + kRowPitch * description.dialogRow,
                                      kGroupWidth, kGroupHeight));
    place(new QGroupBox(QString::fromUtf8(description.title), this), kGroupLeft, 0, kGroupWidth,
          kGroupHeight);
    m_check = place(new QCheckBox(this), kCheckX, 13, 12, 10);
    label(this, QStringLiteral("Name"), kNameLabelX, 24);
    // The archive's name is a whole file name and gets the room of the missing numbers.
    m_name = edit(this, kNameX, description.isPerPicture() ? 59 : 100);
    for (int n = 0; n < kKindNumberCount; ++n) {
        if (description.numbers[n].present)
            addNumber(KindNumber(n));
    }
    // The choice takes the room of the percent, which a kind with a choice does not have.
    if (description.hasOption())
        m_option = place(new QCheckBox(QString::fromUtf8(description.optionLabel), this),
                         kNumberColumns[int(KindNumber::Percent)].labelX, 13, 64, 10);
    if (description.heightReadOnly)
        m_numbers[int(KindNumber::Height)]->setReadOnly(true);
    m_progress = place(new ProgressBar(this), kProgressX, 13, 78, 10);
    m_counter = place(new QLabel(this), kCounterX, 14, 46, 8);
}

void KindRow::addWidget(QWidget *widget, int x, int y, int width, int height)
{
    widget->setParent(this);
    place(widget, x, y, width, height);
}

void KindRow::addNumber(KindNumber number)
{
    const NumberColumns &columns = kNumberColumns[int(number)];
    label(this, kindNumberLabel(number), columns.labelX, columns.labelWidth);
    m_numbers[int(number)] = edit(this, columns.editX, columns.editWidth);
    if (number == KindNumber::Percent)
        label(this, QStringLiteral("%"), columns.editX + columns.editWidth + 2, 8);
}

void KindRow::exchange(DataExchange &dx, ConversionSettings &settings)
{
    KindSettings &kind = settings[m_kind];
    dx.check(m_check, kind.enabled);
    dx.text(m_name, kind.name);
    if (m_option)
        dx.check(m_option, kind.option);
    for (int n = 0; n < kKindNumberCount; ++n) {
        if (QLineEdit *field = m_numbers[n]) {
            dx.number(field, kind.numbers[n], [&settings, this, n](const QString &text) {
                return settings.setNumber(m_kind, KindNumber(n), text).reason();
            });
        }
    }
}

void KindRow::startProgress(int minimum, int maximum)
{
    // A range of one value would make the bar an endless busy indicator.
    m_progress->setRange(minimum, std::max(maximum, minimum + 1));
    m_progress->setValue(minimum);
    m_progress->setState(ProgressBar::State::Normal);
    m_counter->clear();
}

void KindRow::showProgress(int position, const QString &label)
{
    m_progress->setValue(position);
    m_counter->setText(label);
}

void KindRow::showFailure(int position)
{
    m_progress->setValue(position);
    m_progress->setState(ProgressBar::State::Error);
}

void KindRow::showCalledOff()
{
    // A picture kind's counter still says how far it got; the archive's said "In Arbeit".
    if (!kindDescription(m_kind).isPerPicture())
        m_counter->setText(QStringLiteral("Abgebrochen"));
}

void KindRow::showFinished()
{
    // With a single picture the bar's range is one step wider than the positions; a kind
    // that has done all its pictures shows a full bar all the same.
    m_progress->setValue(m_progress->maximum());
}
