#pragma once

#include "TestEntries.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "TestProcesses.h"
#include "convert/ConversionPlan.h"
#include "convert/ConversionRun.h"
#include "files/AtomicFile.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Pictures, fake 7-Zip programs and a run that is waited for, for the conversion tests.
namespace ConversionTestKit {

// The helpers of the shared test kit, under the names these tests call them.
using TestEntries::load;
using TestFiles::checksum;
using TestFiles::entriesOf;
using TestPictures::makePicture;
using TestPictures::makePictures;
using TestProcesses::processIsGone;

// A shell script standing in for 7-Zip: it appends its arguments, one a line, to
// <dir>/args.txt and then runs body.
inline QString fakeZip(const QString &dir, const QByteArray &body)
{
    const QString path = dir + "/fake7z";
    TestFiles::write(path,
                     "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + QFile::encodeName(dir)
                             + "/args.txt'; done\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QString realZip()
{
    return QStandardPaths::findExecutable("7z");
}

// The arguments a fake 7-Zip wrote to argsFile: "a", the archive in a private folder of the
// run, the list file beside it, and the fixed switches. Check QTest::currentTestFailed().
inline void verifySevenZipArguments(const QString &argsFile)
{
    const QStringList args = QString(TestFiles::read(argsFile)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(args.size(), 6);
    QCOMPARE(args[0], "a");
    QVERIFY2(args[1].startsWith(AtomicFile::temporaryPrefix()) && args[1].endsWith("/fotos.zip"),
             qPrintable(args[1]));
    QVERIFY2(args[2].startsWith("@" + args[1].section('/', 0, 0) + "/"), qPrintable(args[2]));
    QCOMPARE(args.mid(3), QStringList({"-scsUTF-8", "-spd", "-mx5"}));
}

// Settings with every kind on, into target, with 7-Zip at zipProgram.
inline ConversionSettings settingsInto(const QString &target, const QString &zipProgram)
{
    ConversionSettings settings;
    settings.m_targetFolder = target;
    settings.m_zipProgram = zipProgram;
    return settings;
}

// Every signal of a run, recorded as text lines, e.g. "progress ORG 2 3 / 5".
class Recorder : public QObject
{
public:
    explicit Recorder(ConversionRun &run)
    {
        connect(&run, &ConversionRun::statusText, this,
                [this](const QString &t) { lines << "status " + t; });
        connect(&run, &ConversionRun::kindStarted, this, [this](Kind k, int lo, int hi) {
            lines << QString("started %1 %2 %3").arg(kindStem(k)).arg(lo).arg(hi);
        });
        connect(&run, &ConversionRun::kindProgress, this, [this](Kind k, int p, const QString &l) {
            lines << QString("progress %1 %2 %3").arg(kindStem(k)).arg(p).arg(l);
        });
        connect(&run, &ConversionRun::kindFailed, this, [this](Kind k, int p, const QString &m) {
            lines << QString("failed %1 %2").arg(kindStem(k)).arg(p);
            messages[k] = m;
        });
        connect(&run, &ConversionRun::kindFinished, this, [this](Kind k, bool ok) {
            lines << QString("finished %1 %2").arg(kindStem(k)).arg(ok);
        });
        connect(&run, &ConversionRun::finished, this, [this](bool ok) {
            allOk = ok;
            ended = true;
        });
    }
    QStringList of(const QString &prefix) const
    {
        return lines.filter(QRegularExpression("^" + prefix));
    }

    QStringList lines;
    PerKind<QString> messages;
    bool allOk = false;
    bool ended = false;
};

// Starts the run and waits, processing the queued signals, until it has ended.
inline bool runToEnd(ConversionRun &run, Recorder &recorder, const PictureList &list,
                     const ConversionSettings &settings)
{
    QStringList sources;
    for (int i = 0; i < list.size(); ++i)
        sources << list.at(i)->m_listedPath;
    const Outcome<ConversionPlan> plan = ConversionPlan::check(settings);
    if (!plan) {
        qWarning() << plan.reason();
        return false;
    }
    if (const Outcome<void> started = run.start(list, *plan, ProtectedFiles(sources)); !started) {
        qWarning() << started.reason();
        return false;
    }
    return QTest::qWaitFor([&] { return recorder.ended; }, 60000);
}

} // namespace ConversionTestKit
