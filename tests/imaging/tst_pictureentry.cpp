#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPictureEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsPictureHeader();
    void failedLoadKeepsReasonAndEmptiesRecord();
    void missingFileIsUnreadable();
    void marksOnlyOneRecordPassingOverNullElements();
    void findsLowestMarkedIndex();
    void deleteAllKeepsCapacity();
    void reordersAndRemovesRecords();

private:
    static PictureList *makeList(int count, QList<int> nullAt = {});
    QTemporaryDir m_dir;
};

PictureList *TestPictureEntry::makeList(int count, QList<int> nullAt)
{
    auto *list = new PictureList;
    for (int i = 0; i < count; ++i)
        list->append(nullAt.contains(i) ? nullptr : new PictureEntry);
    return list;
}

void TestPictureEntry::loadsPictureHeader()
{
    const QString path = m_dir.filePath("a.jpg");
    TestPictures::writeJpeg(path, QSize(64, 48), 6);
    PictureEntry entry;
    entry.m_marked = true;
    // A failed load first: the next one forgets its reason.
    QVERIFY(!entry.loadFromFile(m_dir.filePath("missing.jpg")));
    QVERIFY(entry.loadFromFile(path));
    QCOMPARE(entry.m_status, PictureStatus::Picture);
    QVERIFY(entry.m_reason.isEmpty());
    QVERIFY(entry.hasImage());
    QCOMPARE(entry.m_path, path);
    QCOMPARE(entry.size(), QSize(64, 48));
    QVERIFY(entry.m_marked);
}

void TestPictureEntry::failedLoadKeepsReasonAndEmptiesRecord()
{
    const QString good = m_dir.filePath("good.png");
    const QString text = m_dir.filePath("text.jpg");
    TestPictures::writePng(good, QSize(20, 10));
    TestFiles::write(text, "this is no picture\n");

    PictureEntry entry;
    QVERIFY(entry.loadFromFile(good));
    entry.m_thumbnail = QImage(4, 4, QImage::Format_ARGB32);

    QVERIFY(!entry.loadFromFile(text));
    QCOMPARE(entry.m_status, PictureStatus::NoPicture);
    QCOMPARE(PictureEntry::cannotOpenText(text, entry.m_reason),
             QStringLiteral("Kann Datei: ") + text
                     + QStringLiteral(" nicht öffnen !\nKein Bildformat, das Pixwand liest."));
    QCOMPARE(entry.m_listedPath, text);
    QVERIFY(!entry.hasImage());
    QVERIFY(entry.m_path.isEmpty());
    QVERIFY(entry.m_thumbnail.isNull());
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

void TestPictureEntry::marksOnlyOneRecordPassingOverNullElements()
{
    std::unique_ptr<PictureList> list(makeList(5, {1}));
    list->at(0)->m_marked = true;
    list->at(4)->m_marked = true;
    list->markOnly(2);
    QCOMPARE(list->markedIndex(), 2);
    for (int i : {0, 3, 4})
        QVERIFY(!list->at(i)->m_marked);
    list->markOnly(1); // the null element: nothing ends up marked
    QCOMPARE(list->markedIndex(), -1);
    list->markOnly(3);
    list->markOnly(-1);
    QCOMPARE(list->markedIndex(), -1);
    list->markOnly(3);
    list->markOnly(17);
    QCOMPARE(list->markedIndex(), -1);
}

void TestPictureEntry::findsLowestMarkedIndex()
{
    std::unique_ptr<PictureList> list(makeList(5, {0}));
    list->at(1)->m_marked = true;
    list->at(3)->m_marked = true;
    QCOMPARE(list->markedIndex(), 1);
    PictureList empty;
    QCOMPARE(empty.markedIndex(), -1);
}

void TestPictureEntry::deleteAllKeepsCapacity()
{
    PictureList list;
    list.deleteAll();
    QCOMPARE(list.size(), 0);
    list.reserve(1000);
    for (int i = 0; i < 3; ++i)
        list.append(i == 1 ? nullptr : new PictureEntry);
    list.deleteAll(); // the sanitizer reports a record that is not deleted
    QCOMPARE(list.size(), 0);
    list.append(new PictureEntry);
    QCOMPARE(list.size(), 1);
}

void TestPictureEntry::reordersAndRemovesRecords()
{
    std::unique_ptr<PictureList> list(makeList(4));
    QList<PictureEntry *> original;
    for (int i = 0; i < 4; ++i)
        original.append(list->at(i));
    list->swap(0, 3);
    QCOMPARE(list->at(0), original[3]);
    QCOMPARE(list->at(3), original[0]);
    list->move(0, 2); // 3 1 2 0 -> 1 2 3 0
    QCOMPARE(list->at(2), original[3]);
    QCOMPARE(list->at(0), original[1]);
    list->removeAt(0);
    QCOMPARE(list->size(), 3);
    std::unique_ptr<PictureEntry> taken(list->take(0));
    QCOMPARE(taken.get(), original[2]);
    QCOMPARE(list->size(), 2);
}

QTEST_GUILESS_MAIN(TestPictureEntry)
#include "tst_pictureentry.moc"
