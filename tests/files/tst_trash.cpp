#include "ScratchMount.h"
#include "files/RawPath.h"
#include "files/Trash.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kAttacker = 1001;
// A trash that takes longer than this hangs.
constexpr int kWatchdogMs = 10000;
const QByteArray kPrecious = QByteArrayLiteral("precious photo");

// The user the trash works for: nobody where the test runs as root (so that folders of root
// and of another user are foreign to it, and permissions count), else the test's own user.
uid_t runner()
{
    return ::geteuid() == 0 ? kNobody : ::geteuid();
}

bool makeFolder(const QByteArray &path, mode_t mode, uid_t owner)
{
    if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST)
        return false;
    return ::chmod(path.constData(), mode) == 0
            && (owner == ::geteuid() || ::lchown(path.constData(), owner, owner) == 0);
}

bool writeFile(const QByteArray &path, const QByteArray &bytes, uid_t owner)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    ::close(fd);
    return written && (owner == ::geteuid() || ::lchown(path.constData(), owner, owner) == 0);
}

QByteArray readFile(const QByteArray &path)
{
    // QFile takes a name through encodeName: the kept bytes need the descriptor.
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

// Every regular file below folder (raw paths), links not followed.
QList<QByteArray> filesBelow(const QByteArray &folder)
{
    QList<QByteArray> files;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return files;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            files += filesBelow(path);
        else if (S_ISREG(status.st_mode))
            files << path;
    }
    ::closedir(dir);
    return files;
}

// What the trash said in the child: where folderFor found it, and whether the move worked.
struct Verdict
{
    bool hung = false;
    bool found = false;
    QString foundOrWhy; // the trash folder, or the reason there is none
    bool moved = false;
    QString why; // the reason the file stayed
};

// Runs folderFor and moveToTrash for name in target in a child process as the runner, with
// HOME and XDG_DATA_HOME in home, under a watchdog: a trash that loops is killed and says so.
Verdict trashInChild(const QByteArray &home, const QByteArray &target, const QByteArray &name)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        ::setenv("HOME", home.constData(), 1);
        ::setenv("XDG_DATA_HOME", QByteArray(home + "/data").constData(), 1);
        const Outcome<QString> folder = Trash::folderFor(decodePath(target));
        const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const Outcome<void> moved = Trash::moveToTrash(fd, name, decodePath(target));
        const QByteArray report = QByteArray(folder ? "1" : "0") + '\n'
                + encodePath(folder ? *folder : folder.reason()) + '\n' + (moved ? "1" : "0") + '\n'
                + moved.reason().toUtf8();
        const bool sent = ::write(channel[1], report.constData(), report.size()) == report.size();
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    Verdict verdict;
    QByteArray report;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd wait {channel[0], POLLIN, 0};
        const int left = kWatchdogMs - int(clock.elapsed());
        if (left <= 0 || ::poll(&wait, 1, left) <= 0) {
            verdict.hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.append(buffer, got);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QList<QByteArray> lines = report.split('\n');
    if (verdict.hung || lines.size() < 4 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        verdict.hung = verdict.hung || lines.size() < 4;
        return verdict;
    }
    verdict.found = lines[0] == "1";
    verdict.foundOrWhy = decodePath(lines[1]);
    verdict.moved = lines[2] == "1";
    verdict.why = QString::fromUtf8(lines.mid(3).join('\n'));
    return verdict;
}

} // namespace

// The desktop trash against what other users, a run as root and a full disk leave behind: every
// case ends in a correct trash entry or a refusal with the reason, within seconds; the source
// stays untouched on a refusal, and no file is ever copied or deleted for good.
class TestTrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyCaseEndsInAnEntryOrARefusal_data();
    void everyCaseEndsInAnEntryOrARefusal();

private:
    bool m_canMount = false;
    QString m_noMountReason;
};

void TestTrash::initTestCase()
{
    // Before any thread exists, so that the children see the test's own mounts.
    m_canMount = ScratchMount::enterPrivateNamespace(&m_noMountReason);
}

