#include "TestFiles.h"
#include "TestPictures.h"
#include "files/OrderStore.h"
#include "files/RawPath.h"
#include "imaging/CaptureTime.h"
#include "imaging/OrderHistory.h"
#include "imaging/OrderKeeper.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureList.h"
#include "imaging/PictureSorting.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <ctime>

// The orders the rules give: capture time across cameras and time zones, with the file's time
// for photos without EXIF; every change undone and redone; and `list --order` of the built
// program.
class TestPictureOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void readsCaptureFields_data();
    void readsCaptureFields();
    void sortsTwoCamerasAndAPhoneByCaptureTime();
    void rawPairSortsByItsJpegsTime();
    void readsCaptureTimeOfALatin1NameFromThatFile();
    void undoesAndRedoesEveryChange_data();
    void undoesAndRedoesEveryChange();
    void undoBringsRemovedPictureBack();
    void bringsRemovedPicturesBackByTheRule_data();
    void bringsRemovedPicturesBackByTheRule();
    void keeperKeysFilesAsOpenedAndHoldsRemovals();
    void keeperKeepsTurnsAndReadsOrdersWithoutThem();
    void listModeOrdersByTimeNameAndSavedOrder();

private:
    void fill(PictureList &list, const QStringList &names);
    QString order(const PictureList &list) const;
    QStringList listed(const QStringList &arguments, QString *err = nullptr);

    QTemporaryDir m_dir;
    QTemporaryDir m_state;
    QString m_cameras; // the folder of the capture-time photos
};

namespace {

void writePhoto(const QString &path, const char *dateTime, const char *subSeconds,
                const char *offset)
{
    TestPictures::writeJpeg(path, QSize(16, 12));
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    exif["Exif.Photo.DateTimeOriginal"] = std::string(dateTime);
    if (*subSeconds)
        exif["Exif.Photo.SubSecTimeOriginal"] = std::string(subSeconds);
    if (*offset)
        exif["Exif.Photo.OffsetTimeOriginal"] = std::string(offset);
    image->writeMetadata();
}

// The photos of two cameras (one hour ahead of UTC) and a phone (five hours behind), taken in
// this order of instants; two of them in the same second, told apart by the sub-seconds; two
// at the same instant, in name order; a PNG without EXIF, placed by its file time.
const char *const captureOrder[] = {"A_001.jpg", "B_001.jpg", "P_1.jpg",  "B_002.jpg", "A_002.jpg",
                                    "n.png",     "Z_2.jpg",   "Z_10.jpg", "A_003.jpg"};

// The key the reading gives a file of folder: its name and the identity it was opened with.
PictureKey keyAsRead(const QString &folder, const QString &name)
{
    const PictureOpening opening = PictureFile::open(folder + '/' + name);
    return PictureKey::of(name, opening.file ? opening.file->identity() : FileIdentity());
}

// The entries of a reading of the files named, in that order.
void readInto(PictureList &list, const QString &folder, const QStringList &names)
{
    for (const QString &name : names) {
        auto *entry = new PictureEntry;
        QVERIFY(entry->loadFromFile(folder + '/' + name));
        list.append(entry);
    }
}

QStringList namesOf(const QList<PictureKey> &keys)
{
    QStringList names;
    for (const PictureKey &key : keys)
        names << key.path;
    return names;
}

} // namespace

void TestPictureOrder::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    // Times without an offset are local: the same zone for every run of the test.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    m_cameras = m_dir.filePath(QStringLiteral("cameras"));
    QDir().mkpath(m_cameras);
    const auto in
            = [this](const char *name) -> QString { return m_cameras + '/' + QLatin1String(name); };
    writePhoto(in("A_001.jpg"), "2026:12:14 11:00:00", "1", "+01:00");
    writePhoto(in("A_002.jpg"), "2026:12:14 11:00:05", "50", "+01:00");
    writePhoto(in("A_003.jpg"), "2026:12:14 11:00:10", "", "+01:00");
    writePhoto(in("B_001.jpg"), "2026:12:14 11:00:02", "", "+01:00");
    writePhoto(in("B_002.jpg"), "2026:12:14 11:00:05", "25", "+01:00");
    writePhoto(in("P_1.jpg"), "2026:12:14 05:00:03", "", "-05:00");
    // Local time in Berlin in December is UTC+1.
    writePhoto(in("Z_10.jpg"), "2026:12:14 11:00:08", "", "");
    writePhoto(in("Z_2.jpg"), "2026:12:14 10:00:08", "", "+00:00");
    TestPictures::writePng(in("n.png"), QSize(8, 8));
    QFile png(in("n.png"));
    QVERIFY(png.open(QIODevice::ReadWrite));
    QVERIFY(png.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 6), Qt::UTC),
                            QFileDevice::FileModificationTime));
}

