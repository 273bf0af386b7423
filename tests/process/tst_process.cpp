#include "TestFiles.h"
#include "TestProcesses.h"
#include "files/ErrorText.h"
#include "process/ChildProcess.h"
#include "process/ChildStopper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <future>
#include <unistd.h>

namespace {

QList<qint64> pidsIn(const QString &path)
{
    QList<qint64> pids;
    for (const QByteArray &line : TestFiles::read(path).split('\n')) {
        if (!line.trimmed().isEmpty())
            pids << line.trimmed().toLongLong();
    }
    return pids;
}

} // namespace

// The runner must pass every argument untouched, collect all the child says, and call a
// failure a failure.
class TestProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passesEveryArgumentUntouched();
    void keepsTheEndOfStdoutAndStderr_data();
    void keepsTheEndOfStdoutAndStderr();
    void childWithoutOutputEnds();
    void exitCodeDecidesTheResult_data();
    void exitCodeDecidesTheResult();
    void missingProgramIsReportedAsData();
    void keepsDecodedOutputOfOneArgumentWithBlank();
    void childLeadsItsOwnProcessGroupInTheGivenFolder();
    void stopEndsTheChildsWholeGroup_data();
    void stopEndsTheChildsWholeGroup();
    void stopBeforeTheStartNeverStartsTheChild();

private:
    QString script(const QString &name, const QByteArray &body);
    QTemporaryDir m_dir;
};

QString TestProcess::script(const QString &name, const QByteArray &body)
{
    const QString path = m_dir.filePath(name);
    TestFiles::write(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestProcess::passesEveryArgumentUntouched()
{
    ChildProcess runner;
    // A blank in the program's own path must not split it either.
    runner.program = script("with blank.sh", "for a in \"$@\"; do echo \"<$a>\"; done\n");
    runner.arguments
            = {"a", "/tmp/my photos/fotos.zip", "-rf", "\"quoted\"", "x; rm -rf y", "$(id)", "*.*",
               ""};
    const ChildProcess::Result result = runner.run();
    QVERIFY(result.ok);
    QCOMPARE(result.output,
             "<a>\n</tmp/my photos/fotos.zip>\n<-rf>\n<\"quoted\">\n<x; rm -rf y>\n<$(id)>\n"
             "<*.*>\n<>\n");
}

void TestProcess::keepsTheEndOfStdoutAndStderr_data()
{
    // "expected" is the whole output, or any text that ends like it and is longer than what
    // the runner keeps: the runner must give exactly its last keptOutputBytes.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray dots(86, '.');
    auto numberedLines = [&](int count) {
        const QByteArray body = "i=0; while [ $i -lt " + QByteArray::number(count)
                + " ]; do echo \"line $i " + dots + "\"; i=$((i+1)); done\n"
                + "echo 'zu Ende' >&2\n";
        QByteArray expected;
        for (int i = 0; i < count; ++i)
            expected += "line " + QByteArray::number(i) + ' ' + dots + '\n';
        return std::pair<QByteArray, QByteArray>(body, expected + "zu Ende\n");
    };
    // Less than is kept: all of it, in order, the last line from stderr after the rest.
    const auto [fewBody, few] = numberedLines(400);
    QTest::newRow("44 kB, kept whole") << fewBody << few;
    // Far more than a pipe holds, so a runner that reads only once would lose the rest or
    // leave the child blocked.
    const auto [manyBody, many] = numberedLines(3000);
    QTest::newRow("330 kB, the end kept") << manyBody << many;
    // A chatty program must not fill the memory with what nobody reads.
    const QByteArray line = "Zeile " + dots + '\n';
    QTest::newRow("50 MB, the end kept")
            << "yes 'Zeile " + dots + "' | head -n 540000; echo 'zu Ende' >&2\n"
            << line.repeated(ChildProcess::keptOutputBytes / line.size() + 1) + "zu Ende\n";
}

void TestProcess::keepsTheEndOfStdoutAndStderr()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    ChildProcess runner;
    runner.program = script("chatty.sh", body);
    const ChildProcess::Result result = runner.run();
    QVERIFY(result.ok);
    QCOMPARE(result.output, QString::fromUtf8(expected.right(ChildProcess::keptOutputBytes)));
}

void TestProcess::childWithoutOutputEnds()
{
    ChildProcess runner;
    runner.program = script("silent.sh", "exec 1>&- 2>&-; sleep 0.2\n");
    const ChildProcess::Result result = runner.run();
    QVERIFY(result.ok);
    QCOMPARE(result.output, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestProcess::exitCodeDecidesTheResult_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("0 fine") << QByteArray("echo Everything is Ok; exit 0\n") << true << 0;
    QTest::newRow("1 warning") << QByteArray("echo WARNING: x; exit 1\n") << false << 1;
    QTest::newRow("2 fatal") << QByteArray("echo ERROR: x >&2; exit 2\n") << false << 2;
    QTest::newRow("255 stopped") << QByteArray("echo Break; exit 255\n") << false << 255;
    QTest::newRow("killed") << QByteArray("echo bye; kill -9 $$\n") << false << -1;
}

void TestProcess::exitCodeDecidesTheResult()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, exitCode);
    ChildProcess runner;
    runner.program = script("exit.sh", body);
    const ChildProcess::Result result = runner.run();
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(!result.output.isEmpty()); // the complaint is kept for the user
    QCOMPARE(result.error, QString());
}

