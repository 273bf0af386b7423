/*
 * Turns failures into text through errorText and compares the result with the German sentence a
 * user would read. The failure arrives as a bare errno value, as a QFile with the errno of its
 * failed open, or as an error of QImageReader. The plain errno values run from a table, while the
 * Qt cases provoke real failures in a temporary folder.
 */
#include "files/ErrorText.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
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
        // Zero means no system call reported a failure, yet the user still gets a sentence and not
        // an empty reason.
        QTest::newRow("source gone before its turn (no errno)") << 0 << "Unbekannter Fehler";
    }
    void namesCommonFailuresInGerman()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(errorText(error), text);
    }
    // Real failures of Qt's classes, whose own texts are English ("file to open is a
    // directory", "Unable to read image data"): ours name them in German.
    void namesQtFailuresInGerman()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile folder(dir.path());
        // Cleared before each open, so that a value left by an earlier call cannot pass for the
        // reason of this failure.
        errno = 0;
        QVERIFY(!folder.open(QIODevice::ReadOnly));
        QCOMPARE(errorText(folder, errno), QStringLiteral("Dort steht ein Verzeichnis"));
        QFile missing(dir.filePath("missing"));
        errno = 0;
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(errorText(missing, errno), QStringLiteral("Nicht gefunden"));

        QImageReader nowhere(dir.filePath("missing.png"));
        QVERIFY(nowhere.read().isNull());
        QCOMPARE(errorText(nowhere.error()), QStringLiteral("Nicht gefunden"));
        // The bytes start with a correct PNG signature and break off into nonsense after it, so
        // decoding fails on content and not on a missing file. The two accepted texts below leave
        // open which error Qt's PNG code reports.
        QByteArray bytes("\x89PNG\r\n\x1a\n garbage, not a PNG");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader garbage(&buffer, "png");
        QVERIFY(garbage.read().isNull());
        QVERIFY2(
                errorText(garbage.error()).startsWith(QStringLiteral("Die Datei ist beschädigt"))
                        || errorText(garbage.error()).startsWith(QStringLiteral("Kein Bildformat")),
                qPrintable(errorText(garbage.error())));
    }
    void rareFailureKeepsItsNumber()
    {
        // EXDEV is 18 on Linux, so the text must begin with "Systemfehler 18 (". The rest is not
        // compared.
        QVERIFY(errorText(EXDEV).startsWith(QStringLiteral("Systemfehler %1 (").arg(EXDEV)));
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