void TestPictureOrder::readsCaptureFields_data()
{
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("subSeconds");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("utc"); // empty: no time
    QTest::newRow("offset ahead") << "2026:12:14 12:30:00"
                                  << ""
                                  << "+02:00"
                                  << "2026-12-14T10:30:00.000Z";
    QTest::newRow("offset behind") << "2026:12:14 05:30:00"
                                   << ""
                                   << "-05:00"
                                   << "2026-12-14T10:30:00.000Z";
    QTest::newRow("sub-seconds") << "2026:12:14 10:30:00"
                                 << "075"
                                 << "+00:00"
                                 << "2026-12-14T10:30:00.075Z";
    QTest::newRow("one digit") << "2026:12:14 10:30:00"
                               << "5"
                               << "+00:00"
                               << "2026-12-14T10:30:00.500Z";
    QTest::newRow("local") << "2026:07:01 12:00:00"
                           << ""
                           << ""
                           << "2026-07-01T10:00:00.000Z";
    QTest::newRow("no date") << "0000:00:00 00:00:00"
                             << ""
                             << ""
                             << "";
    QTest::newRow("blank") << "    :  :     :  :  "
                           << ""
                           << ""
                           << "";
}

void TestPictureOrder::readsCaptureFields()
{
    QFETCH(QString, dateTime);
    QFETCH(QString, subSeconds);
    QFETCH(QString, offset);
    QFETCH(QString, utc);
    const std::optional<qint64> time = CaptureTime::fromFields(dateTime, subSeconds, offset);
    QCOMPARE(time.has_value(), !utc.isEmpty());
    if (time)
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(*time, Qt::UTC).toString(Qt::ISODateWithMs), utc);
}

void TestPictureOrder::sortsTwoCamerasAndAPhoneByCaptureTime()
{
    PictureList list;
    OrderHistory history(list);
    QStringList byName = QDir(m_cameras).entryList(QDir::Files, QDir::Name);
    for (const QString &name : std::as_const(byName)) {
        auto *entry = new PictureEntry;
        QVERIFY(entry->loadFromFile(m_cameras + '/' + name));
        list.append(entry);
        if (name == QStringLiteral("n.png"))
            QVERIFY(!CaptureTime::fromExif(entry->m_file->knownFile()));
    }
    history.startOver(m_cameras);
    QVERIFY(history.sortByTime());
    QStringList expected;
    for (const char *name : captureOrder)
        expected << QString::fromLatin1(name);
    QStringList sorted;
    for (int i = 0; i < list.size(); ++i)
        sorted << QFileInfo(list.at(i)->m_listedPath).fileName();
    QCOMPARE(sorted, expected);
    QCOMPARE(history.rule(), OrderRule::Time);
    QCOMPARE(history.stack().undoText(), QStringLiteral("Nach Aufnahmezeit ordnen"));
}

