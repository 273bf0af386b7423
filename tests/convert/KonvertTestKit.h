#pragma once

#include "TestFiles.h"
#include "convert/CKonvertRun.h"
#include "files/CAtomicFile.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Pictures, fake 7-Zip programs and a run that is waited for, for the conversion tests.
namespace KonvertTestKit {

// A picture with some structure, so that its JPEG is not trivial; format from the suffix.
inline void makePicture(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, QColor(250, 200, 40));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(size.width() / 4, size.height() / 4, size.width() / 2, 8), Qt::red);
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(image.save(path));
}

inline void load(CBildArray &list, const QStringList &paths)
{
    for (const QString &path : paths) {
        auto *bild = new CBild;
        bild->LoadFromFile(path, nullptr);
        list.append(bild);
    }
}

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
    QVERIFY2(args[1].startsWith(CAtomicFile::temporaryPrefix()) && args[1].endsWith("/fotos.zip"),
             qPrintable(args[1]));
    QVERIFY2(args[2].startsWith("@" + args[1].section('/', 0, 0) + "/"), qPrintable(args[2]));
    QCOMPARE(args.mid(3), QStringList({"-scsUTF-8", "-spd", "-mx5"}));
}

// Settings with every kind on, into target, with 7-Zip at zipProgram.
inline CKonvertSettings settingsInto(const QString &target, const QString &zipProgram)
{
    CKonvertSettings settings;
    settings.m_strTargetDir = target;
    settings.m_strZipProgram = zipProgram;
    return settings;
}

// Every signal of a run, recorded as text lines, e.g. "progress ORG 2 3 / 5".
class Recorder : public QObject
{
public:
    explicit Recorder(CKonvertRun &run)
    {
        connect(&run, &CKonvertRun::statusText, this,
                [this](const QString &t) { lines << "status " + t; });
        connect(&run, &CKonvertRun::kindStarted, this, [this](int k, int lo, int hi) {
            lines << QString("started %1 %2 %3").arg(KonvertKindName(k)).arg(lo).arg(hi);
        });
        connect(&run, &CKonvertRun::kindProgress, this, [this](int k, int p, const QString &l) {
            lines << QString("progress %1 %2 %3").arg(KonvertKindName(k)).arg(p).arg(l);
        });
        connect(&run, &CKonvertRun::kindFailed, this, [this](int k, int p, const QString &m) {
            lines << QString("failed %1 %2").arg(KonvertKindName(k)).arg(p);
            messages[k] = m;
        });
        connect(&run, &CKonvertRun::kindFinished, this, [this](int k, bool ok) {
            lines << QString("finished %1 %2").arg(KonvertKindName(k)).arg(ok);
        });
        connect(&run, &CKonvertRun::finished, this, [this](bool ok) {
            allOk = ok;
            ended = true;
        });
    }
    QStringList of(const QString &prefix) const
    {
        return lines.filter(QRegularExpression("^" + prefix));
    }

    QStringList lines;
    QString messages[KIND_COUNT];
    bool allOk = false;
    bool ended = false;
};

// Starts the run and waits, processing the queued signals, until it has ended.
inline bool runToEnd(CKonvertRun &run, Recorder &recorder, const CBildArray &list,
                     const CKonvertSettings &settings)
{
    QStringList sources;
    for (int i = 0; i < list.size(); ++i)
        sources << list.at(i)->m_listedPath;
    QString message;
    if (!run.Start(list, settings, CProtectedFiles(sources), &message)) {
        qWarning() << message;
        return false;
    }
    return QTest::qWaitFor([&] { return recorder.ended; }, 60000);
}

} // namespace KonvertTestKit
