/*
 * Checks a PictureList through its public calls, against a fresh five-entry list "ABCDE" for each
 * test function and data row. The entries note their own deletion in a set owned by the test
 * object, so a test can tell an entry that is gone from one that was only moved or handed out.
 * Results are compared as a string of entry names, next to the return value and the signals caught
 * by spies. The set has to outlive the entries, since their destructors write to it.
 */
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The list on its own, as the canvas and an undo see it: every change of order is one call
// with one signal, and the list deletes what it removes.
class TestPictureList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds init() and cleanup() by name and runs them around each test function, and
    // around each row of one with data.
    void init();
    void cleanup();

    void changesOrderInOneCall_data();
    void changesOrderInOneCall();
    void removesAndDeletesEntry_data();
    void removesAndDeletesEntry();
    void takeHandsEntryOut();
    void appendsAndFindsEntriesById();
    void deleteAllDeletesEveryEntryOnce();
    void destructorDeletesEntriesQuietly();

private:
    QString order() const;

    std::unique_ptr<PictureList> m_list;
    QSet<QString> m_deleted; // the names of the entries deleted so far
};

namespace {

// An entry that notes its deletion, so that a test sees who deleted what.
class WatchedEntry : public PictureEntry
{
public:
    WatchedEntry(const QString &name, QSet<QString> *deleted)
        : m_deleted(deleted)
    {
        m_path = name;
    }
    // Runs also when the list deletes through a PictureEntry pointer, as the base destructor is
    // virtual. The set holds names, so a second deletion of the same entry would not show in it.
    ~WatchedEntry() override { m_deleted->insert(m_path); }

private:
    QSet<QString> *m_deleted;
};

} // namespace

void TestPictureList::init()
{
    // The cleanup of the previous row put its entries' names in here; left in, they would count as
    // deletions of the next test.
    m_deleted.clear();
    m_list = std::make_unique<PictureList>();
    for (const char *name : {"A", "B", "C", "D", "E"})
        m_list->append(new WatchedEntry(QString::fromLatin1(name), &m_deleted));
}

void TestPictureList::cleanup()
{
    // Entries still in the list write to m_deleted as they die. Left to the test object's own
    // destruction, the set would go first, because it is declared after m_list.
    m_list.reset();
}

QString TestPictureList::order() const
{
    QString names;
    // A null entry shows as "-", so it keeps its place in the string.
    for (int i = 0; i < m_list->size(); ++i)
        names += m_list->at(i) ? m_list->at(i)->m_path : QStringLiteral("-");
    return names;
}

void TestPictureList::changesOrderInOneCall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("newOrder");
    QTest::addColumn<QString>("expected");

    const auto row
            = [](const char *name, const char *operation, int from, int to, const char *expected) {
                  QTest::newRow(name) << QString::fromLatin1(operation) << from << to
                                      << QList<int>() << QString::fromLatin1(expected);
              };
    row("swap B and D", "swap", 1, 3, "ADCBE");
    row("swap D and B", "swap", 3, 1, "ADCBE");
    row("swap with itself", "swap", 2, 2, "ABCDE");
    row("swap past the end", "swap", 0, 5, "ABCDE");
    // Both indexes count in the order before the move: B leaves 1, which shifts D from 3 to 2, and
    // B lands in front of it, giving ACBDE.
    row("B before D", "before", 1, 3, "ACBDE");
    row("D before B", "before", 3, 1, "ADBCE");
    row("E before A", "before", 4, 0, "EABCD");
    row("before itself", "before", 2, 2, "ABCDE");
    // B stands before C already, so this counts as no change: false and no signal.
    row("before the next", "before", 1, 2, "ABCDE");
    row("before a target past the end", "before", 1, 5, "ABCDE");
    row("before, from outside", "before", -1, 2, "ABCDE");
    row("B after D", "after", 1, 3, "ACDBE");
    row("D after B", "after", 3, 1, "ABDCE");
    row("A after E", "after", 0, 4, "BCDEA");
    row("after itself", "after", 2, 2, "ABCDE");
    row("after the previous", "after", 2, 1, "ABCDE");
    row("after a target before the start", "after", 2, -1, "ABCDE");

    const auto reorder = [](const char *name, QList<int> newOrder, const char *expected) {
        QTest::newRow(name) << QStringLiteral("order") << 0 << 0 << newOrder
                            << QString::fromLatin1(expected);
    };
    reorder("reversed", {4, 3, 2, 1, 0}, "EDCBA");
    // Each number is the old index of the entry that comes to stand there: place 0 gets old 1,
    // which is B. Read the other way round, the result would be EABCD; the reversed row cannot
    // tell the two apart.
    reorder("rotated", {1, 2, 3, 4, 0}, "BCDEA");
    reorder("the same order", {0, 1, 2, 3, 4}, "ABCDE");
    // Right in length but no permutation: A would stand twice and E be lost, so the whole order is
    // refused.
    reorder("an index twice", {0, 0, 1, 2, 3}, "ABCDE");
    reorder("too short", {1, 0}, "ABCDE");
    reorder("an index past the end", {0, 1, 2, 3, 5}, "ABCDE");
}

