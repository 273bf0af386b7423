/*
 * Checks what a PictureEntry holds after loadFromFile, which returns success as a bool and leaves
 * status, reason, paths and size on the entry. Two of the tests load twice into one entry, so that
 * anything left over from the earlier load would show. The stored reason is then put into a
 * message by cannotOpenText.
 */
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/PictureEntry.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPictureEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsPictureHeader();
    void failedLoadKeepsReasonAndEmptiesRecord();
    void missingFileIsUnreadable();

private:
    QTemporaryDir m_dir;
};

void TestPictureEntry::loadsPictureHeader()
{
    const QString path = m_dir.filePath("a.jpg");
    // Orientation 6 stores the picture on its side, 48 x 64, so the 64 x 48 expected below is the
    // upright size.
    TestPictures::writeJpeg(path, QSize(64, 48), 6);
    PictureEntry entry;
    // A failed load first: the next one forgets its reason.
    QVERIFY(!entry.loadFromFile(m_dir.filePath("missing.jpg")));
    QVERIFY(entry.loadFromFile(path));
    QCOMPARE(entry.m_status, PictureStatus::Picture);
    QVERIFY(entry.m_reason.isEmpty());
    QVERIFY(entry.hasImage());
    QCOMPARE(entry.m_path, path);
    QCOMPARE(entry.size(), QSize(64, 48));
}

void TestPictureEntry::failedLoadKeepsReasonAndEmptiesRecord()
{
    const QString good = m_dir.filePath("good.png");
    const QString text = m_dir.filePath("text.txt");
    TestPictures::writePng(good, QSize(20, 10));
    TestFiles::write(text, "this is no picture\n");

    PictureEntry entry;
    // The entry must hold a picture first; otherwise the empty fields checked below would prove
    // nothing.
    QVERIFY(entry.loadFromFile(good));

    QVERIFY(!entry.loadFromFile(text));
    QCOMPARE(entry.m_status, PictureStatus::NoPicture);
    QCOMPARE(PictureEntry::cannotOpenText(text, entry.m_reason),
             QStringLiteral("Kann Datei: ") + text
                     + QStringLiteral(" nicht öffnen !\nKein Bildformat, das Pixwand liest."));
    // m_listedPath names the file that was tried even though it failed, while m_path is emptied.
    QCOMPARE(entry.m_listedPath, text);
    QVERIFY(!entry.hasImage());
    QVERIFY(entry.m_path.isEmpty());
    QVERIFY(entry.size().isEmpty());
}

void TestPictureEntry::missingFileIsUnreadable()
{
    PictureEntry entry;
    QVERIFY(!entry.loadFromFile(m_dir.filePath("missing.jpg")));
    QVERIFY(!entry.hasImage());
    QCOMPARE(entry.m_status, PictureStatus::Unreadable);
    QCOMPARE(PictureEntry::cannotOpenText(m_dir.filePath("missing.jpg"), entry.m_reason),
             "Kann Datei: " + m_dir.filePath("missing.jpg")
                     + " nicht öffnen !\nKein Bildformat, das Pixwand liest, oder die Datei ist "
                       "beschädigt.");
}

QTEST_GUILESS_MAIN(TestPictureEntry)
#include "tst_pictureentry.moc"
