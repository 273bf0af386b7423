/*
 * Turns the signals of a conversion run into text on a stream. Each signal updates the entry of
 * its kind in m_lines; on a terminal the bars are then drawn anew from these entries, otherwise
 * plain lines are written. A kind's start resets its entry and makes it visible, so it has to come
 * before the kind's other signals. Failures are kept in the entries and written out when the run
 * has finished.
 */
#include "CKonvertProgress.h"

#include "convert/CKonvertRun.h"
#include "files/RawPath.h"

#include <QTextStream>

namespace {

constexpr int kBarWidth = 30;
// Shortest time between two unforced redraws, about ten a second.
constexpr int kRedrawMilliseconds = 100;

} // namespace

// The run and the stream are kept as references and must outlive this object.
CKonvertProgress::CKonvertProgress(const CKonvertRun &run, QStringList pictures, QTextStream &err,
                                   bool bTerminal, int lineIntervalMs)
    : m_run(run)
    , m_pictures(std::move(pictures))
    , m_err(err)
    , m_bTerminal(bTerminal)
    , m_lineIntervalMs(lineIntervalMs)
{
    connect(&run, &CKonvertRun::kindStarted, this, &CKonvertProgress::OnKindStarted);
    connect(&run, &CKonvertRun::kindProgress, this, &CKonvertProgress::OnKindProgress);
    connect(&run, &CKonvertRun::kindFailed, this, &CKonvertProgress::OnKindFailed);
    connect(&run, &CKonvertRun::kindFinished, this, &CKonvertProgress::OnKindFinished);
    connect(&run, &CKonvertRun::statusText, this, &CKonvertProgress::OnStatusText);
    connect(&run, &CKonvertRun::finished, this, &CKonvertProgress::OnFinished);
}

void CKonvertProgress::OnKindStarted(int nKind, int, int nMaximum)
{
    // The clock starts with the first kind, so the first line of counters comes no earlier than
    // one full interval later.
    if (!m_lastLine.isValid())
        m_lastLine.start();
    // Replaces the whole entry, so no failure, label or position of an earlier run remains.
    m_lines[nKind] = Line {true, nMaximum, 0, QString(), false, QString()};
    Redraw(true);
}

// The entry is updated even when the redraw is skipped for time, so the next drawing shows the
// latest position.
void CKonvertProgress::OnKindProgress(int nKind, int nPosition, const QString &strLabel)
{
    m_lines[nKind].m_nPosition = nPosition;
    m_lines[nKind].m_strLabel = strLabel;
    Redraw(false);
    if (!m_bTerminal && m_lastLine.isValid() && m_lastLine.elapsed() >= m_lineIntervalMs)
        PrintProgressLine();
}

// Without a terminal nothing is redrawn; a line now and then shows in a log that the run
// lives: every kind that has begun, with its counter.
void CKonvertProgress::PrintProgressLine()
{
    QStringList counters;
    for (KonvertKind kind : kindsInStartOrder()) {
        // A kind without a label yet is left out. Entries stay shown after their kind has ended,
        // so ended kinds are still listed with their last label.
        if (m_lines[kind].m_bShown && !m_lines[kind].m_strLabel.isEmpty())
            counters << KonvertKindName(kind) + u' ' + m_lines[kind].m_strLabel;
    }
    m_err << QStringLiteral("In Arbeit: ") << counters.join(QStringLiteral(", ")) << Qt::endl;
    m_lastLine.start();
}

// The position given here is not used: FailureLine names the one last stored by OnKindProgress.
void CKonvertProgress::OnKindFailed(int nKind, int, const QString &strMessage)
{
    m_lines[nKind].m_bFailed = true;
    m_lines[nKind].m_strFailure = strMessage;
    Redraw(true);
}

void CKonvertProgress::OnKindFinished(int nKind, bool bOk)
{
    if (!m_bTerminal) {
        const Line &line = m_lines[nKind];
        // Success is tested first, so a kind that was completed before the run was called off
        // still reads "fertig".
        const QString outcome = bOk   ? QStringLiteral("fertig")
                : m_run.isCalledOff() ? QStringLiteral("abgebrochen")
                                      : QStringLiteral("Fehler");
        // The archive's label already says its outcome, and a kind without pictures has none.
        const bool sayLabel = !line.m_strLabel.isEmpty()
                && line.m_strLabel.compare(outcome, Qt::CaseInsensitive) != 0;
        m_err << KonvertKindName(nKind) << ": "
              << (sayLabel ? line.m_strLabel + u' ' + outcome : outcome) << Qt::endl;
    }
    Redraw(true);
}

