/*
 * Turns the signals of a conversion run into text on a stream, either as bars redrawn in place or
 * as plain lines for a log. Each signal updates the stored line of its kind, and the bars are
 * always drawn again from those lines as one block. Failure reasons are only stored when they
 * arrive and are printed below the final status text when the run has ended. Writes are followed
 * by a check of the stream, so a broken output is noticed while the run goes on.
 */
#include "ConversionProgress.h"

#include "convert/ConversionRun.h"
#include "files/RawPath.h"
#include "imaging/PictureList.h"

#include <QTextStream>

namespace {

constexpr int kBarWidth = 30;
constexpr int kRedrawMilliseconds = 100;

} // namespace

ConversionProgress::ConversionProgress(const ConversionRun &run, QStringList pictures,
                                       QTextStream &err, bool terminal, int lineIntervalMs)
    : m_run(run)
    , m_pictures(std::move(pictures))
    , m_err(err)
    , m_terminal(terminal)
    , m_lineIntervalMs(lineIntervalMs)
{
    connect(&run, &ConversionRun::kindStarted, this, &ConversionProgress::showKindStarted);
    connect(&run, &ConversionRun::kindProgress, this, &ConversionProgress::showKindProgress);
    connect(&run, &ConversionRun::kindFailed, this, &ConversionProgress::showKindFailed);
    connect(&run, &ConversionRun::kindFinished, this, &ConversionProgress::showKindFinished);
    connect(&run, &ConversionRun::statusText, this, &ConversionProgress::showStatusText);
    connect(&run, &ConversionRun::endStepFailed, this, &ConversionProgress::noteEndStepFailure);
    connect(&run, &ConversionRun::finished, this, &ConversionProgress::showRunEnd);
}

void ConversionProgress::showKindStarted(Kind kind, int, int maximum)
{
    // Only the first kind starts the clock, so the first log line comes a full interval after the
    // run began.
    if (!m_lastLine.isValid())
        m_lastLine.start();
    m_lines[kind] = Line {true, maximum, 0, QString(), false, QString()};
    redraw(true);
}

void ConversionProgress::showKindProgress(Kind kind, int position, const QString &label)
{
    m_lines[kind].m_position = position;
    m_lines[kind].m_label = label;
    redraw(false);
    if (!m_terminal && m_lastLine.isValid() && m_lastLine.elapsed() >= m_lineIntervalMs)
        printProgressLine();
}

// Without a terminal nothing is redrawn; a line now and then shows in a log that the run
// lives: every kind that has begun, with its counter.
void ConversionProgress::printProgressLine()
{
    QStringList counters;
    for (Kind kind : kindsInStartOrder()) {
        if (m_lines[kind].m_shown && !m_lines[kind].m_label.isEmpty())
            counters << kindStem(kind) + u' ' + m_lines[kind].m_label;
    }
    m_err << QStringLiteral("In Arbeit: ") << counters.join(QStringLiteral(", ")) << Qt::endl;
    m_lastLine.start();
    checkOutput();
}

void ConversionProgress::showKindFailed(Kind kind, int, const QString &message)
{
    // The position is not taken from the signal: the run reports progress for the failing picture
    // just before, so m_position already holds it.
    m_lines[kind].m_failed = true;
    m_lines[kind].m_failure = message;
    redraw(true);
}

void ConversionProgress::showKindFinished(Kind kind, bool ok)
{
    if (!m_terminal) {
        const Line &line = m_lines[kind];
        // A kind that is called off also ends with ok false but without kindFailed, so only the
        // run can tell the two apart.
        const QString outcome = ok    ? QStringLiteral("fertig")
                : m_run.isCalledOff() ? QStringLiteral("abgebrochen")
                                      : QStringLiteral("Fehler");
        // The archive's label already says its outcome, and a kind without pictures has none.
        const bool sayLabel = !line.m_label.isEmpty()
                && line.m_label.compare(outcome, Qt::CaseInsensitive) != 0;
        m_err << kindStem(kind) << ": " << (sayLabel ? line.m_label + u' ' + outcome : outcome)
              << Qt::endl;
        checkOutput();
    }
    redraw(true);
}