// Both files of a RAW+JPEG pair read as pictures of their own stand together, at the time of
// the camera's JPEG: the raw's own time (here its file's, as it has no EXIF) does not count.
void TestPictureOrder::rawPairSortsByItsJpegsTime()
{
    const QString folder = m_dir.filePath(QStringLiteral("pair"));
    QDir().mkpath(folder);
    writePhoto(folder + "/a.jpg", "2026:12:14 11:00:00", "", "+01:00");
    writePhoto(folder + "/IMG_5.JPG", "2026:12:14 11:00:05", "", "+01:00");
    writePhoto(folder + "/z.jpg", "2026:12:14 11:00:10", "", "+01:00");
    TestFiles::write(folder + "/IMG_5.CR2", TestPictures::jpegBytes(QSize(16, 12)));
    PictureList list;
    readInto(list, folder, {"z.jpg", "IMG_5.JPG", "a.jpg", "IMG_5.CR2"});
    QList<const PictureEntry *> entries;
    for (int i = 0; i < list.size(); ++i)
        entries << list.at(i);
    const QList<qint64> times = PictureSorting::captureTimes(entries);
    QCOMPARE(times.at(3), times.at(1));
    QVERIFY(times.at(2) < times.at(3) && times.at(3) < times.at(0));
    OrderHistory history(list);
    history.startOver(folder);
    QVERIFY(history.sortByTime());
    QStringList sorted;
    for (int i = 0; i < list.size(); ++i)
        sorted << QFileInfo(list.at(i)->m_listedPath).fileName();
    QCOMPARE(sorted, QStringList({"a.jpg", "IMG_5.CR2", "IMG_5.JPG", "z.jpg"}));
}

// The EXIF time of "caf\xe9.jpg" is read from that file, not from "caf\uFFFD.jpg" beside it,
// the name Qt's decoding would make of it.
void TestPictureOrder::readsCaptureTimeOfALatin1NameFromThatFile()
{
    const QString folder = m_dir.filePath(QStringLiteral("latin"));
    QVERIFY(QDir().mkpath(folder));
    writePhoto(folder + QStringLiteral("/noon.jpg"), "2026:12:14 12:00:00", "", "+00:00");
    writePhoto(folder + QStringLiteral("/eleven.jpg"), "2026:12:14 11:00:00", "", "+00:00");
    writePhoto(folder + QStringLiteral("/ten.jpg"), "2026:12:14 10:00:00", "", "+00:00");
    const QByteArray raw = QFile::encodeName(folder);
    const auto move = [&raw](const char *from, const char *to) {
        return std::rename(QByteArray(raw + from).constData(), QByteArray(raw + to).constData());
    };
    QCOMPARE(move("/noon.jpg", "/caf\xe9.jpg"), 0);
    QCOMPARE(move("/ten.jpg", "/caf\xef\xbf\xbd.jpg"), 0);
    PictureList list;
    OrderHistory history(list);
    for (const char *name : {"/caf\xe9.jpg", "/eleven.jpg"}) {
        auto *entry = new PictureEntry;
        list.append(entry);
        QVERIFY(entry->loadFromFile(decodePath(QByteArray(raw + name))));
    }
    history.startOver(folder);
    QVERIFY(history.sortByTime());
    QCOMPARE(encodePath(list.at(0)->m_listedPath), QByteArray(raw + "/eleven.jpg"));
    QCOMPARE(encodePath(list.at(1)->m_listedPath), QByteArray(raw + "/caf\xe9.jpg"));
}

void TestPictureOrder::fill(PictureList &list, const QStringList &names)
{
    for (const QString &name : names) {
        auto *entry = new PictureEntry;
        entry->m_listedPath = m_dir.filePath(name);
        entry->m_path = name;
        list.append(entry);
    }
}

QString TestPictureOrder::order(const PictureList &list) const
{
    QString letters;
    for (int i = 0; i < list.size(); ++i)
        letters += list.at(i)->m_path.left(1);
    return letters;
}

void TestPictureOrder::undoesAndRedoesEveryChange_data()
{
    // Steps: s i j = swap, b i j = move i before j, a i j = after, r i = remove, T = by name
    // (the names are not in reading order), R = back to the reading order.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QString>("undone");
    QTest::newRow("swap") << "s04"
                          << "ECDBA" << 1 << "ACDBE";
    QTest::newRow("before") << "b40"
                            << "EACDB" << 1 << "ACDBE";
    QTest::newRow("after") << "a03"
                           << "CDBAE" << 1 << "ACDBE";
    QTest::newRow("remove") << "r1"
                            << "ADBE" << 1 << "ACDBE";
    QTest::newRow("by name") << "N"
                             << "ABCDE" << 1 << "ACDBE";
    QTest::newRow("three moves, two undone") << "s01b40a13"
                                             << "EADCB" << 2 << "CADBE";
    QTest::newRow("reset after moves") << "s01r2R"
                                       << "ACBE" << 1 << "CABE";
    QTest::newRow("all undone") << "s01a03r0N"
                                << "BCDE" << 4 << "ACDBE";
}