// On a terminal only the closing texts are written, since other lines between the bars would upset
// the cursor movement in Redraw. They are recognised by their first word, case-sensitively, so
// this depends on the wording of the run's texts.
void CKonvertProgress::OnStatusText(const QString &strText)
{
    if (!m_bTerminal || strText.startsWith(QLatin1String("Fertig"))
        || strText.startsWith(QLatin1String("Abgebrochen")))
        m_err << strText << Qt::endl;
}

void CKonvertProgress::OnFinished()
{
    for (KonvertKind kind : kindsInStartOrder()) {
        if (m_lines[kind].m_bShown && m_lines[kind].m_bFailed)
            m_err << FailureLine(kind) << Qt::endl;
    }
}

// After each drawing the cursor stands below the last bar. With 3 bars drawn, the next call moves
// up 3 lines and overwrites them; a newly started fourth kind just adds a line, and the count
// becomes 4.
void CKonvertProgress::Redraw(bool bForce)
{
    if (!m_bTerminal
        || (!bForce && m_lastDraw.isValid() && m_lastDraw.elapsed() < kRedrawMilliseconds))
        return;
    m_lastDraw.start();
    // Skipped before the first drawing, because terminals take a count of 0 as 1.
    if (m_nDrawnLines > 0)
        m_err << "\x1b[" << m_nDrawnLines << 'F'; // back to the first bar
    m_nDrawnLines = 0;
    for (KonvertKind kind : kindsInStartOrder()) {
        if (!m_lines[kind].m_bShown)
            continue;
        // Clears the line first, so that a shorter label leaves no rest of the longer one.
        m_err << "\x1b[2K" << BarOf(kind) << '\n';
        ++m_nDrawnLines;
    }
    m_err.flush();
}

// Position 4 of maximum 9 fills 30 * 4 / 9 = 13 cells. Clamping keeps the fill between 0 and
// kBarWidth, so neither part gets a negative length. A maximum of 0, as with a single picture,
// would divide by zero; there the bar is empty until a label arrives and then full.
QString CKonvertProgress::BarOf(int nKind) const
{
    const Line &line = m_lines[nKind];
    // Picture kinds run from 0 to n - 1, so the bar is full at the last picture.
    const int filled = line.m_nMaximum <= 0
            ? (line.m_strLabel.isEmpty() ? 0 : kBarWidth)
            : int(qint64(kBarWidth) * qBound(0, line.m_nPosition, line.m_nMaximum)
                  / line.m_nMaximum);
    const QChar fill = line.m_bFailed ? u'!' : u'#';
    // Names are padded to 7 characters but not cut; a longer one shifts its bar to the right.
    return KonvertKindName(nKind).leftJustified(7) + u'[' + QString(filled, fill)
            + QString(kBarWidth - filled, u'.') + QStringLiteral("] ") + line.m_strLabel
            + (line.m_bFailed ? QStringLiteral("  Fehler") : QString());
}

QString CKonvertProgress::FailureLine(int nKind) const
{
    const Line &line = m_lines[nKind];
    // Such a kind has no picture to name, so only the message is given, starting on a line of its
    // own.
    if (!kindDescription(nKind).isPerPicture()) {
        return QStringLiteral("%1: Fehler%2")
                .arg(KonvertKindName(nKind),
                     line.m_strFailure.isEmpty()
                             ? QStringLiteral(" (ORG ist nicht fertig geworden)")
                             : QStringLiteral(":\n") + line.m_strFailure.trimmed());
    }
    // Positions count from 0: position 4 of 12 pictures reads "Bild 5 von 12". The texts go into
    // one arg() call, so a "%1" inside a path or message is not replaced. value() gives an empty
    // name for a position outside the list.
    return QStringLiteral("%1: angehalten bei Bild %2 von %3 (%4): %5")
            .arg(KonvertKindName(nKind), QString::number(line.m_nPosition + 1),
                 QString::number(m_pictures.size()),
                 displayPath(m_pictures.value(line.m_nPosition)), line.m_strFailure);
}
