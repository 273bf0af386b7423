#include "TestFiles.h"
#include "files/AtomicFile.h"
#include "files/OrderStore.h"
#include "files/PathList.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

// The saved order of a folder: where it lives, what it refuses, that a kill during a save
// leaves the old or the new order, and how a saved order is fitted to a new reading.
class TestOrderStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void keepsOrderInStateFolderOnly();
    void keysByFolderSettingAndPrefix();
    void ignoresDamagedOrForeignFile_data();
    void ignoresDamagedOrForeignFile();
    void killDuringSaveLeavesOldOrNew();
    void saveDoesNotOverwriteAnotherWindowsOrder_data();
    void saveDoesNotOverwriteAnotherWindowsOrder();
    void fitsSavedOrderToReading_data();
    void fitsSavedOrderToReading();

private:
    std::unique_ptr<QTemporaryDir> m_state; // a fresh one for every test
    QTemporaryDir m_pictures;
};

namespace {

// Two orders of the same pictures that differ in every place and in length, so a file cut
// short or mixed from both is neither.
SavedOrder orderOf(int variant)
{
    SavedOrder order;
    const int count = variant == 0 ? 400 : 700;
    for (int i = 0; i < count; ++i) {
        const int n = variant == 0 ? i : count - 1 - i;
        order.pictures.append(
                {QStringLiteral("sub/IMG_%1.jpg").arg(n), 1000 + n, 1700000000000 + n});
    }
    order.saved = QDateTime::currentDateTimeUtc();
    return order;
}

// The child of the kill test: saves the two orders by turns until it is killed.
int saveForever(const QString &folder)
{
    OrderStore store(folder, true, QStringLiteral("IMG"));
    const SavedOrder orders[] = {orderOf(0), orderOf(1)};
    for (int i = 0;; i = 1 - i) {
        if (!store.save(orders[i]))
            return 1;
        if (i == 0) { // the parent kills from the first save on, however slow the start was
            std::fputs("saved\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

void TestOrderStore::init()
{
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid() && m_pictures.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
}

void TestOrderStore::keepsOrderInStateFolderOnly()
{
    OrderStore store(m_pictures.path(), false, QString());
    QCOMPARE(OrderStore::stateFolder(), m_state->path() + QStringLiteral("/pixwand"));
    QVERIFY(store.filePath().startsWith(m_state->path() + QStringLiteral("/pixwand/")));
    const Outcome<std::optional<SavedOrder>> none = store.load();
    QVERIFY(none); // none saved yet: no problem
    QVERIFY(!none->has_value());

    SavedOrder order = orderOf(0);
    order.rule = OrderRule::Time;
    order.removed = {{QStringLiteral("gone.jpg"), 5, 6}};
    QVERIFY(store.save(order));
    const Outcome<std::optional<SavedOrder>> outcome = store.load();
    QVERIFY(outcome && outcome->has_value());
    const std::optional<SavedOrder> &loaded = *outcome;
    QCOMPARE(loaded->pictures.size(), order.pictures.size());
    QVERIFY(loaded->pictures == order.pictures);
    QVERIFY(loaded->removed == order.removed);
    QCOMPARE(loaded->rule, OrderRule::Time);
    QCOMPARE(loaded->saved.toMSecsSinceEpoch(), order.saved.toMSecsSinceEpoch());
    QCOMPARE(loaded->folder, QFileInfo(m_pictures.path()).canonicalFilePath());
    // Nothing in the picture folder, and no temporary file left beside the order.
    QVERIFY(QDir(m_pictures.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    QCOMPARE(QDir(m_state->path() + QStringLiteral("/pixwand"))
                     .entryList(QDir::Files | QDir::Hidden)
                     .size(),
             1);
    QCOMPARE(QFileInfo(OrderStore::stateFolder()).permissions()
                     & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());

    // Without XDG_STATE_HOME (or with a relative one) the default below the home folder.
    qputenv("XDG_STATE_HOME", "relative/state");
    QCOMPARE(OrderStore::stateFolder(), QDir::homePath() + QStringLiteral("/.local/state/pixwand"));
}

void TestOrderStore::keysByFolderSettingAndPrefix()
{
    QDir(m_pictures.path()).mkdir(QStringLiteral("real"));
    const QString real = m_pictures.filePath(QStringLiteral("real"));
    QVERIFY(QFile::link(real, m_pictures.filePath(QStringLiteral("link"))));
    const OrderStore store(real, false, QStringLiteral("IMG"));
    // The same folder through a link is the same folder; another setting or prefix is not.
    QCOMPARE(OrderStore(m_pictures.filePath(QStringLiteral("link")), false, QStringLiteral("IMG"))
                     .filePath(),
             store.filePath());
    QVERIFY(OrderStore(real, true, QStringLiteral("IMG")).filePath() != store.filePath());
    QVERIFY(OrderStore(real, false, QStringLiteral("IM")).filePath() != store.filePath());
    QVERIFY(OrderStore(real, false, QString()).filePath() != store.filePath());
}

void TestOrderStore::ignoresDamagedOrForeignFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good = [this] {
        SavedOrder order = orderOf(0);
        order.folder = QFileInfo(m_pictures.path()).canonicalFilePath();
        return order.toBytes();
    }();
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n garbage \xff\xfe", 18)
                             << "beschädigt";
    QTest::newRow("empty") << QByteArray() << "beschädigt";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "beschädigt";
    QTest::newRow("other program")
            << QByteArray(R"({"format":"other","version":1})") << "keine Reihenfolge";
    QTest::newRow("later version")
            << QByteArray(good).replace("\"version\":1", "\"version\":7") << "unbekannte Version";
    QTest::newRow("wrong field") << QByteArray(good).replace("\"rule\":\"name\"", "\"rule\":3")
                                 << "beschädigt";
    QTest::newRow("turn out of range") << QByteArray(good).replace(
            "\"removed\":[]", "\"removed\":[],\"turns\":[[\"a.jpg\",1,2,4]]")
                                       << "beschädigt";
    QTest::newRow("other folder") << QByteArray(good).replace("\"folder\":\"",
                                                              "\"folder\":\"/elsewhere")
                                  << "anderen Verzeichnis";
}

void TestOrderStore::ignoresDamagedOrForeignFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    OrderStore store(m_pictures.path(), false, QString());
    TestFiles::write(store.filePath(), bytes);
    const Outcome<std::optional<SavedOrder>> refused = store.load();
    QVERIFY(!refused);
    const QString note = refused.problem().text();
    QVERIFY2(note.contains(reason) && note.contains(store.filePath()), qPrintable(note));
    QCOMPARE(refused.problem().path, store.filePath());
    // The next save replaces it.
    QVERIFY(store.save(orderOf(1)));
    const Outcome<std::optional<SavedOrder>> replaced = store.load();
    QVERIFY(replaced && replaced->has_value());
}

void TestOrderStore::killDuringSaveLeavesOldOrNew()
{
    OrderStore store(m_pictures.path(), true, QStringLiteral("IMG"));
    QRandomGenerator random(22);
    for (int round = 0; round < 40; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PIXWAND_ORDER_SAVE_LOOP"), m_pictures.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        QThread::usleep(random.bounded(20000));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        const Outcome<std::optional<SavedOrder>> outcome = store.load();
        QVERIFY2(outcome && outcome->has_value(), qPrintable(outcome.reason()));
        const std::optional<SavedOrder> &loaded = *outcome;
        const int variant = loaded->pictures.size() == 400 ? 0 : 1;
        QVERIFY(loaded->pictures == orderOf(variant).pictures);
    }
    // What the killed writers left under temporary names is no order file.
    for (const QString &name :
         QDir(m_state->path() + QStringLiteral("/pixwand")).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(AtomicFile::isTemporaryName(name)
                         || QFileInfo(store.filePath()).fileName() == name,
                 qPrintable(name));
}

void TestOrderStore::saveDoesNotOverwriteAnotherWindowsOrder_data()
{
    QTest::addColumn<QString>("meanwhile"); // what happened to the file since this store read it
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("the other window saved") << "saved" << true;
    QTest::newRow("the other window saved the first order") << "saved first" << true;
    QTest::newRow("rewritten in place, time set back") << "rewritten" << true;
    QTest::newRow("removed: nothing to lose") << "removed" << false;
}

// Two windows on one folder: each read the order when it read the folder; the second to save
// does not silently replace what the first saved meanwhile, until it reads the folder again.
void TestOrderStore::saveDoesNotOverwriteAnotherWindowsOrder()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, refused);
    OrderStore first(m_pictures.path(), false, QString());
    QVERIFY(first.save(orderOf(0)));
    OrderStore other(m_pictures.path(), false, QString());
    QVERIFY(first.load() && other.load());
    const QByteArray path = QFile::encodeName(first.filePath());
    if (meanwhile == "saved") {
        QVERIFY(other.save(orderOf(1)));
    } else if (meanwhile == "saved first") {
        QVERIFY(other.save(orderOf(0)));
    } else if (meanwhile == "rewritten") {
        // Same size and the modification time as it was: only the change time tells.
        struct stat before;
        QVERIFY(::stat(path.constData(), &before) == 0);
        QThread::msleep(20);
        QByteArray bytes = TestFiles::read(first.filePath());
        bytes.replace("IMG_1.jpg", "IMG_9.jpg");
        QFile file(first.filePath());
        QVERIFY(file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size());
        file.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
    } else if (meanwhile == "removed") {
        QVERIFY(QFile::remove(first.filePath()));
    }
    const QByteArray onDisk = TestFiles::read(first.filePath());

    const Outcome<void> saved = first.save(orderOf(1));
    QCOMPARE(!saved, refused);
    if (!refused)
        return;
    QCOMPARE(saved.reason(), OrderStore::replacedText());
    QCOMPARE(TestFiles::read(first.filePath()), onDisk);
    QVERIFY(!first.save(orderOf(0))); // and so on, until the folder is read again
    QCOMPARE(TestFiles::read(first.filePath()), onDisk);
    QVERIFY(first.load());
    QVERIFY(first.save(orderOf(0)));
    const Outcome<std::optional<SavedOrder>> loaded = other.load();
    QVERIFY(loaded && loaded->has_value());
    QVERIFY((*loaded)->pictures == orderOf(0).pictures);
}

void TestOrderStore::fitsSavedOrderToReading_data()
{
    // Pictures are letters with a size and time of 1; a letter with a digit 2 is another
    // file under the same name. The rule is the name; new pictures go before the first one the
    // rule puts after them.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("gone");
    QTest::addColumn<int>("removedAgain");
    QTest::newRow("same pictures") << "DBCA"
                                   << ""
                                   << "ABCD"
                                   << "DBCA" << 0 << 0 << 0;
    QTest::newRow("one gone") << "DBCA"
                              << ""
                              << "ABD"
                              << "DBA" << 0 << 1 << 0;
    QTest::newRow("new first and last") << "DBC"
                                        << ""
                                        << "ABCDE"
                                        << "ADBCE" << 2 << 0 << 0;
    QTest::newRow("new in between") << "ACE"
                                    << ""
                                    << "ABCDE"
                                    << "ABCDE" << 2 << 0 << 0;
    QTest::newRow("removed stay out") << "CA"
                                      << "B"
                                      << "ABC"
                                      << "CA" << 0 << 0 << 1;
    QTest::newRow("changed file is new") << "BA"
                                         << ""
                                         << "A2B"
                                         << "A2B" << 1 << 1 << 0;
    QTest::newRow("nothing known") << "XY"
                                   << ""
                                   << "BA"
                                   << "AB" << 2 << 2 << 0;
}

void TestOrderStore::fitsSavedOrderToReading()
{
    QFETCH(QString, saved);
    QFETCH(QString, removed);
    QFETCH(QString, read);
    QFETCH(QString, expected);
    const auto keys = [](const QString &letters) {
        QList<PictureKey> list;
        for (int i = 0; i < letters.size(); ++i) {
            if (letters.at(i).isDigit())
                list.last().size = letters.at(i).digitValue();
            else
                list.append({QString(letters.at(i)) + QStringLiteral(".jpg"), 1, 1});
        }
        return list;
    };
    SavedOrder order;
    order.pictures = keys(saved);
    order.removed = keys(removed);
    const QList<PictureKey> reading = keys(read);
    const OrderRestore restored = order.restore(reading, [&](int a, int b) {
        return compareLogical(reading.at(a).path, reading.at(b).path) < 0;
    });
    QString result;
    for (int index : restored.order)
        result += reading.at(index).path.left(1)
                + (reading.at(index).size != 1 ? QStringLiteral("2") : QString());
    QCOMPARE(result, expected);
    QTEST(restored.added, "added");
    QTEST(restored.gone, "gone");
    QTEST(restored.removed, "removedAgain");
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PIXWAND_ORDER_SAVE_LOOP")) {
        QCoreApplication app(argc, argv);
        return saveForever(qEnvironmentVariable("PIXWAND_ORDER_SAVE_LOOP"));
    }
    QCoreApplication app(argc, argv);
    TestOrderStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orderstore.moc"
