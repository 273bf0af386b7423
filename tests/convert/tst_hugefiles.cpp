#include "AddressSanitizer.h"
#include "ConversionTestKit.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureFile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace ConversionTestKit;

namespace {

constexpr qint64 kMegabyte = qint64(1) << 20;
constexpr qint64 kGigabyte = qint64(1) << 30;

// The address space a run may take in most rows that limit it: far less than the files.
constexpr qint64 kAddressSpaceLimit = 4 * kGigabyte;

// A real JPEG at the start of a file of size bytes, the rest a hole: its header reads as a
// picture, and it costs no disk.
void makeSparseJpeg(const QString &path, qint64 size)
{
    makePicture(path, QSize(64, 48));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(size));
}

} // namespace

// A picture file bigger than the memory, or than the run's budget, is refused at its place
// before it is read; the run neither crashes nor stops the other pictures.
class TestHugeFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void hugeFileFailsAtItsPlace_data();
    void hugeFileFailsAtItsPlace();
    void hugeFileIsADamagedThumbnail();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHugeFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHugeFiles::hugeFileFailsAtItsPlace_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<qint64>("addressSpace"); // RLIMIT_AS of the run, 0 for none
    QTest::addColumn<QString>("message");
    QTest::newRow("40 GB") << 40 * kGigabyte << QStringList() << qint64(0)
                           << "Die Datei ist zu groß (40,0 GB).";
    QTest::newRow("40 GB in 4 GB of address space")
            << 40 * kGigabyte << QStringList() << kAddressSpaceLimit
            << "Die Datei ist zu groß (40,0 GB).";
    QTest::newRow("5 GB in 4 GB of address space")
            << 5 * kGigabyte << QStringList() << kAddressSpaceLimit
            << "Die Datei ist zu groß (5,0 GB).";
    QTest::newRow("more than one picture may hold")
            << kGigabyte + kGigabyte / 2 << QStringList {"--memory-mb", "4000"}
            << kAddressSpaceLimit << "Die Datei ist zu groß (1,5 GB).";
    QTest::newRow("more than the budget")
            << 600 * kMegabyte << QStringList {"--memory-mb", "500"} << kAddressSpaceLimit
            << "Die Datei ist zu groß (0,6 GB).";
    // Allowed by both bounds, but the program itself already takes more than the rest of the
    // address space: reading it whole fails, and only this picture with it.
    QTest::newRow("memory running out")
            << 1000 * kMegabyte << QStringList {"--memory-mb", "2000"} << kGigabyte
            << "Nicht genug Arbeitsspeicher für dieses Bild.";
}

// The huge file comes last, so the kinds have converted both pictures before it and stop at
// it, as at any damaged picture.
void TestHugeFiles::hugeFileFailsAtItsPlace()
{
    QFETCH(qint64, size);
    QFETCH(QStringList, options);
    QFETCH(qint64, addressSpace);
    QFETCH(QString, message);
    if (addressSpace > 0 && kAddressSanitizer)
        QSKIP("The address sanitizer reserves terabytes of shadow memory, so a build with it "
              "cannot start under an address-space limit.");
    makePicture(path("pics/a.jpg"), QSize(800, 600));
    makePicture(path("pics/b.jpg"), QSize(600, 800));
    makeSparseJpeg(path("pics/c.jpg"), size);
    TestFiles::write(path("none.ini"), "");

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    if (addressSpace > 0) {
        // glibc reserves 64 MB of address space for each thread's heap; on a machine of many
        // cores those alone would fill the limit.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MALLOC_ARENA_MAX", "2");
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([addressSpace] {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(addressSpace);
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    process.start(TestFiles::pixwandBinary(),
                  QStringList {"convert", "--settings", path("none.ini"), "--set", "CHECK_ZIP=0",
                               "--existing", "keep", "--target", path("web")}
                          + options + QStringList {path("pics")});
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QStringList expected;
    for (const char *stem : {"big", "orgpic", "pic", "quad", "tn"})
        expected << QString(stem) + "0.jpg" << QString(stem) + "1.jpg";
    expected.sort();
    QCOMPARE(entriesOf(path("web")), expected);
    QCOMPARE(TestFiles::read(path("web/orgpic1.jpg")), TestFiles::read(path("pics/b.jpg")));
}

// The window's thumbnail and full view decode through the same reading: a damaged cell with
// the reason, never an attempt to read the file whole.
void TestHugeFiles::hugeFileIsADamagedThumbnail()
{
    makeSparseJpeg(path("huge.jpg"), 40 * kGigabyte);
    const PictureOpening opening = PictureFile::open(path("huge.jpg"));
    QVERIFY(opening.file);
    const Outcome<QImage> decoded = opening.file->decode(QSize(100, 100));
    QVERIFY(!decoded);
    QCOMPARE(decoded.reason(), QString("Die Datei ist zu groß (40,0 GB)."));
    PictureEntry entry;
    entry.m_file = opening.file;
    entry.m_path = path("huge.jpg");
    QVERIFY(createThumbnail(entry, QSize(100, 100)).isNull());
}

QTEST_GUILESS_MAIN(TestHugeFiles)
#include "tst_hugefiles.moc"
