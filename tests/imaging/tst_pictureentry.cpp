#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/PictureEntry.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPictureEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsPictureHeaderWithoutMessage();
    void failedLoadShowsMessageAndEmptiesRecord();
    void failedLoadWithoutPromptStaysQuiet();

private:
    QTemporaryDir m_dir;
};

void TestPictureEntry::loadsPictureHeaderWithoutMessage()
{
    const QString path = m_dir.filePath("a.jpg");
    TestPictures::writeJpeg(path, QSize(64, 48), 6);
    ScriptedPrompt prompt;
    PictureEntry entry;
    entry.m_marked = true;
    QVERIFY(entry.loadFromFile(path, &prompt));
    QVERIFY(prompt.messages().isEmpty());
    QVERIFY(entry.hasImage());
    QCOMPARE(entry.m_path, path);
    QCOMPARE(entry.size(), QSize(64, 48));
    QVERIFY(entry.m_marked);
}

void TestPictureEntry::failedLoadShowsMessageAndEmptiesRecord()
{
    const QString good = m_dir.filePath("good.png");
    const QString text = m_dir.filePath("text.jpg");
    TestPictures::writePng(good, QSize(20, 10));
    TestFiles::write(text, "this is no picture\n");

    ScriptedPrompt prompt;
    PictureEntry entry;
    QVERIFY(entry.loadFromFile(good, &prompt));
    entry.m_thumbnail = QImage(4, 4, QImage::Format_ARGB32);

    QVERIFY(!entry.loadFromFile(text, &prompt));
    QCOMPARE(
            prompt.messages(),
            QStringList {QStringLiteral("Kann Datei: ") + text
                         + QStringLiteral(" nicht öffnen !\nKein Bildformat, das Pixwand liest.")});
    QVERIFY(!entry.hasImage());
    QVERIFY(entry.m_path.isEmpty());
    QVERIFY(entry.m_thumbnail.isNull());
    QVERIFY(entry.size().isEmpty());
}

void TestPictureEntry::failedLoadWithoutPromptStaysQuiet()
{
    PictureEntry entry;
    QVERIFY(!entry.loadFromFile(m_dir.filePath("missing.jpg"), nullptr));
    QVERIFY(!entry.hasImage());
}

QTEST_GUILESS_MAIN(TestPictureEntry)
#include "tst_pictureentry.moc"