void TestPictureOrder::undoesAndRedoesEveryChange()
{
    QFETCH(QString, steps);
    QFETCH(int, undos);
    PictureList list;
    OrderHistory history(list);
    fill(list, {"A.jpg", "C.jpg", "D.jpg", "B.jpg", "E.jpg"});
    history.startOver(m_dir.path());
    QSignalSpy changed(&history, &OrderHistory::changed);
    int count = 0;
    for (int k = 0; k < steps.size(); ++count) {
        const QChar step = steps.at(k);
        const auto digit = [&](int n) { return steps.at(k + n).digitValue(); };
        if (step == 's')
            QVERIFY(history.swap(digit(1), digit(2)));
        else if (step == 'b')
            QVERIFY(history.moveBefore(digit(1), digit(2)));
        else if (step == 'a')
            QVERIFY(history.moveAfter(digit(1), digit(2)));
        else if (step == 'r')
            QVERIFY(history.remove(digit(1)));
        else if (step == 'N')
            QVERIFY(history.sortByName());
        else if (step == 'R')
            QVERIFY(history.resetOrder());
        k += (step == 's' || step == 'b' || step == 'a') ? 3 : step == 'r' ? 2 : 1;
    }
    QTEST(order(list), "after");
    QCOMPARE(changed.count(), count);
    for (int i = 0; i < undos; ++i)
        QVERIFY(history.undo());
    QTEST(order(list), "undone");
    for (int i = 0; i < undos; ++i)
        QVERIFY(history.redo());
    QTEST(order(list), "after");
    QVERIFY(!history.redo());
    // A step that changes nothing is no step.
    QVERIFY(!history.swap(1, 1));
    QVERIFY(!history.moveBefore(0, 1));
    QVERIFY(!history.moveAfter(1, 0));
    QCOMPARE(history.stack().count(), count);
    // A new reading forgets the steps.
    history.startOver(m_dir.path());
    QVERIFY(!history.undo());
}

void TestPictureOrder::undoBringsRemovedPictureBack()
{
    PictureList list;
    OrderHistory history(list);
    fill(list, {"A.jpg", "B.jpg", "C.jpg"});
    history.startOver(m_dir.path());
    PictureEntry *b = list.at(1);
    QSignalSpy inserted(&list, &PictureList::inserted);
    QVERIFY(history.remove(1));
    QCOMPARE(list.entryWithId(b->id()), nullptr);
    QVERIFY(history.undo());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(list.at(1), b); // the same entry, not a copy
    QCOMPARE(list.entryWithId(b->id()), b);
    QVERIFY(history.redo());
    QCOMPARE(order(list), QStringLiteral("AC"));
    // The removed entry goes with the history (the sanitizer build sees a leak otherwise).
}

void TestPictureOrder::bringsRemovedPicturesBackByTheRule_data()
{
    // Steps on ABCDE: s i j = swap, r i = remove, u = undo. The removed pictures come back by
    // name, each before the first picture the name puts after it, else at the end.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("one, at its place") << "r2"
                                       << "ABDE"
                                       << "ABCDE";
    QTest::newRow("before the first that follows it") << "s04r1"
                                                      << "ECDA"
                                                      << "BECDA";
    QTest::newRow("two, each by the rule") << "s04s13r4r0"
                                           << "DCB"
                                           << "ADCBE";
    QTest::newRow("a removal undone is no removal") << "r1ur3"
                                                    << "ABCE"
                                                    << "ABCDE";
    QTest::newRow("none removed") << "s01"
                                  << "BACDE"
                                  << "BACDE";
}

