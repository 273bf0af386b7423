#include "files/ErrorText.h"

#include <QTest>

#include <cerrno>

// The reasons users meet are told in German; the rare rest keeps the system's number.
class TestErrorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesCommonFailuresInGerman_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk") << ENOSPC << "Der Datenträger ist voll";
        QTest::newRow("no permission") << EACCES << "Keine Berechtigung";
        QTest::newRow("not found") << ENOENT << "Nicht gefunden";
        QTest::newRow("read-only") << EROFS << "Der Datenträger ist schreibgeschützt";
        QTest::newRow("file-size limit") << EFBIG << "Die Datei wird zu groß";
        QTest::newRow("a folder, not a program") << EISDIR << "Dort steht ein Verzeichnis";
        QTest::newRow("no program") << ENOEXEC << "Kein Programm, das dieses System ausführen kann";
        QTest::newRow("source gone before its turn (no errno)") << 0 << "Unbekannter Fehler";
    }
    void namesCommonFailuresInGerman()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(errorText(error), text);
    }
    void rareFailureKeepsItsNumber()
    {
        QVERIFY(errorText(EXDEV).startsWith(QStringLiteral("Systemfehler %1 (").arg(EXDEV)));
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
