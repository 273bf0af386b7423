#include "TestFiles.h"
#include "process/CMyCreateProcessWithStdHandle.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The runner must pass every argument untouched, collect all the child says, and call a
// failure a failure.
class TestProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passesEveryArgumentUntouched();
    void collectsStdoutAndStderrToTheEnd();
    void childWithoutOutputEnds();
    void exitCodeDecidesTheResult_data();
    void exitCodeDecidesTheResult();
    void missingProgramIsReportedAsData();
    void keepsDecodedOutputOfOneArgumentWithBlank();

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
    CMyCreateProcessWithStdHandle runner;
    // A blank in the program's own path must not split it either.
    runner.m_strProgram = script("with blank.sh", "for a in \"$@\"; do echo \"<$a>\"; done\n");
    runner.m_arguments
            = {"a", "/tmp/my photos/fotos.zip", "-rf", "\"quoted\"", "x; rm -rf y", "$(id)", "*.*",
               ""};
    QVERIFY(runner.Execute());
    QCOMPARE(runner.m_strOutput,
             "<a>\n</tmp/my photos/fotos.zip>\n<-rf>\n<\"quoted\">\n<x; rm -rf y>\n<$(id)>\n"
             "<*.*>\n<>\n");
}

void TestProcess::collectsStdoutAndStderrToTheEnd()
{
    CMyCreateProcessWithStdHandle runner;
    // Far more than a pipe holds, so a runner that reads only once would lose the rest or
    // leave the child blocked; the last line comes from stderr after all of it.
    runner.m_strProgram = script("chatty.sh",
                                 "i=0; while [ $i -lt 3000 ]; do echo "
                                 "\"line $i ......................................................"
                                 "........................................\"; i=$((i+1)); done\n"
                                 "echo 'zu Ende' >&2\n");
    QVERIFY(runner.Execute());
    QVERIFY(runner.m_strOutput.startsWith("line 0 "));
    QCOMPARE(runner.m_strOutput.count(u'\n'), 3001);
    QVERIFY(runner.m_strOutput.contains("\nline 2999 ....."));
    QVERIFY(runner.m_strOutput.endsWith(".....\nzu Ende\n"));
}

void TestProcess::childWithoutOutputEnds()
{
    CMyCreateProcessWithStdHandle runner;
    runner.m_strProgram = script("silent.sh", "exec 1>&- 2>&-; sleep 0.2\n");
    QVERIFY(runner.Execute());
    QCOMPARE(runner.m_strOutput, QString());
    QCOMPARE(runner.m_nExitCode, 0);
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
    CMyCreateProcessWithStdHandle runner;
    runner.m_strProgram = script("exit.sh", body);
    QCOMPARE(runner.Execute(), ok);
    QCOMPARE(runner.m_nExitCode, exitCode);
    QVERIFY(!runner.m_strOutput.isEmpty()); // the complaint is kept for the user
    QCOMPARE(runner.m_strError, QString());
}

void TestProcess::missingProgramIsReportedAsData()
{
    const QStringList programs = {m_dir.filePath("7z"), m_dir.path(), QString()};
    for (const QString &program : programs) {
        CMyCreateProcessWithStdHandle runner;
        runner.m_strProgram = program;
        runner.m_arguments = {"a"};
        QVERIFY2(!runner.Execute(), qPrintable(program));
        QCOMPARE(runner.m_strError, QStringLiteral("CreateProcess"));
        QCOMPARE(runner.m_strOutput, QString());
    }
}

void TestProcess::keepsDecodedOutputOfOneArgumentWithBlank()
{
    CMyCreateProcessWithStdHandle runner;
    runner.m_strProgram = script("hello.sh", "echo \"Grüße $1\"\n");
    runner.m_arguments = {"aus Köln"};
    QVERIFY(runner.Execute());
    QCOMPARE(runner.m_strOutput, QStringLiteral("Grüße aus Köln\n"));
    QCOMPARE(runner.m_strError, QString());
    QCOMPARE(runner.m_nExitCode, 0);
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