void TestPictureOrder::bringsRemovedPicturesBackByTheRule()
{
    QFETCH(QString, steps);
    QFETCH(QString, before);
    QFETCH(QString, after);
    PictureList list;
    OrderHistory history(list);
    fill(list, {"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    history.startOver(m_dir.path());
    for (int k = 0; k < steps.size();) {
        const QChar step = steps.at(k);
        const auto digit = [&](int n) { return steps.at(k + n).digitValue(); };
        if (step == 's')
            QVERIFY(history.swap(digit(1), digit(2)));
        else if (step == 'r')
            QVERIFY(history.remove(digit(1)));
        else
            QVERIFY(history.undo());
        k += step == 's' ? 3 : step == 'r' ? 2 : 1;
    }
    QCOMPARE(order(list), before);
    const int removed = int(after.size() - before.size());
    QCOMPARE(history.removedCount(), removed);
    const int stepsBefore = history.stack().count();
    QCOMPARE(history.bringBackRemoved(), removed > 0);
    QCOMPARE(order(list), after);
    QCOMPARE(history.removedCount(), 0);
    if (removed == 0) {
        QCOMPARE(history.stack().count(), stepsBefore);
        return;
    }
    QCOMPARE(history.stack().undoText(), QStringLiteral("Entfernte Bilder wieder aufnehmen"));
    QVERIFY(history.undo());
    QCOMPARE(order(list), before);
    QCOMPARE(history.removedCount(), removed);
    QVERIFY(history.redo());
    QCOMPARE(order(list), after);
    // Back to the start through every step: each removal finds its own entry again.
    while (history.undo()) { }
    QCOMPARE(order(list), QStringLiteral("ABCDE"));
    QCOMPARE(history.removedCount(), 0);
}

QStringList TestPictureOrder::listed(const QStringList &arguments, QString *err)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(), QStringList {"list"} << arguments);
    if (!process.waitForFinished() || process.exitCode() != 0)
        return {QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError())};
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    QStringList names;
    for (const QString &line :
         QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << QFileInfo(line).fileName();
    return names;
}

