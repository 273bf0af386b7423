/*
 * Drives a DecodeBudget through scripted sequences of admissions and releases and checks each
 * answer. The data function supplies a limit and a list of text steps per row, and the test
 * function runs once per row, interpreting the steps in order against a new budget. Each step
 * depends on what the earlier ones left held.
 */
#include "convert/DecodeBudget.h"

#include <QTest>

// The admission of pictures to decoding under one budget of bytes.
class TestDecodeBudget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the test by the _data suffix, so both must be renamed together.
    void admitsWhatFitsAndLetsTheRestWait_data();
    void admitsWhatFitsAndLetsTheRestWait();
};

// Each step is "admit COST" followed by the expected answer ("yes" or "no"), or
// "release COST"; "held BYTES HOLDERS" checks the count at that point.
void TestDecodeBudget::admitsWhatFitsAndLetsTheRestWait_data()
{
    // Column names and types must match the QFETCH calls in the test.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("fills up to the limit exactly")
            << qint64(1000)
            << QStringList {"admit 400 yes", "admit 600 yes", "admit 1 no", "held 1000 2"};
    QTest::newRow("waits until a picture is done")
            << qint64(1000) << QStringList {"admit 600 yes", "admit 500 no", "held 600 1",
                                            "release 600",   "held 0 0",     "admit 500 yes"};
    QTest::newRow("a refused cost is not counted")
            << qint64(1000)
            << QStringList {"admit 700 yes", "admit 400 no", "admit 300 yes", "held 1000 2"};
    // With 1500 held against 1000, even a cost of 0 is refused until the release.
    QTest::newRow("too big for the budget runs alone")
            << qint64(1000)
            << QStringList {"admit 1500 yes", "admit 1 no", "admit 0 no", "release 1500",
                            "admit 1 yes"};
    QTest::newRow("too big for the budget waits for the others")
            << qint64(1000)
            << QStringList {"admit 100 yes", "admit 200 yes", "admit 1500 no",  "release 100",
                            "admit 1500 no", "release 200",   "admit 1500 yes", "held 1500 1"};
    QTest::newRow("releases in any order")
            << qint64(1000)
            << QStringList {"admit 300 yes", "admit 500 yes", "release 300", "admit 500 yes",
                            "admit 1 no",    "release 500",   "release 500", "held 0 0"};
    QTest::newRow("a zero limit lets every picture run alone")
            << qint64(0) << QStringList {"admit 1 yes", "admit 1 no", "release 1", "admit 5 yes"};
    // The two halves matter: a smaller limit would still admit 1073741824 alone, but would refuse
    // the second 536870912.
    QTest::newRow("default is about a gigabyte")
            << DecodeBudget::defaultLimit
            << QStringList {"admit 1073741824 yes", "admit 1 no",          "release 1073741824",
                            "admit 536870912 yes",  "admit 536870912 yes", "admit 1 no"};
}

void TestDecodeBudget::admitsWhatFitsAndLetsTheRestWait()
{
    QFETCH(qint64, limit);
    QFETCH(QStringList, steps);
    DecodeBudget budget(limit);
    for (const QString &step : steps) {
        // Splitting keeps empty parts, so words must be separated by exactly one space.
        const QStringList words = step.split(u' ');
        // For "held" this is the expected total, not a cost.
        const qint64 bytes = words.value(1).toLongLong();
        // Anything but "yes", even a missing word, expects a refusal. A failed check returns at
        // once, skipping the row's remaining steps.
        if (words.first() == "admit")
            QVERIFY2(budget.tryAdmit(bytes) == (words.value(2) == "yes"), qPrintable(step));
        else if (words.first() == "release")
            budget.release(bytes);
        else if (words.first() == "held")
            QVERIFY2(budget.held() == bytes && budget.holders() == words.value(2).toInt(),
                     qPrintable(QString("%1: %2 bytes, %3 holders")
                                        .arg(step)
                                        .arg(budget.held())
                                        .arg(budget.holders())));
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDecodeBudget)
#include "tst_decodebudget.moc"