void TestProcess::missingProgramIsReportedAsData()
{
    // Missing, a folder, no name at all, and a file that may not be executed: the reason
    // is the system's, in German, never a bare "it failed".
    const QString notExecutable = m_dir.filePath("plain.txt");
    TestFiles::write(notExecutable, "#!/bin/sh\n");
    const QList<std::pair<QString, int>> programs = {{m_dir.filePath("7z"), ENOENT},
                                                     {m_dir.path(), EISDIR},
                                                     {QString(), ENOENT},
                                                     {notExecutable, EACCES}};
    for (const auto &[program, error] : programs) {
        ChildProcess runner;
        runner.program = program;
        runner.arguments = {"a"};
        const ChildProcess::Result result = runner.run();
        QVERIFY2(!result.ok, qPrintable(program));
        QCOMPARE(result.startError, error);
        QCOMPARE(result.error, errorText(result.startError));
        QCOMPARE(result.output, QString());
    }
}

void TestProcess::keepsDecodedOutputOfOneArgumentWithBlank()
{
    ChildProcess runner;
    runner.program = script("hello.sh", "echo \"Grüße $1\"\n");
    runner.arguments = {"aus Köln"};
    const ChildProcess::Result result = runner.run();
    QVERIFY(result.ok);
    QCOMPARE(result.output, QStringLiteral("Grüße aus Köln\n"));
    QCOMPARE(result.error, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestProcess::childLeadsItsOwnProcessGroupInTheGivenFolder()
{
    QTemporaryDir folder;
    ChildProcess runner;
    // Field 5 of /proc/PID/stat is the process group.
    runner.program = script("group.sh",
                            "echo \"$$ $(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f3)\"\n"
                            "pwd -P\n");
    runner.workingDirectory = folder.path();
    const ChildProcess::Result result = runner.run();
    QVERIFY(result.ok);
    const QStringList lines = result.output.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList ids = lines[0].split(u' ');
    QCOMPARE(ids.size(), 2);
    QCOMPARE(ids[1], ids[0]);
    QVERIFY(ids[0] != QString::number(::getpgrp()));
    QCOMPARE(lines[1], QDir(folder.path()).canonicalPath());
}

void TestProcess::stopEndsTheChildsWholeGroup_data()
{
    // Each child writes the pids of its group to pids.txt, one a line, and then waits long.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("obeys SIGTERM") << QByteArray("echo $$ >> \"$1\"; exec sleep 60\n");
    QTest::newRow("ignores SIGTERM")
            << QByteArray("trap '' TERM; echo $$ >> \"$1\"; while :; do sleep 1; done\n");
    QTest::newRow("with a child of its own")
            << QByteArray("sleep 60 & echo $! >> \"$1\"; echo $$ >> \"$1\"; wait\n");
}

void TestProcess::stopEndsTheChildsWholeGroup()
{
    QFETCH(QByteArray, body);
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pids.txt");
    ChildProcess runner;
    runner.program = script("waits.sh", body);
    runner.arguments = {pidFile};
    ChildStopper stopper;
    runner.stopper = &stopper;
    auto execution = std::async(std::launch::async, [&] { return runner.run(); });
    QVERIFY(QTest::qWaitFor([&] { return TestFiles::read(pidFile).endsWith('\n'); }, 30000));
    const QList<qint64> pids = pidsIn(pidFile);
    stopper.stop();
    const bool ended = execution.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended) {
        for (qint64 pid : pids)
            ::kill(pid_t(pid), SIGKILL); // so that the test itself ends
    }
    QVERIFY(ended);
    const ChildProcess::Result result = execution.get();
    QVERIFY(!result.ok);
    QCOMPARE(result.error, ChildProcess::stoppedText());
    QCOMPARE(result.exitCode, -1);
    for (qint64 pid : pids)
        QVERIFY2(QTest::qWaitFor([&] { return TestProcesses::processIsGone(pid); }, 5000),
                 qPrintable(QString::number(pid)));
}

void TestProcess::stopBeforeTheStartNeverStartsTheChild()
{
    QTemporaryDir dir;
    ChildProcess runner;
    runner.program = script("marks.sh", "echo ran > \"$1\"\n");
    runner.arguments = {dir.filePath("ran.txt")};
    ChildStopper stopper;
    stopper.stop();
    runner.stopper = &stopper;
    const ChildProcess::Result result = runner.run();
    QVERIFY(!result.ok);
    QCOMPARE(result.error, ChildProcess::stoppedText());
    QCOMPARE(result.output, QString());
    QVERIFY(!QFile::exists(dir.filePath("ran.txt")));
    // The stop holds for every later start until it is reset.
    QVERIFY(!runner.run().ok);
    QVERIFY(!QFile::exists(dir.filePath("ran.txt")));
    stopper.reset();
    QVERIFY(runner.run().ok);
    QVERIFY(QFile::exists(dir.filePath("ran.txt")));
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
