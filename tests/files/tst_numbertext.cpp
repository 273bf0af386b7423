/*
 * Pins down which texts parseNumberText accepts as a quint32 and how countText joins a count to
 * its noun. Each test runs once for every row of its data function.
 */
#include "files/NumberText.h"

#include <QTest>

// The one reading of typed, stored and command-line numbers.
class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesNumberFields_data();
    void parsesNumberFields();
    void countsTakeTheSingularForOne_data();
    void countsTakeTheSingularForOne();
};

void TestNumberText::parsesNumberFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("value");
    QTest::newRow("plain") << "160" << true << 160u;
    QTest::newRow("leading blanks") << "   90" << true << 90u;
    // Only text after the digits is forgiven; the "letters first" row is refused.
    QTest::newRow("trailing text ignored") << "12 Bilder" << true << 12u;
    QTest::newRow("zero") << "0" << true << 0u;
    QTest::newRow("largest") << "4294967295" << true << 4294967295u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("blanks only") << "   " << false << 0u;
    QTest::newRow("letters first") << "x12" << false << 0u;
    QTest::newRow("minus sign") << "-5" << false << 0u;
    // One more than the largest value: it must be refused, not wrap round to 0.
    QTest::newRow("beyond 32 bits") << "4294967296" << false << 0u;
    // The digit is the 64th character and is no longer accepted, although a few leading blanks
    // are.
    QTest::newRow("digit after 63 characters") << QString(63, u' ') + "7" << false << 0u;
}

void TestNumberText::parsesNumberFields()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, value);
    const std::optional<quint32> number = parseNumberText(text);
    QCOMPARE(number.has_value(), ok);
    // An empty optional must not be dereferenced, so the 0 in refused rows is never compared.
    if (ok)
        QCOMPARE(*number, value);
}

void TestNumberText::countsTakeTheSingularForOne_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    // The casts match the qint64 column; a bare 0 would be an int.
    QTest::newRow("none") << qint64(0) << "0 Dateien";
    QTest::newRow("one") << qint64(1) << "1 Datei";
    QTest::newRow("two") << qint64(2) << "2 Dateien";
    QTest::newRow("eleven") << qint64(11) << "11 Dateien";
    // The singular goes with the number 1 alone, not with numbers that end in 1.
    QTest::newRow("twenty-one") << qint64(21) << "21 Dateien";
}

void TestNumberText::countsTakeTheSingularForOne()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(countText(count, QStringLiteral("Datei"), QStringLiteral("Dateien")), text);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
