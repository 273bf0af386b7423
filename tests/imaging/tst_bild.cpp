/*
 * Tests one picture record, CBild, and the list that holds such records, CBildArray. The record
 * tests load files from a shared temporary directory and check what the record holds and what the
 * scripted prompt was told. The list tests need no files and check marking, deletion and order,
 * with null elements in some places. Each test makes its own data, so none relies on an earlier
 * one.
 */
#include "CScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "imaging/CBild.h"
#include "imaging/CBildArray.h"

#include <QTemporaryDir>
#include <QtTest>

class TestBild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsPictureHeaderWithoutMessage();
    void failedLoadShowsMessageAndEmptiesRecord();
    void failedLoadWithoutPromptStaysQuiet();
    void marksOnlyOneRecordPassingOverNullElements();
    void findsLowestMarkedIndex();
    void deleteAllKeepsCapacity();
    void reordersAndRemovesRecords();

private:
    static CBildArray *makeList(int count, QList<int> nullAt = {});
    QTemporaryDir m_dir;
};

// Puts a null element at each index in nullAt: makeList(5, {1}) gives a record, a null and three
// more records. The caller owns the list.
CBildArray *TestBild::makeList(int count, QList<int> nullAt)
{
    auto *list = new CBildArray;
    for (int i = 0; i < count; ++i)
        list->append(nullAt.contains(i) ? nullptr : new CBild);
    return list;
}

void TestBild::loadsPictureHeaderWithoutMessage()
{
    const QString path = m_dir.filePath("a.jpg");
    TestPictures::writeJpeg(path, QSize(64, 48), 6);
    CScriptedPrompt prompt;
    CBild bild;
    // Set before the load, because the last check is that loading leaves the mark alone.
    bild.m_bMarked = true;
    QVERIFY(bild.LoadFromFile(path, &prompt));
    QVERIFY(prompt.messages().isEmpty());
    QVERIFY(bild.hasImage());
    QCOMPARE(bild.m_strPath, path);
    QCOMPARE(bild.size(), QSize(64, 48));
    QVERIFY(bild.m_bMarked);
}

void TestBild::failedLoadShowsMessageAndEmptiesRecord()
{
    const QString good = m_dir.filePath("good.png");
    const QString text = m_dir.filePath("text.jpg");
    TestPictures::writePng(good, QSize(20, 10));
    TestFiles::write(text, "this is no picture\n");

    CScriptedPrompt prompt;
    CBild bild;
    QVERIFY(bild.LoadFromFile(good, &prompt));
    // Filled by hand so that the failed load has a bitmap to clear.
    bild.m_pDisplayBitmap = QImage(4, 4, QImage::Format_ARGB32);

    QVERIFY(!bild.LoadFromFile(text, &prompt));
    // Both loads were given this prompt, so the exact list also proves that the good one added no
    // message.
    QCOMPARE(
            prompt.messages(),
            QStringList {QStringLiteral("Kann Datei: ") + text
                         + QStringLiteral(" nicht öffnen !\nKein Bildformat, das Pixwand liest.")});
    QVERIFY(!bild.hasImage());
    QVERIFY(bild.m_strPath.isEmpty());
    QVERIFY(bild.m_pDisplayBitmap.isNull());
    QVERIFY(bild.size().isEmpty());
}

void TestBild::failedLoadWithoutPromptStaysQuiet()
{
    CBild bild;
    QVERIFY(!bild.LoadFromFile(m_dir.filePath("missing.jpg"), nullptr));
    QVERIFY(!bild.hasImage());
}

void TestBild::marksOnlyOneRecordPassingOverNullElements()
{
    std::unique_ptr<CBildArray> list(makeList(5, {1}));
    list->at(0)->m_bMarked = true;
    list->at(4)->m_bMarked = true;
    list->MarkOnly(2);
    QCOMPARE(list->GetMarkedIndex(), 2);
    // GetMarkedIndex gives the lowest mark, so a leftover at 4 would not show there. Index 1 is
    // null and is left out.
    for (int i : {0, 3, 4})
        QVERIFY(!list->at(i)->m_bMarked);
    list->MarkOnly(1); // the null element: nothing ends up marked
    QCOMPARE(list->GetMarkedIndex(), -1);
    // Marks a record first, so that the index -1 has a mark to clear; the same is done before 17.
    list->MarkOnly(3);
    list->MarkOnly(-1);
    QCOMPARE(list->GetMarkedIndex(), -1);
    list->MarkOnly(3);
    list->MarkOnly(17);
    QCOMPARE(list->GetMarkedIndex(), -1);
}

void TestBild::findsLowestMarkedIndex()
{
    // The null comes before the first mark, so the search has to step over it to reach 1.
    std::unique_ptr<CBildArray> list(makeList(5, {0}));
    list->at(1)->m_bMarked = true;
    list->at(3)->m_bMarked = true;
    QCOMPARE(list->GetMarkedIndex(), 1);
    CBildArray empty;
    QCOMPARE(empty.GetMarkedIndex(), -1);
}

void TestBild::deleteAllKeepsCapacity()
{
    CBildArray list;
    list.DeleteAll();
    QCOMPARE(list.size(), 0);
    list.reserve(1000);
    for (int i = 0; i < 3; ++i)
        list.append(i == 1 ? nullptr : new CBild);
    list.DeleteAll(); // the sanitizer reports a record that is not deleted
    QCOMPARE(list.size(), 0);
    list.append(new CBild);
    QCOMPARE(list.size(), 1);
}

void TestBild::reordersAndRemovesRecords()
{
    std::unique_ptr<CBildArray> list(makeList(4));
    QList<CBild *> original;
    for (int i = 0; i < 4; ++i)
        original.append(list->at(i));
    list->swap(0, 3);
    QCOMPARE(list->at(0), original[3]);
    QCOMPARE(list->at(3), original[0]);
    list->move(0, 2); // 3 1 2 0 -> 1 2 3 0
    QCOMPARE(list->at(2), original[3]);
    QCOMPARE(list->at(0), original[1]);
    // 1 2 3 0 becomes 2 3 0, so the take below yields record 2 and leaves 3 0.
    list->removeAt(0);
    QCOMPARE(list->size(), 3);
    std::unique_ptr<CBild> taken(list->take(0));
    QCOMPARE(taken.get(), original[2]);
    QCOMPARE(list->size(), 2);
}

QTEST_GUILESS_MAIN(TestBild)
#include "tst_bild.moc"