void TestPictureOrder::listModeOrdersByTimeNameAndSavedOrder()
{
    QStringList byTime;
    for (const char *name : captureOrder)
        byTime << QString::fromLatin1(name);
    QCOMPARE(listed({"--order", "time", m_cameras}), byTime);
    QCOMPARE(listed({"--order", "name", m_cameras}),
             QStringList({"A_001.jpg", "A_002.jpg", "A_003.jpg", "B_001.jpg", "B_002.jpg", "n.png",
                          "P_1.jpg", "Z_2.jpg", "Z_10.jpg"}));

    // A saved order as the window keeps it: two pictures gone since, one removed, one new.
    const QString folder = m_dir.filePath(QStringLiteral("saved"));
    const QStringList files
            = TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    SavedOrder saved;
    saved.saved = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    for (const QString &name : {"d.jpg", "x.jpg", "b.jpg", "y.jpg"})
        saved.pictures.append(keyAsRead(folder, name));
    saved.pictures[1].size = 3; // x.jpg and y.jpg are gone
    saved.pictures[3].size = 3;
    saved.removed = {keyAsRead(folder, QStringLiteral("c.jpg"))};
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    QVERIFY(OrderStore(folder, false, QString()).save(saved));
    QString err;
    // a.jpg is new and comes first by name; c.jpg stays removed.
    QCOMPARE(listed({"--order", "saved", folder}, &err), QStringList({"a.jpg", "d.jpg", "b.jpg"}));
    QVERIFY2(err.contains(QStringLiteral("1 neue, 2 fehlende, 1 entfernte")), qPrintable(err));
    // The default order is the reading's, whatever was saved; the subfolder setting is
    // another key.
    QCOMPARE(listed({folder}), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    QCOMPARE(listed({"--order", "saved", "--subfolders", folder}, &err),
             QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    QVERIFY(err.contains(QStringLiteral("Keine gespeicherte Reihenfolge")));
    QVERIFY(listed({"--order", "bogus", folder}).value(0).startsWith(QStringLiteral("failed")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.pixwand")));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             4);
}

// The keeper keys each picture by the file the reading opened, not by what stands under its
// name by the time of a save, and holds the pictures the user removed: an undo brings one back
// into the saved order, and the next reading leaves it out and still knows it as removed.
void TestPictureOrder::keeperKeysFilesAsOpenedAndHoldsRemovals()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    const QString folder = m_dir.filePath(QStringLiteral("keeper"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
    const PictureKey readC = keyAsRead(folder, QStringLiteral("c.jpg"));
    PictureList list;
    readInto(list, folder, {"a.jpg", "b.jpg", "c.jpg"});
    OrderHistory history(list);
    history.startOver(folder);
    OrderKeeper keeper(list, folder, false, QString());
    OrderStore store(folder, false, QString());
    const auto saved = [&] {
        const Outcome<std::optional<SavedOrder>> loaded = store.load();
        return loaded && loaded->has_value() ? **loaded : SavedOrder();
    };
    // Another file under the name of c.jpg since the reading.
    TestPictures::writeJpeg(folder + QStringLiteral("/c.jpg"), QSize(300, 200));
    QVERIFY(!(keyAsRead(folder, QStringLiteral("c.jpg")) == readC));

    QVERIFY(history.swap(0, 2));
    QVERIFY(history.remove(1));
    QVERIFY(keeper.save(history.rule()));
    QCOMPARE(namesOf(saved().pictures), QStringList({"c.jpg", "a.jpg"}));
    QVERIFY(saved().pictures.first() == readC);
    QCOMPARE(namesOf(saved().removed), QStringList({"b.jpg"}));
    QVERIFY(history.undo());
    QVERIFY(keeper.save(history.rule()));
    QCOMPARE(namesOf(saved().pictures), QStringList({"c.jpg", "b.jpg", "a.jpg"}));
    QVERIFY(saved().removed.isEmpty());
    QVERIFY(history.redo());
    QVERIFY(keeper.save(history.rule()));

    // The next reading: b.jpg stays out and removed; the new c.jpg is another picture, put
    // in by name.
    PictureList next;
    readInto(next, folder, {"a.jpg", "b.jpg", "c.jpg"});
    OrderKeeper nextKeeper(next, folder, false, QString());
    OrderHistory nextHistory(next);
    nextHistory.startOver(folder);
    const Outcome<std::optional<OrderRestore>> restored = nextKeeper.restore(nextHistory);
    QVERIFY(restored && restored->has_value());
    QCOMPARE((*restored)->added, 1);
    QCOMPARE((*restored)->gone, 1);
    QCOMPARE((*restored)->removed, 1);
    QCOMPARE(next.size(), 2);
    QCOMPARE(QFileInfo(next.at(0)->m_path).fileName(), QStringLiteral("a.jpg"));
    QCOMPARE(QFileInfo(next.at(1)->m_path).fileName(), QStringLiteral("c.jpg"));
    QVERIFY(nextKeeper.save(OrderRule::Name));
    QCOMPARE(namesOf(saved().pictures), QStringList({"a.jpg", "c.jpg"}));
    QCOMPARE(namesOf(saved().removed), QStringList({"b.jpg"}));

    // The picture removed before the reading can come back, by the rule, and is no longer
    // saved as removed; the undo takes it out again.
    QCOMPARE(nextHistory.removedCount(), 1);
    QVERIFY(nextHistory.bringBackRemoved());
    QCOMPARE(next.size(), 3);
    QCOMPARE(QFileInfo(next.at(1)->m_path).fileName(), QStringLiteral("b.jpg"));
    QVERIFY(nextKeeper.save(nextHistory.rule()));
    QCOMPARE(namesOf(saved().pictures), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    QVERIFY(saved().removed.isEmpty());
    QVERIFY(nextHistory.undo());
    QVERIFY(nextKeeper.save(nextHistory.rule()));
    QCOMPARE(namesOf(saved().removed), QStringList({"b.jpg"}));
    QCOMPARE(nextHistory.removedCount(), 1);
}

// Turns are steps of the history and kept with the order by the picture's key, those of a
// removed picture too; an order file written before turns were kept reads as before, with no
// picture turned.
void TestPictureOrder::keeperKeepsTurnsAndReadsOrdersWithoutThem()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    const QString folder = m_dir.filePath(QStringLiteral("turns"));
    TestPictures::writeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
    const QStringList names {"a.jpg", "b.jpg", "c.jpg"};
    OrderStore store(folder, false, QString());
    const auto saved = [&] {
        const Outcome<std::optional<SavedOrder>> loaded = store.load();
        return loaded && loaded->has_value() ? **loaded : SavedOrder();
    };
    const auto turnsOf = [](const SavedOrder &order) {
        QStringList turned;
        for (auto it = order.turns.cbegin(); it != order.turns.cend(); ++it)
            turned << it.key().path + '=' + QString::number(it.value());
        turned.sort();
        return turned.join(' ');
    };
    {
        PictureList list;
        readInto(list, folder, names);
        OrderHistory history(list);
        history.startOver(folder);
        OrderKeeper keeper(list, folder, false, QString());
        QVERIFY(history.turn(1, 1));
        QCOMPARE(list.at(1)->m_quarterTurns, 1);
        QVERIFY(history.undo());
        QCOMPARE(list.at(1)->m_quarterTurns, 0);
        QVERIFY(history.turn(1, -1));
        QCOMPARE(list.at(1)->m_quarterTurns, 3);
        QVERIFY(history.turn(0, 1) && history.turn(0, 1) && history.remove(0));
        QVERIFY(keeper.save(history.rule()));
        QCOMPARE(turnsOf(saved()), QStringLiteral("a.jpg=2 b.jpg=3"));
        QVERIFY(history.undo() && history.undo() && history.undo());
        QVERIFY(keeper.save(history.rule()));
        QCOMPARE(turnsOf(saved()), QStringLiteral("b.jpg=3"));
        QVERIFY(history.redo() && history.redo() && history.redo());
        QVERIFY(keeper.save(history.rule()));
    }
    {
        // The next reading: b is turned again, a stays out and keeps its turns in the file.
        PictureList list;
        readInto(list, folder, names);
        OrderHistory history(list);
        history.startOver(folder);
        OrderKeeper keeper(list, folder, false, QString());
        const Outcome<std::optional<OrderRestore>> restored = keeper.restore(history);
        QVERIFY(restored && restored->has_value());
        QCOMPARE(list.size(), 2);
        QCOMPARE(QFileInfo(list.at(0)->m_path).fileName(), QStringLiteral("b.jpg"));
        QCOMPARE(list.at(0)->m_quarterTurns, 3);
        QCOMPARE(list.at(0)->shownSize(), list.at(0)->size().transposed());
        QCOMPARE(list.at(1)->m_quarterTurns, 0);
        QVERIFY(!history.stack().canUndo()); // the restore is no step
        QVERIFY(keeper.save(OrderRule::Name));
        QCOMPARE(turnsOf(saved()), QStringLiteral("a.jpg=2 b.jpg=3"));
    }
    // As the order file was before turns were kept: the same fields, no member for them.
    const auto keyText = [&](const char *name) {
        const PictureKey key = keyAsRead(folder, QLatin1String(name));
        return QStringLiteral("[\"%1\",%2,%3]").arg(key.path).arg(key.size).arg(key.modified);
    };
    const QString old = QStringLiteral("{\"format\":\"pixwand-order\",\"version\":1,"
                                       "\"folder\":\"%1\",\"subfolders\":false,\"prefix\":\"\","
                                       "\"rule\":\"name\",\"saved\":\"2026-12-14T10:00:00.000Z\","
                                       "\"pictures\":[%2,%3],\"removed\":[%4]}\n")
                                .arg(store.realFolder(), keyText("c.jpg"), keyText("b.jpg"),
                                     keyText("a.jpg"));
    TestFiles::write(store.filePath(), old.toUtf8());
    PictureList list;
    readInto(list, folder, names);
    OrderHistory history(list);
    history.startOver(folder);
    OrderKeeper keeper(list, folder, false, QString());
    const Outcome<std::optional<OrderRestore>> restored = keeper.restore(history);
    QVERIFY2(restored && restored->has_value(), qPrintable(restored.reason()));
    QCOMPARE(list.size(), 2);
    QCOMPARE(QFileInfo(list.at(0)->m_path).fileName(), QStringLiteral("c.jpg"));
    QCOMPARE(QFileInfo(list.at(1)->m_path).fileName(), QStringLiteral("b.jpg"));
    QCOMPARE(list.at(0)->m_quarterTurns + list.at(1)->m_quarterTurns, 0);
    QVERIFY(saved().turns.isEmpty());
    // A save without turns writes no member for them: older programs read it as before.
    QVERIFY(keeper.save(OrderRule::Name));
    QVERIFY(!TestFiles::read(store.filePath()).contains("\"turns\":"));
}

QTEST_GUILESS_MAIN(TestPictureOrder)
#include "tst_pictureorder.moc"
