#include "AddressSanitizer.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "files/OrderStore.h"
#include "imaging/CommandLineOrder.h"
#include "imaging/OrderHistory.h"
#include "imaging/OrderKeeper.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// What must never hold the program up: an order file that is a pipe, a link to /dev/zero, a
// folder or far too big, and a picture swapped for a pipe between the reading and the sort by
// capture time. Each row runs under a watchdog (a child killed after 10 s, a call on a thread
// set free after 10 s) and ends with the reason in German; the command line runs with its
// address space capped, so that reading without end shows as a failure, not as a full machine.
class TestHangs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void endsWithTheReason_data();
    void endsWithTheReason();

private:
    QString orderFile() const { return OrderStore(m_pictures, false, QString()).filePath(); }
    void plant(const QString &hazard);
    void runCommandLine(const QString &how, const QString &reason);
    void runCore(const QString &how, const QString &hazard, const QString &reason);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pictures;
};

namespace {

constexpr int kWatchdogSeconds = 10;

// Runs work on a thread of its own. A work still running after the watchdog's time is taken
// to hang on the pipe at fifo: a writer opening the pipe sets it free, so that the test can
// fail instead of hanging itself.
bool endsInTime(const std::function<void()> &work, const QString &fifo)
{
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(kWatchdogSeconds)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return false;
}

void fill(PictureList &list, const QStringList &paths)
{
    for (const QString &path : paths) {
        auto *entry = new PictureEntry;
        entry->loadFromFile(path);
        list.append(entry);
    }
}

} // namespace

void TestHangs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath("state")));
    m_pictures = m_dir->filePath("pics");
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        TestPictures::makePicture(m_pictures + "/" + name, QSize(64, 48));
    TestFiles::write(m_dir->filePath("pixwand.ini"), "[KONVERTDLG]\r\nCHECK_ZIP=0\r\n");
}

void TestHangs::endsWithTheReason_data()
{
    QTest::addColumn<QString>("hazard");
    QTest::addColumn<QString>("how"); // list, convert (the command line), window, sort (core)
    QTest::addColumn<QString>("reason"); // a part of the German message
    const QString notAFile = "keine gewöhnliche Datei";
    for (const char *how : {"list", "convert", "window"}) {
        QTest::addRow("order file a pipe (%s)", how) << "order pipe" << how << notAFile;
        QTest::addRow("order file a folder (%s)", how) << "order folder" << how << notAFile;
    }
    for (const char *how : {"list", "convert"}) {
        QTest::addRow("order file a link to /dev/zero (%s)", how)
                << "order zero" << how << "Verweis";
        QTest::addRow("order file of 4 GB (%s)", how) << "order huge" << how << "größer als 64 MB";
    }
    // The sort of list and convert --order time, and the window's "Nach Aufnahmezeit ordnen":
    // the swapped picture is not opened, and all are put in order.
    QTest::newRow("picture swapped for a pipe (--order time)") << "picture pipe"
                                                               << "command line sort"
                                                               << "";
    QTest::newRow("picture swapped for a pipe (window)") << "picture pipe"
                                                         << "window sort"
                                                         << "";
}

void TestHangs::endsWithTheReason()
{
    QFETCH(QString, hazard);
    QFETCH(QString, how);
    QFETCH(QString, reason);
    if (hazard.startsWith("order"))
        plant(hazard);
    if (how == "list" || how == "convert")
        runCommandLine(how, reason);
    else
        runCore(how, hazard, reason);
}

void TestHangs::plant(const QString &hazard)
{
    const QByteArray file = QFile::encodeName(orderFile());
    QVERIFY(QDir().mkpath(OrderStore::stateFolder()));
    if (hazard == "order pipe")
        QCOMPARE(::mkfifo(file.constData(), 0600), 0);
    else if (hazard == "order folder")
        QCOMPARE(::mkdir(file.constData(), 0700), 0);
    else if (hazard == "order zero")
        QCOMPARE(::symlink("/dev/zero", file.constData()), 0);
    else if (hazard == "order huge") { // sparse: no disk space taken
        TestFiles::write(orderFile(), "{");
        QCOMPARE(::truncate(file.constData(), off_t(4) << 30), 0);
    }
}

void TestHangs::runCommandLine(const QString &how, const QString &reason)
{
    QStringList arguments = {how, "--order", "saved"};
    if (how == "convert")
        arguments << "--settings" << m_dir->filePath("pixwand.ini") << "--target"
                  << m_dir->filePath("web");
    arguments << m_pictures;
    QProcess child;
    child.setStandardInputFile(QProcess::nullDevice());
    // Memory that grows without bound ends the run under the cap instead of the machine.
    // The address sanitizer cannot start under it; there the watchdog still catches a hang.
    if (!kAddressSanitizer) {
        child.setChildProcessModifier([] {
            const rlimit cap = {rlim_t(3) << 30, rlim_t(3) << 30};
            ::setrlimit(RLIMIT_AS, &cap);
        });
    }
    child.start(TestFiles::pixwandBinary(), arguments);
    QVERIFY(child.waitForStarted());
    if (!child.waitForFinished(kWatchdogSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the command line hung");
    }
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(err));
    QVERIFY2(err.contains("Gespeicherte Reihenfolge") && err.contains("nicht verwendet")
                     && err.contains(reason),
             qPrintable(err));
    if (how == "list")
        QCOMPARE(child.readAllStandardOutput(),
                 QFile::encodeName(m_pictures + "/a.jpg\n" + m_pictures + "/b.jpg\n" + m_pictures
                                   + "/c.jpg\n"));
    else
        QVERIFY(QFileInfo::exists(m_dir->filePath("web/big2.jpg")));
}

void TestHangs::runCore(const QString &how, const QString &hazard, const QString &reason)
{
    PictureList list;
    fill(list, {m_pictures + "/c.jpg", m_pictures + "/b.jpg", m_pictures + "/a.jpg"});
    QCOMPARE(list.size(), 3);
    const QString swapped = m_pictures + "/b.jpg";
    if (hazard == "picture pipe") {
        QVERIFY(QFile::remove(swapped));
        QCOMPARE(::mkfifo(QFile::encodeName(swapped).constData(), 0600), 0);
    }
    const QString pipe = hazard == "order pipe" ? orderFile() : swapped;
    OrderHistory history(list);
    history.startOver(m_pictures);
    QString note;
    const auto work = [&] {
        if (how == "window") {
            OrderKeeper keeper(list, m_pictures, false, QString());
            const Outcome<std::optional<OrderRestore>> restored = keeper.restore(history);
            note = restored ? QString() : restored.problem().text();
        } else if (how == "window sort") {
            history.sortByTime();
        } else {
            note = CommandLineOrder::apply(ListOrder::Time, list, m_pictures, false, QString())
                           .join('\n');
        }
    };
    QVERIFY2(endsInTime(work, pipe), "the call hung on the pipe");
    QVERIFY2(note.contains(reason), qPrintable(note));
    QCOMPARE(list.size(), 3);
    if (hazard == "picture pipe") {
        // The photos were made one after the other: a, b, c by time. The pipe keeps the time
        // its picture had when it was read.
        QStringList order;
        for (int i = 0; i < list.size(); ++i)
            order << QFileInfo(list.at(i)->m_listedPath).fileName();
        QCOMPARE(order, QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    }
}

QTEST_GUILESS_MAIN(TestHangs)
#include "tst_hangs.moc"