void ConversionProgress::showStatusText(const QString &text)
{
    // On a terminal the starting text is left out. The end texts come after the last bar is drawn,
    // so they cannot upset the line count that redraw goes back by.
    if (!m_terminal || text.startsWith(QLatin1String("Fertig"))
        || text.startsWith(QLatin1String("Abgebrochen")))
        m_err << text << Qt::endl;
    checkOutput();
}

void ConversionProgress::showRunEnd()
{
    for (Kind kind : kindsInStartOrder()) {
        if (m_lines[kind].m_shown && m_lines[kind].m_failed)
            m_err << failureLine(kind) << Qt::endl;
    }
    if (!m_endStepFailure.isEmpty())
        m_err << m_endStepFailure << Qt::endl;
    if (!m_endNote.isEmpty())
        m_err << m_endNote << Qt::endl;
    checkOutput();
}

void ConversionProgress::noteEndStepFailure(const QString &message)
{
    // Arrives before the final status text, so it is kept for showRunEnd to print below that text.
    m_endStepFailure = message;
}

void ConversionProgress::redraw(bool force)
{
    // Progress is drawn at most once per kRedrawMilliseconds; starts, failures and ends pass
    // force, since no later signal may come to show them.
    if (!m_terminal
        || (!force && m_lastDraw.isValid() && m_lastDraw.elapsed() < kRedrawMilliseconds))
        return;
    m_lastDraw.start();
    // The cursor rests on the line below the last bar. Nothing is sent for zero lines, because
    // terminals take a count of 0 as 1.
    if (m_drawnLines > 0)
        m_err << "\x1b[" << m_drawnLines << 'F'; // back to the first bar
    m_drawnLines = 0;
    for (Kind kind : kindsInStartOrder()) {
        if (!m_lines[kind].m_shown)
            continue;
        // The old line is erased first, as a shorter label would leave the end of the longer one
        // standing.
        m_err << "\x1b[2K" << barOf(kind) << '\n';
        ++m_drawnLines;
    }
    // The stream buffers, so a failed write may show in its status only after the flush.
    m_err.flush();
    checkOutput();
}

void ConversionProgress::checkOutput()
{
    if (m_outputLost || m_err.status() == QTextStream::Ok)
        return;
    // Set before the signal, so a slot that leads to another write cannot raise it again.
    m_outputLost = true;
    Q_EMIT outputLost();
}

QString ConversionProgress::barOf(Kind kind) const
{
    // With ten pictures the maximum is 9, and position 4 fills 30 * 4 / 9 = 13 cells. A maximum of
    // 0 means one picture or none: the label of a single picture fills the bar, while an empty
    // list gets no label and leaves it empty.
    const Line &line = m_lines[kind];
    // Picture kinds run from 0 to n - 1, so the bar is full at the last picture.
    const int filled = line.m_maximum <= 0
            ? (line.m_label.isEmpty() ? 0 : kBarWidth)
            : int(qint64(kBarWidth) * qBound(0, line.m_position, line.m_maximum) / line.m_maximum);
    const QChar fill = line.m_failed ? u'!' : u'#';
    return kindStem(kind).leftJustified(7) + u'[' + QString(filled, fill)
            + QString(kBarWidth - filled, u'.') + QStringLiteral("] ") + line.m_label
            + (line.m_failed ? QStringLiteral("  Fehler") : QString());
}

QString ConversionProgress::failureLine(Kind kind) const
{
    const Line &line = m_lines[kind];
    if (!kindDescription(kind).isPerPicture()) {
        return QStringLiteral("%1: Fehler%2")
                .arg(kindStem(kind),
                     line.m_failure.isEmpty() ? QStringLiteral(" (ORG ist nicht fertig geworden)")
                                              : QStringLiteral(":\n") + line.m_failure.trimmed());
    }
    // The number of the output it stopped at (small3.jpg is "Nr. 3"), then its place among all.
    return QStringLiteral("%1: angehalten bei Bild %2 · %3 von %4 (%5): %6")
            .arg(kindStem(kind), PictureList::numberText(line.m_position),
                 QString::number(line.m_position + 1), QString::number(m_pictures.size()),
                 displayPath(m_pictures.value(line.m_position)), line.m_failure);
}