void TestPictureList::changesOrderInOneCall()
{
    QFETCH(QString, operation);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, newOrder);
    QFETCH(QString, expected);
    QSignalSpy orderChanged(m_list.get(), &PictureList::orderChanged);
    QSignalSpy removed(m_list.get(), &PictureList::removed);

    bool changed = false;
    if (operation == QLatin1String("swap"))
        changed = m_list->swap(from, to);
    else if (operation == QLatin1String("before"))
        changed = m_list->moveBefore(from, to);
    else if (operation == QLatin1String("after"))
        changed = m_list->moveAfter(from, to);
    else
        changed = m_list->setOrder(newOrder);

    QCOMPARE(order(), expected);
    // A row that expects the starting order thereby expects false and no signal too.
    QCOMPARE(changed, expected != QLatin1String("ABCDE"));
    QCOMPARE(orderChanged.count(), changed ? 1 : 0);
    QCOMPARE(removed.count(), 0);
    QVERIFY(m_deleted.isEmpty());
}

void TestPictureList::removesAndDeletesEntry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the first") << 0 << "BCDE";
    QTest::newRow("in the middle") << 2 << "ABDE";
    QTest::newRow("the last") << 4 << "ABCD";
    QTest::newRow("before the start") << -1 << "ABCDE";
    QTest::newRow("past the end") << 5 << "ABCDE";
}

void TestPictureList::removesAndDeletesEntry()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    const bool inside = index >= 0 && index < m_list->size();
    // Id and name are read before the removal, as the entry is deleted by it.
    const quint64 id = inside ? m_list->at(index)->id() : 0;
    const QString name = inside ? m_list->at(index)->m_path : QString();
    QSignalSpy removed(m_list.get(), &PictureList::removed);
    QSignalSpy orderChanged(m_list.get(), &PictureList::orderChanged);

    QCOMPARE(m_list->remove(index), inside);

    QCOMPARE(order(), expected);
    QCOMPARE(orderChanged.count(), 0);
    if (!inside) {
        QCOMPARE(removed.count(), 0);
        QVERIFY(m_deleted.isEmpty());
        return;
    }
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first(), (QVariantList {index, id}));
    QCOMPARE(m_deleted, QSet<QString> {name});
    QCOMPARE(m_list->entryWithId(id), nullptr);
}

void TestPictureList::takeHandsEntryOut()
{
    PictureEntry *c = m_list->at(2);
    QSignalSpy removed(m_list.get(), &PictureList::removed);
    // The caller owns the entry from here, so c stays valid for the id checks below and the entry
    // is deleted when the test function ends, before cleanup().
    std::unique_ptr<PictureEntry> taken(m_list->take(2));
    QCOMPARE(taken.get(), c);
    QVERIFY(m_deleted.isEmpty());
    QCOMPARE(order(), QStringLiteral("ABDE"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first(), (QVariantList {2, c->id()}));
    QCOMPARE(m_list->entryWithId(c->id()), nullptr);
}

void TestPictureList::appendsAndFindsEntriesById()
{
    QSet<quint64> ids;
    for (int i = 0; i < m_list->size(); ++i) {
        PictureEntry *entry = m_list->at(i);
        // 0 is no entry's id, which lets a lookup of 0 mean "none" at the end of this test.
        QVERIFY(entry->id() != 0);
        ids.insert(entry->id());
        QCOMPARE(m_list->entryWithId(entry->id()), entry);
    }
    QCOMPARE(ids.size(), 5);

    // A new entry never gets the id of one deleted before, wherever it lands in memory.
    m_list->remove(0);
    QSignalSpy appended(m_list.get(), &PictureList::appended);
    auto *f = new WatchedEntry(QStringLiteral("F"), &m_deleted);
    m_list->append(f);
    m_list->append(nullptr);
    QVERIFY(!ids.contains(f->id()));
    QCOMPARE(m_list->entryWithId(f->id()), f);
    QCOMPARE(order(), QStringLiteral("BCDEF-"));
    QCOMPARE(appended.count(), 2);
    // The signal carries the new entry's index: four are left after the removal, so F is at 4 and
    // the null entry at 5.
    QCOMPARE(appended.at(0).first().toInt(), 4);
    QCOMPARE(appended.at(1).first().toInt(), 5);
    QCOMPARE(m_list->entryWithId(0), nullptr);
}

void TestPictureList::deleteAllDeletesEveryEntryOnce()
{
    const quint64 a = m_list->at(0)->id();
    // A null entry among the others must not stop the clearing; it adds no name, so five deletions
    // are expected from six places.
    m_list->append(nullptr);
    QSignalSpy cleared(m_list.get(), &PictureList::cleared);
    QSignalSpy removed(m_list.get(), &PictureList::removed);
    m_list->deleteAll(); // the sanitizer reports an entry deleted twice or not at all
    QCOMPARE(m_list->size(), 0);
    QCOMPARE(m_deleted.size(), 5);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(m_list->entryWithId(a), nullptr);

    // The list stays usable after a clearing, and reserving room adds no entries: the size is 1
    // after one append.
    m_list->reserve(1000);
    m_list->append(new PictureEntry);
    QCOMPARE(m_list->size(), 1);
    m_list->deleteAll();
    QCOMPARE(cleared.count(), 2);
}

void TestPictureList::destructorDeletesEntriesQuietly()
{
    QSignalSpy cleared(m_list.get(), &PictureList::cleared);
    QSignalSpy removed(m_list.get(), &PictureList::removed);
    // The spies keep their own records, so they can be read after the list is gone; the reset in
    // cleanup() then finds nothing to delete.
    m_list.reset();
    QCOMPARE(m_deleted.size(), 5);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(removed.count(), 0);
}

QTEST_GUILESS_MAIN(TestPictureList)
#include "tst_picturelist.moc"
