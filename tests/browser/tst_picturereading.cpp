#include "CScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "browser/PictureReading.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The reading that the main window and the command line share, without a window.
class TestPictureReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsListedFilesInOrderWithProgress_data();
    void readsListedFilesInOrderWithProgress();
    void keepsUnreadableFileWithoutPictureAfterSayingSo();
    void leavesOutFolderJunkAfterSayingSo();
    void appendsToWhatTheListHolds();
};

void TestPictureReading::readsListedFilesInOrderWithProgress_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all files by name")
            << false << QString() << QStringList {"img10.jpg", "img2.jpg", "x.jpg"};
    QTest::newRow("prefix in logical order")
            << false << QStringLiteral("IMG") << QStringList {"img2.jpg", "img10.jpg"};
    QTest::newRow("with subfolders")
            << true << QString() << QStringList {"img10.jpg", "img2.jpg", "sub/s.jpg", "x.jpg"};
}

void TestPictureReading::readsListedFilesInOrderWithProgress()
{
    QFETCH(bool, subfolders);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPictures::writeJpegs(dir.path(), {"img10.jpg", "img2.jpg", "x.jpg", "sub/s.jpg"});

    CBildArray list;
    CScriptedPrompt prompt;
    QStringList progress;
    const QStringList paths = readPictures(
            dir.path(), subfolders, prefix, list, prompt,
            [&](const QString &path, int index, int count) {
                // Told before the picture is in the list.
                QCOMPARE(list.size(), index - 1);
                progress << QStringLiteral("%1 %2/%3").arg(path).arg(index).arg(count);
            });

    QStringList expectedPaths, expectedProgress;
    for (int i = 0; i < expected.size(); ++i) {
        expectedPaths << dir.filePath(expected.at(i));
        expectedProgress << QStringLiteral("%1 %2/%3")
                                    .arg(expectedPaths.last())
                                    .arg(i + 1)
                                    .arg(expected.size());
    }
    QCOMPARE(paths, expectedPaths);
    QCOMPARE(progress, expectedProgress);
    QCOMPARE(list.size(), int(expected.size()));
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i)->m_strPath, expectedPaths.at(i));
        QVERIFY(list.at(i)->hasImage());
    }
    QVERIFY(prompt.messages().isEmpty());
    list.DeleteAll();
}

void TestPictureReading::keepsUnreadableFileWithoutPictureAfterSayingSo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPictures::writeJpegs(dir.path(), {"a.jpg", "c.jpg"});
    // A picture, by its first bytes, whose header is cut short.
    TestFiles::write(dir.filePath("b.jpg"), TestPictures::jpegBytes(QSize(64, 48)).left(40));

    CBildArray list;
    CScriptedPrompt prompt;
    const QStringList paths = readPictures(dir.path(), false, QString(), list, prompt);

    QCOMPARE(paths.size(), 3);
    QCOMPARE(list.size(), 3);
    QVERIFY(list.at(0)->hasImage());
    QVERIFY(!list.at(1)->hasImage());
    QCOMPARE(list.at(1)->m_listedPath, dir.filePath("b.jpg"));
    QVERIFY(list.at(2)->hasImage());
    QCOMPARE(prompt.messages().size(), 1);
    QVERIFY(prompt.messages().first().startsWith("Kann Datei: " + dir.filePath("b.jpg")
                                                 + " nicht öffnen !"));
    list.DeleteAll();
}

// What a photo folder from a Mac or Windows holds besides the photos: each is said once and
// left out, so that no kind of a run can stop at it.
void TestPictureReading::leavesOutFolderJunkAfterSayingSo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList photos = TestPictures::writeJpegs(dir.path(), {"b.jpg", "d.jpg"});
    const QList<QPair<QString, QByteArray>> junk {
            {".DS_Store",
             QByteArray("\0\0\0\x01"
                        "Bud1\0\0\x10\0",
                        12)
                     + QByteArray(500, '\0')},
            {"Thumbs.db",
             QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')},
            {"desktop.ini", "[.ShellClassInfo]\r\nIconResource=C:\\Windows\\imageres.dll,-3\r\n"},
            {"README.txt", "Fotos vom Ausflug, bitte nicht löschen.\n"},
            {"c.xmp", "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"}};
    for (const auto &[name, bytes] : junk)
        TestFiles::write(dir.filePath(name), bytes);

    CBildArray list;
    CScriptedPrompt prompt;
    QStringList progress;
    const QStringList paths
            = readPictures(dir.path(), false, QString(), list, prompt,
                           [&](const QString &path, int, int) { progress << path; });

    QCOMPARE(paths, photos);
    QCOMPARE(list.size(), 2);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i)->m_strPath, photos.at(i));
    QStringList expected;
    for (const QString &name : {".DS_Store", "c.xmp", "desktop.ini", "README.txt", "Thumbs.db"})
        expected << "Kann Datei: " + dir.filePath(name)
                        + " nicht öffnen !\nKein Bildformat, das Pixwand liest.";
    QCOMPARE(prompt.messages(), expected);
    QCOMPARE(progress.size(), 7); // every listed file was looked at
    list.DeleteAll();
}

void TestPictureReading::appendsToWhatTheListHolds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList written = TestPictures::writeJpegs(dir.path(), {"a.jpg"});

    CBildArray list;
    list.append(new CBild);
    CScriptedPrompt prompt;
    readPictures(dir.path(), false, QString(), list, prompt);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->m_strPath, written.first());
    list.DeleteAll();
}

QTEST_GUILESS_MAIN(TestPictureReading)
#include "tst_picturereading.moc"
