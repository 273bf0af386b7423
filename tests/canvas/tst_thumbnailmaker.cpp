#include "TestPictures.h"
#include "canvas/ThumbnailMaker.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The maker without a canvas: whether a result still has an entry to go to is the list's to
// say, by the entry's id.
class TestThumbnailMaker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropsResultsForEntriesNoLongerListed_data();
    void dropsResultsForEntriesNoLongerListed();

private:
    QTemporaryDir m_dir;
};

void TestThumbnailMaker::dropsResultsForEntriesNoLongerListed_data()
{
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("one entry removed") << false;
    QTest::newRow("the list read again") << true;
}

void TestThumbnailMaker::dropsResultsForEntriesNoLongerListed()
{
    QFETCH(bool, readAgain);
    PictureList list;
    ThumbnailMaker maker(QSize(96, 96));
    maker.setPictures(&list);
    const auto read = [&](const QString &name) {
        const QString path = m_dir.filePath(name);
        TestPictures::writeJpeg(path, QSize(64, 48));
        auto *entry = new PictureEntry;
        QVERIFY(entry->loadFromFile(path));
        list.append(entry);
    };
    read(QStringLiteral("kept.jpg"));
    read(QStringLiteral("gone.jpg"));
    const quint64 kept = list.at(0)->id();
    const quint64 gone = list.at(1)->id();
    QSignalSpy ready(&maker, &ThumbnailMaker::thumbnailReady);
    const int idle = maker.freeSlots();
    maker.start(*list.at(0));
    maker.start(*list.at(1));

    // The maker is not told: the list alone says which entries are still there.
    if (readAgain) {
        list.deleteAll();
        read(QStringLiteral("new.jpg"));
    } else {
        list.remove(1);
    }
    QTRY_COMPARE(maker.freeSlots(), idle);

    QList<quint64> delivered;
    for (const QList<QVariant> &arguments : std::as_const(ready))
        delivered << arguments.first().value<quint64>();
    QCOMPARE(delivered, readAgain ? QList<quint64>() : QList<quint64> {kept});
    QVERIFY(!maker.isBusyOrFailed(gone));
    const QImage first = maker.thumbnail(list.at(0)->id());
    QCOMPARE(first.isNull(), readAgain); // the new entry was never asked for
    QCOMPARE(maker.memoryInUse(), first.sizeInBytes());
}

QTEST_GUILESS_MAIN(TestThumbnailMaker)
#include "tst_thumbnailmaker.moc"