// What a row plants: the root folder of the test (raw), home is root/home, the shared file
// system root/top; the uid of the runner.
using Planting = std::function<bool(const QByteArray &root, const QByteArray &uid)>;
Q_DECLARE_METATYPE(Planting)

void TestTrash::everyCaseEndsInAnEntryOrARefusal_data()
{
    QTest::addColumn<QString>("mount"); // "": none, "top": a shared tmpfs, "home": a tiny one
    QTest::addColumn<QByteArray>("folder"); // the target below root
    QTest::addColumn<QByteArray>("name"); // the file to trash, raw
    QTest::addColumn<Planting>("plant");
    QTest::addColumn<QByteArray>("trash"); // below root, with @ for the uid; empty: refused
    QTest::addColumn<QByteArray>("trashedName"); // its name in the trash
    QTest::addColumn<QString>("reason"); // part of the refusal's reason

    const auto nothing = [](const QByteArray &, const QByteArray &) { return true; };
    const auto homeTrash = [](const QByteArray &root, const QByteArray &) {
        return makeFolder(root + "/home/data/Trash", 0700, runner());
    };
    QTest::newRow("home trash") << "" << QByteArray("home/web") << QByteArray("a.txt")
                                << Planting(nothing) << QByteArray("home/data/Trash")
                                << QByteArray("a.txt") << "";
    QTest::newRow("name taken in the trash")
            << "" << QByteArray("home/web") << QByteArray("a.txt")
            << Planting([=](const QByteArray &root, const QByteArray &uid) {
                   const QByteArray trash = root + "/home/data/Trash";
                   return homeTrash(root, uid) && makeFolder(trash + "/files", 0700, runner())
                           && makeFolder(trash + "/info", 0700, runner())
                           && writeFile(trash + "/files/a.txt", "older", runner())
                           && writeFile(trash + "/info/a.txt.trashinfo", "[Trash Info]\n",
                                        runner());
               })
            << QByteArray("home/data/Trash") << QByteArray("a.txt.2") << "";
    QTest::newRow("info as a file")
            << "" << QByteArray("home/web") << QByteArray("a.txt")
            << Planting([=](const QByteArray &root, const QByteArray &uid) {
                   return homeTrash(root, uid)
                           && writeFile(root + "/home/data/Trash/info", "", runner());
               })
            << QByteArray() << QByteArray() << "Dort steht eine Datei statt eines Verzeichnisses";
    QTest::newRow("info not writable (left by a run as root)")
            << "" << QByteArray("home/web") << QByteArray("a.txt")
            << Planting([=](const QByteArray &root, const QByteArray &uid) {
                   return homeTrash(root, uid)
                           && makeFolder(root + "/home/data/Trash/info", 0755, 0);
               })
            << QByteArray() << QByteArray() << "gehört einem anderen Benutzer";
    QTest::newRow("full file system")
            << "home" << QByteArray("home/web") << QByteArray("a.txt")
            << Planting([=](const QByteArray &root, const QByteArray &uid) {
                   const QByteArray trash = root + "/home/data/Trash";
                   if (!homeTrash(root, uid) || !makeFolder(trash + "/files", 0700, runner())
                       || !makeFolder(trash + "/info", 0700, runner()))
                       return false;
                   const int fd = ::open(QByteArray(root + "/home/fill").constData(),
                                         O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                   const QByteArray block(4096, 'f');
                   while (::write(fd, block.constData(), block.size()) > 0) { }
                   const bool full = errno == ENOSPC;
                   ::close(fd);
                   return full;
               })
            << QByteArray() << QByteArray() << "Der Datenträger ist voll";
    QTest::newRow("no free inodes")
            << "inodes" << QByteArray("home/web") << QByteArray("a.txt")
            << Planting([=](const QByteArray &root, const QByteArray &uid) {
                   const QByteArray trash = root + "/home/data/Trash";
                   if (!homeTrash(root, uid) || !makeFolder(trash + "/files", 0700, runner())
                       || !makeFolder(trash + "/info", 0700, runner()))
                       return false;
                   for (int i = 0;; ++i) {
                       const QByteArray path = root + "/home/inode" + QByteArray::number(i);
                       const int fd
                               = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                       if (fd < 0)
                           return errno == ENOSPC;
                       ::close(fd);
                   }
               })
            << QByteArray() << QByteArray() << "Der Datenträger ist voll";
    QTest::newRow("foreign .Trash-$uid link")
            << "top" << QByteArray("top/web") << QByteArray("a.txt")
            << Planting([](const QByteArray &root, const QByteArray &uid) {
                   return makeFolder(root + "/top/theirs", 0777, kAttacker)
                           && ::symlink("theirs",
                                        QByteArray(root + "/top/.Trash-" + uid).constData())
                           == 0;
               })
            << QByteArray() << QByteArray() << "Verweis";
    QTest::newRow("foreign .Trash-$uid folder")
            << "top" << QByteArray("top/web") << QByteArray("a.txt")
            << Planting([](const QByteArray &root, const QByteArray &uid) {
                   return makeFolder(root + "/top/.Trash-" + uid, 0777, kAttacker);
               })
            << QByteArray() << QByteArray() << "gehört einem anderen Benutzer";
    QTest::newRow(".Trash-$uid of ours open to others")
            << "top" << QByteArray("top/web") << QByteArray("a.txt")
            << Planting([](const QByteArray &root, const QByteArray &uid) {
                   return makeFolder(root + "/top/.Trash-" + uid, 0777, runner());
               })
            << QByteArray() << QByteArray() << "Rechte 0777 statt 0700";
    QTest::newRow(".Trash without the sticky bit")
            << "top" << QByteArray("top/web") << QByteArray("a.txt")
            << Planting([](const QByteArray &root, const QByteArray &uid) {
                   return makeFolder(root + "/top/.Trash", 0777, kAttacker)
                           && makeFolder(root + "/top/.Trash/" + uid, 0700, runner());
               })
            << QByteArray("top/.Trash-@") << QByteArray("a.txt") << "";
    QTest::newRow(".Trash with the sticky bit")
            << "top" << QByteArray("top/web") << QByteArray("a.txt")
            << Planting([](const QByteArray &root, const QByteArray &) {
                   return makeFolder(root + "/top/.Trash", 01777, 0);
               })
            << QByteArray("top/.Trash/@") << QByteArray("a.txt") << "";
    // The twin is what QFile made of the Latin-1 name: a protected source photo, say.
    QTest::newRow("Latin-1 name beside its lossy twin")
            << "" << QByteArray("home/web") << QByteArray("caf\xe9.txt")
            << Planting([](const QByteArray &root, const QByteArray &) {
                   return writeFile(root + "/home/web/caf\xef\xbf\xbd.txt", "twin", runner());
               })
            << QByteArray("home/data/Trash") << QByteArray("caf\xe9.txt") << "";
    QTest::newRow("no trash at all")
            << "top" << QByteArray("top/web") << QByteArray("a.txt")
            << Planting([](const QByteArray &root, const QByteArray &) {
                   // A file system of root's where nobody else may make a
                   // folder at the top.
                   return ::chmod(QByteArray(root + "/top").constData(), 0755) == 0;
               })
            << QByteArray() << QByteArray() << "Keine Berechtigung";
}

void TestTrash::everyCaseEndsInAnEntryOrARefusal()
{
    QFETCH(QString, mount);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(Planting, plant);
    QFETCH(QByteArray, trash);
    QFETCH(QByteArray, trashedName);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("The cases need folders of other users and mounts, which only root can make");
    if (!m_canMount)
        QSKIP(qPrintable(m_noMountReason));
    QTemporaryDir dir;
    // QTemporaryDir cannot remove names that are not UTF-8.
    auto removeAll = qScopeGuard([&dir] { QProcess::execute("rm", {"-rf", dir.path()}); });
    const QByteArray root = encodePath(dir.path());
    const QByteArray uid = QByteArray::number(runner());
    QVERIFY(::chmod(root.constData(), 0755) == 0);
    QVERIFY(makeFolder(root + "/home", 0755, runner()));
    QVERIFY(makeFolder(root + "/top", 0755, 0));
    std::optional<ScratchMount> scratch;
    // Few inodes take a mount of our own; ScratchMount counts bytes only.
    auto unmount = qScopeGuard([&] {
        if (mount == "inodes")
            ::umount2(QByteArray(root + "/home").constData(), MNT_DETACH);
    });
    if (mount == "inodes") {
        QVERIFY2(::mount("pixwand-test", QByteArray(root + "/home").constData(), "tmpfs", 0,
                         "size=1M,nr_inodes=16,mode=0755")
                         == 0,
                 std::strerror(errno));
        QVERIFY(makeFolder(root + "/home", 0755, runner()));
    } else if (!mount.isEmpty()) {
        scratch.emplace(decodePath(root + '/' + mount.toUtf8()),
                        mount == "home" ? 64 * 1024 : 1 << 20, false);
        QVERIFY2(scratch->isMounted(), qPrintable(scratch->reason()));
        // The shared file system is open to all, as /tmp or a shared disk is.
        QVERIFY(mount == "home" ? makeFolder(root + "/home", 0755, runner())
                                : makeFolder(root + "/top", 01777, 0));
    }
    QVERIFY(makeFolder(root + "/home/data", 0700, runner()));
    const QByteArray target = root + '/' + folder;
    QVERIFY(makeFolder(target, 0700, runner()));
    QVERIFY(writeFile(target + '/' + name, kPrecious, runner()));
    QVERIFY2(plant(root, uid), std::strerror(errno));
    const auto countInfos = [](const QList<QByteArray> &files) {
        return std::count_if(files.cbegin(), files.cend(),
                             [](const QByteArray &path) { return path.endsWith(".trashinfo"); });
    };
    const auto infosBefore = countInfos(filesBelow(root));

    const Verdict verdict = trashInChild(root + "/home", target, name);
    QVERIFY2(!verdict.hung, "the trash did not answer within seconds");

    const QList<QByteArray> all = filesBelow(root);
    const auto precious = std::count_if(all.cbegin(), all.cend(), [](const QByteArray &path) {
        return readFile(path) == kPrecious;
    });
    QCOMPARE(precious, 1); // never copied, never deleted for good
    const auto infos = countInfos(all);
    if (trash.isEmpty()) {
        QVERIFY(!verdict.found);
        QVERIFY2(verdict.foundOrWhy.contains(reason), qPrintable(verdict.foundOrWhy));
        QVERIFY(!verdict.moved);
        QVERIFY2(verdict.why.contains(reason), qPrintable(verdict.why));
        QCOMPARE(readFile(target + '/' + name), kPrecious);
        QCOMPARE(infos, infosBefore); // no info of a file that never went there
        return;
    }
    const QByteArray trashFolder = root + '/' + QByteArray(trash).replace('@', uid);
    QVERIFY2(verdict.found, qPrintable(verdict.foundOrWhy));
    QCOMPARE(encodePath(verdict.foundOrWhy), trashFolder);
    QVERIFY2(verdict.moved, qPrintable(verdict.why));
    QVERIFY(::access(QByteArray(target + '/' + name).constData(), F_OK) != 0);
    QCOMPARE(readFile(trashFolder + "/files/" + trashedName), kPrecious);
    QCOMPARE(infos, infosBefore + 1);
    const QByteArray info = readFile(trashFolder + "/info/" + trashedName + ".trashinfo");
    const QRegularExpression complete(
            "^\\[Trash Info\\]\nPath="
            + QRegularExpression::escape(
                    QString::fromLatin1(QByteArray(target + '/' + name).toPercentEncoding("/")))
            + "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$");
    QVERIFY2(complete.match(QString::fromLatin1(info)).hasMatch(), info.constData());
    struct stat status;
    QVERIFY(::lstat(trashFolder.constData(), &status) == 0);
    QCOMPARE(status.st_uid, runner());
    if (trash.startsWith("top/"))
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
    if (QTest::currentDataTag() == QLatin1String("Latin-1 name beside its lossy twin"))
        QCOMPARE(readFile(target + "/caf\xef\xbf\xbd.txt"), QByteArray("twin"));
}

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
