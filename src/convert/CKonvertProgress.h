#pragma once

#include "convert/KonvertJob.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class CKonvertRun;
class QTextStream;

// Shows a run's progress on the command line: on a terminal one bar per kind, redrawn in
// place; otherwise a plain line whenever a kind ends. Then the final status text and, for
// each failed kind, the picture where it stopped and why. Lives in the thread that owns the
// event loop; the run's signals reach it queued.
class CKonvertProgress : public QObject
{
    Q_OBJECT

public:
    // pictures: the file of each position, for the lines about failed kinds.
    // Without a terminal a line with every kind's counter comes at most every
    // lineIntervalMs while kinds run.
    CKonvertProgress(const CKonvertRun &run, QStringList pictures, QTextStream &err, bool bTerminal,
                     int lineIntervalMs = 5000);

private:
    struct Line
    {
        bool m_bShown = false;
        int m_nMaximum = 0;
        int m_nPosition = 0;
        QString m_strLabel;
        bool m_bFailed = false;
        QString m_strFailure;
    };

    void OnKindStarted(int nKind, int nMinimum, int nMaximum);
    void OnKindProgress(int nKind, int nPosition, const QString &strLabel);
    void OnKindFailed(int nKind, int nPosition, const QString &strMessage);
    void OnKindFinished(int nKind, bool bOk);
    void OnStatusText(const QString &strText);
    void OnFinished();
    void Redraw(bool bForce);
    QString BarOf(int nKind) const;
    void PrintProgressLine();
    QString FailureLine(int nKind) const;

    const CKonvertRun &m_run;
    QStringList m_pictures;
    QTextStream &m_err;
    bool m_bTerminal;
    Line m_lines[KIND_COUNT];
    int m_nDrawnLines = 0;
    QElapsedTimer m_lastDraw;
    int m_lineIntervalMs;
    QElapsedTimer m_lastLine;
};
