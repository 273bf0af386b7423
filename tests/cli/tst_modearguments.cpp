/*
 * Runs ModeArguments on made-up command lines and checks the ways parse() can end: an empty result
 * when the mode may go on, 0 after help on out, 2 after a usage error on err. A mode adds its own
 * options to parser() before parse() and reads the values from parser() and positional()
 * afterwards. What it then finds wrong itself it reports through usageError(), which gives the
 * exit code to return.
 */
#include "cli/CommandMode.h"
#include "cli/ModeArguments.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextStream>

namespace {

// Lends ModeArguments a mode to describe; its summary has to turn up in the help text. The tests
// never call run() themselves.
class FakeMode : public CommandMode
{
public:
    QString name() const override { return QStringLiteral("fake"); }
    QString summary() const override { return QStringLiteral("tut so als ob"); }
    int run(const QStringList &, QTextStream &, QTextStream &) override { return 0; }
};

} // namespace

// The preamble that every command-line mode shares.
class TestModeArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsOrGoesOn_data();
    void endsOrGoesOn();
    void usageErrorShowsTextAndHelp();
};

void TestModeArguments::endsOrGoesOn_data()
{
    QTest::addColumn<QStringList>("modeArguments");
    QTest::addColumn<int>("exitCode"); // -1: the mode goes on
    QTest::addColumn<QString>("errStart");
    QTest::addColumn<QString>("positional");

    // The 3 goes to --count as its value, so one positional argument is left.
    QTest::newRow("one folder") << QStringList {"--count", "3", "ordner"} << -1 << QString()
                                << "ordner";
    // Two positional arguments would be an error, but help is answered first.
    QTest::newRow("help") << QStringList {"--help", "x", "y"} << 0 << QString() << QString();
    // QCommandLineParser words this message and the one about the missing value. The German one
    // carries the positional argument's name as given to the constructor.
    QTest::newRow("unknown option")
            << QStringList {"--bogus", "ordner"} << 2 << "Unknown option 'bogus'." << QString();
    QTest::newRow("missing value") << QStringList {"ordner", "--count"} << 2
                                   << "Missing value after '--count'." << QString();
    QTest::newRow("no folder") << QStringList {} << 2 << "Genau ein FOLDER erwartet." << QString();
    QTest::newRow("two folders") << QStringList {"a", "b"} << 2 << "Genau ein FOLDER erwartet."
                                 << QString();
}

void TestModeArguments::endsOrGoesOn()
{
    QFETCH(QStringList, modeArguments);
    QFETCH(int, exitCode);
    QFETCH(QString, errStart);
    QFETCH(QString, positional);

    FakeMode mode;
    ModeArguments arguments(mode, QStringLiteral("FOLDER"), QStringLiteral("Ein Ordner."));
    // Has to come before parse(), or --count would be an unknown option. The value name N makes it
    // take a value, without which the "missing value" row would not fail.
    arguments.parser().addOption(
            {QStringLiteral("count"), QStringLiteral("Anzahl."), QStringLiteral("N")});
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const std::optional<int> ended
            = arguments.parse(QStringList {"/usr/bin/pixwand", "fake"} + modeArguments, out, err);

    QCOMPARE(ended.value_or(-1), exitCode);
    // QCommandLineParser takes the program name from the running application, here the test
    // binary, and not from the list handed to parse().
    const QString usageLine
            = "Usage: " + QCoreApplication::arguments().constFirst() + " [options] FOLDER";
    if (exitCode == 0) {
        QVERIFY2(outText.startsWith(usageLine), qPrintable(outText));
        QVERIFY(outText.contains("tut so als ob"));
        QVERIFY(errText.isEmpty());
    } else if (exitCode == 2) {
        QVERIFY(outText.isEmpty());
        QVERIFY2(errText.startsWith(errStart + '\n' + usageLine), qPrintable(errText));
    } else {
        QVERIFY(outText.isEmpty());
        QVERIFY(errText.isEmpty());
        QCOMPARE(arguments.positional(), positional);
        QCOMPARE(arguments.parser().value("count"), QStringLiteral("3"));
    }
}

void TestModeArguments::usageErrorShowsTextAndHelp()
{
    FakeMode mode;
    ModeArguments arguments(mode, QStringLiteral("TARGET"), QStringLiteral("Ziel."));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // Tests for an empty optional: even an exit code of 0 would count as true here and fail the
    // check.
    QVERIFY(!arguments.parse({"pixwand", "fake", "ziel"}, out, err));
    QCOMPARE(arguments.usageError(QStringLiteral("--heading fehlt."), err), 2);
    QVERIFY2(errText.startsWith("--heading fehlt.\nUsage: "
                                + QCoreApplication::arguments().constFirst()
                                + " [options] TARGET\n"),
             qPrintable(errText));
    QVERIFY(errText.contains("Ziel."));
}

QTEST_GUILESS_MAIN(TestModeArguments)
#include "tst_modearguments.moc"
