#pragma once

#include "convert/KindJob.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class ConversionRun;
class QTextStream;

// Shows a run's progress on the command line: on a terminal one bar per kind, redrawn in
// place; otherwise a plain line whenever a kind ends. Then the final status text and, for
// each failed kind, the picture where it stopped and why, and the end note. Lives in the thread
// that owns the event loop; the run's signals reach it queued.
class ConversionProgress : public QObject
{
    Q_OBJECT

public:
    // pictures: the file of each position, for the lines about failed kinds.
    // Without a terminal a line with every kind's counter comes at most every
    // lineIntervalMs while kinds run.
    ConversionProgress(const ConversionRun &run, QStringList pictures, QTextStream &err,
                       bool terminal, int lineIntervalMs = 5000);

    // A sentence the end adds after the final status text ("3 Dateien in den Papierkorb
    // verschoben."); nothing when empty.
    void setEndNote(const QString &note) { m_endNote = note; }

Q_SIGNALS:
    // A write to err failed (a reader that closed its pipe, a full disk); once. Nobody reads
    // the run's progress any more, so the mode calls the run off.
    void outputLost();

private:
    struct Line
    {
        bool m_shown = false;
        int m_maximum = 0;
        int m_position = 0;
        QString m_label;
        bool m_failed = false;
        QString m_failure;
    };

    void showKindStarted(Kind kind, int minimum, int maximum);
    void showKindProgress(Kind kind, int position, const QString &label);
    void showKindFailed(Kind kind, int position, const QString &message);
    void showKindFinished(Kind kind, bool ok);
    void showStatusText(const QString &text);
    void showRunEnd();
    void noteEndStepFailure(const QString &message);
    void redraw(bool force);
    QString barOf(Kind kind) const;
    void printProgressLine();
    QString failureLine(Kind kind) const;
    void checkOutput();

    const ConversionRun &m_run;
    QStringList m_pictures;
    QTextStream &m_err;
    bool m_terminal;
    PerKind<Line> m_lines;
    int m_drawnLines = 0;
    QElapsedTimer m_lastDraw;
    int m_lineIntervalMs;
    QElapsedTimer m_lastLine;
    bool m_outputLost = false;
    QString m_endStepFailure;
    QString m_endNote;
};
