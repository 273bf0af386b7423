#include "ImageDifference.h"
#include "TestFiles.h"
#include "imaging/Resampling.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>

// Raw photos as the command line makes them: the outputs come from the sensor's mosaic at the
// photo's size, the medium one looks as libraw's own dcraw_emu renders the photo with the
// same settings, and neither libtiff nor libraw says anything on stderr of their own.
namespace {

const QString kPython = QStringLiteral("/usr/bin/python3"); // Debian's, with tifffile
const QString kMakeDng = QStringLiteral(PIXWAND_MAKE_DNG);
const QString kDcrawEmu = QStringLiteral("dcraw_emu");

// A photo of the run: its file and the number its outputs carry.
struct RawPhoto
{
    QString name;
    int number;
};
const RawPhoto kLandscape {QStringLiteral("a-quer.dng"), 0};
const RawPhoto kTurned {QStringLiteral("b-hochkant.dng"), 1}; // held sideways: orientation 6

// What the medium output is measured against the reference render with.
enum class Candidate {
    Output, // pixwand's own medium output
    Unbalanced, // dcraw_emu's render without any white balance, scaled alike
    Preview, // the DNG's small preview blown up to the medium size
};

// Runs program to its end; its stdout, or an empty array after a failure (told in *failure).
QByteArray runTool(const QString &program, const QStringList &arguments, QString *failure)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *failure = QStringLiteral("%1 %2 failed: %3")
                           .arg(program, arguments.join(u' '),
                                QString::fromLocal8Bit(process.readAllStandardError()));
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// The dcraw_emu render of dng as an image; null when it fails (the reason in *failure).
QImage dcrawRender(const QString &dng, const QStringList &options, QString *failure)
{
    const QByteArray ppm = runTool(kDcrawEmu, options + QStringList {"-Z", "-", dng}, failure);
    QImage image;
    if (!ppm.isEmpty() && !image.loadFromData(ppm, "PPM"))
        *failure = QStringLiteral("dcraw_emu wrote no PPM for ") + dng;
    return image;
}

// The lines `list` and `convert` write on stderr, with <path> for a file of the folder read and
// <reason> for the German reason of a failure.
const char *const kOurLines[] = {
        R"(In Arbeit, bitte warten \.\.\.)",
        R"(In Arbeit: <kind> [\d /]+(, <kind> [\d /]+)*)",
        R"(<kind>: (\d+ / \d+ )?(fertig|Fehler|abgebrochen))",
        R"(Fertig mit \d+ Sekunden?)",
        R"(Es sind keine Bilder eingelesen: es gibt nichts umzuwandeln\.)",
        R"(<kind>: angehalten bei Bild Nr\. \d+ · \d+ von \d+ \(<path>\): <reason>)",
};
// A file left out, its reason on the next line.
const char *const kCannotOpenLine = R"(Kann Datei: <path> nicht öffnen !)";
// What libraries say on their own: libtiff's module names and words, libraw's and libjpeg's
// data errors, exiv2's and Qt's logging. A German reason never holds them.
const QRegularExpression kLibraryWords(
        R"(\bTIFF[A-Z]\w+|libtiff|LibRaw|warning|\berror\b|unknown field|unexpected end|)"
        R"(corrupt (data|jpeg)|premature end|bogus|scanline|not raw|unsupported file|)"
        R"(\bqt\.\w|QImage)",
        QRegularExpression::CaseInsensitiveOption);

QRegularExpression lineShape(const QString &shape, const QString &folder)
{
    QString pattern = shape;
    pattern.replace("<kind>", "(ORG|GROSS|MITTEL|KLEIN|QUAD|ZIP)")
            .replace("<path>", QRegularExpression::escape(folder) + "/[^/]+")
            .replace("<reason>", "[A-ZÄÖÜ].*");
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// The lines of err that the program did not write itself: those of no known shape, and any
// with a library's words. The line after "Kann Datei: ..." is its reason.
QStringList foreignLines(const QString &err, const QString &folder)
{
    const QRegularExpression reason = lineShape("<reason>", folder);
    const QRegularExpression cannotOpen = lineShape(kCannotOpenLine, folder);
    QStringList foreign;
    bool reasonDue = false;
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts)) {
        const bool ours = reasonDue ? reason.match(line).hasMatch()
                                    : cannotOpen.match(line).hasMatch()
                        || std::any_of(std::begin(kOurLines), std::end(kOurLines),
                                       [&](const char *shape) {
                                           return lineShape(shape, folder).match(line).hasMatch();
                                       });
        QString words = line;
        words.remove(folder); // the test's own folder names are no library's words
        if (!ours || words.contains(kLibraryWords))
            foreign << line;
        reasonDue = !reasonDue && cannotOpen.match(line).hasMatch();
    }
    return foreign;
}

} // namespace

Q_DECLARE_METATYPE(RawPhoto)
Q_DECLARE_METATYPE(Candidate)

class TestRawReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void outputsHaveThePhotosSizes_data();
    void outputsHaveThePhotosSizes();
    void mediumOutputMatchesTheReferenceRender_data();
    void mediumOutputMatchesTheReferenceRender();
    void stderrCheckTellsForeignLines_data();
    void stderrCheckTellsForeignLines();
    void noLibraryMessageReachesStderr_data();
    void noLibraryMessageReachesStderr();

private:
    void makeStrayFiles();
    // make_dng.py's DNG at path; fails the test when it cannot be made.
    bool makeDng(const QString &path, QSize mosaic, int orientation, int seed);
    // The built program's mode in the test's own home; the exit code, stderr into *err.
    int runPixwand(const QStringList &arguments, QString *err);
    QString outputPath(const QString &stem, int number) const;
    QImage candidate(Candidate kind, const RawPhoto &photo, QSize size, QString *failure) const;

    QTemporaryDir m_dir;
    QString m_photos; // the folder of the two real-size raw photos
    QString m_target; // their outputs
    QString m_settings; // empty: every key at its default
    QMap<QString, QByteArray> m_strayFiles; // by name, the files the stderr test reads one by one
};

bool TestRawReference::makeDng(const QString &path, QSize mosaic, int orientation, int seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString failure;
    runTool(kPython,
            {kMakeDng, path, "--width", QString::number(mosaic.width()), "--height",
             QString::number(mosaic.height()), "--orientation", QString::number(orientation),
             "--seed", QString::number(seed)},
            &failure);
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    return failure.isEmpty() && QFileInfo(path).size() > 0;
}

int TestRawReference::runPixwand(const QStringList &arguments, QString *err)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice()); // no terminal: default answers
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_dir.path());
    environment.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    environment.insert("XDG_DATA_HOME", m_dir.filePath("data"));
    process.setProcessEnvironment(environment);
    process.start(TestFiles::pixwandBinary(), arguments);
    if (!process.waitForFinished(240000))
        return -1;
    *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString TestRawReference::outputPath(const QString &stem, int number) const
{
    return QStringLiteral("%1/%2%3.jpg").arg(m_target, stem).arg(number);
}

// Two camera-size photos, one held sideways, converted once with every kind at its default
// (the settings file is empty); the tests below judge the outputs.
void TestRawReference::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(kDcrawEmu).isEmpty())
        QSKIP("dcraw_emu is not installed (libraw-bin)");
    if (QProcess::execute(kPython, {"-c", "import numpy, tifffile"}) != 0)
        QSKIP("/usr/bin/python3 lacks numpy or tifffile (python3-tifffile)");
    m_photos = m_dir.filePath("fotos");
    m_target = m_dir.filePath("web");
    QVERIFY(makeDng(m_photos + '/' + kLandscape.name, QSize(4000, 3000), 1, 11));
    QVERIFY(makeDng(m_photos + '/' + kTurned.name, QSize(4000, 3000), 6, 12));
    m_settings = m_dir.filePath("leer.ini");
    TestFiles::write(m_settings, QByteArray());
    QString err;
    QCOMPARE(runPixwand({"convert", "--settings", m_settings, "--set", "CHECK_ZIP=0", "--target",
                         m_target, m_photos},
                        &err),
             0);
    makeStrayFiles();
}

// A DNG whole, cut and empty; TIFFs with the private tags cameras write, also under a raw
// name; a plain TIFF and a JPEG.
void TestRawReference::makeStrayFiles()
{
    const QString made = m_dir.filePath("gemacht");
    QVERIFY(makeDng(made + "/foto.dng", QSize(800, 600), 1, 5));
    const QByteArray dng = TestFiles::read(made + "/foto.dng");
    QString failure;
    runTool(kPython,
            {"-c", R"(
import sys, numpy, tifffile
rows, columns = numpy.mgrid[0:240, 0:320]
pixels = numpy.dstack([rows, columns, rows + columns]).astype(numpy.uint8)
tifffile.imwrite(sys.argv[1], pixels, photometric='rgb', extratags=[
    (33421, 'H', 2, (2, 2), True),  # CFARepeatPatternDim
    (33422, 'B', 4, (0, 1, 1, 2), True),  # CFAPattern
    (37500, 'B', 10, b'Nikon\0\2\x10\0\0', True),  # MakerNote
    (50341, 'B', 8, b'PrintIM\0', True),  # PrintIM
    (65000, 'H', 1, 7, True),  # a maker's own tag
]))",
             made + "/privat.tif"},
            &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QByteArray privateTiff = TestFiles::read(made + "/privat.tif");
    QVERIFY(!privateTiff.isEmpty());
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 200));
    QByteArray plainTiff;
    QByteArray jpeg;
    QBuffer tiffBuffer(&plainTiff);
    QBuffer jpegBuffer(&jpeg);
    QVERIFY(photo.save(&tiffBuffer, "TIFF") && photo.save(&jpegBuffer, "JPEG"));
    m_strayFiles = {
            {"foto.dng", dng},
            {"halb.dng", dng.left(dng.size() / 2)},
            {"nur-kopf.dng", dng.left(1000)},
            {"leer.dng", QByteArray()},
            {"privat.tif", privateTiff},
            {"privat.nef", privateTiff},
            {"privat-halb.tif", privateTiff.left(privateTiff.size() / 2)},
            {"schlicht.tif", plainTiff},
            {"bild.jpg", jpeg},
    };
}

void TestRawReference::outputsHaveThePhotosSizes_data()
{
    QTest::addColumn<RawPhoto>("photo");
    QTest::addColumn<QSize>("big"); // 60 % of the mosaic, upright
    QTest::addColumn<QSize>("medium"); // fitted into 1500 x 480
    QTest::addColumn<QSize>("small"); // fitted into 160 x 90
    QTest::newRow("landscape") << kLandscape << QSize(2400, 1800) << QSize(640, 480)
                               << QSize(120, 90);
    QTest::newRow("held sideways")
            << kTurned << QSize(1800, 2400) << QSize(360, 480) << QSize(67, 90);
}

void TestRawReference::outputsHaveThePhotosSizes()
{
    QFETCH(RawPhoto, photo);
    QFETCH(QSize, big);
    QFETCH(QSize, medium);
    QFETCH(QSize, small);
    const QList<QPair<QString, QSize>> outputs {
            {"big", big}, {"pic", medium}, {"tn", small}, {"quad", QSize(100, 100)}};
    for (const auto &[stem, size] : outputs) {
        QImageReader reader(outputPath(stem, photo.number), "jpeg");
        QCOMPARE(reader.size(), size);
        QVERIFY2(!reader.read().isNull(), qPrintable(reader.errorString()));
    }
    // The copy is the camera's file, byte for byte, under the name every copy has.
    const QString copy = outputPath("orgpic", photo.number);
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(TestFiles::checksum(copy), TestFiles::checksum(m_photos + '/' + photo.name));
}

void TestRawReference::mediumOutputMatchesTheReferenceRender_data()
{
    QTest::addColumn<RawPhoto>("photo");
    QTest::addColumn<Candidate>("kind");
    QTest::addColumn<bool>("matches");
    QTest::newRow("output, landscape") << kLandscape << Candidate::Output << true;
    QTest::newRow("output, held sideways") << kTurned << Candidate::Output << true;
    // The measure must tell wrong renders apart, or it proves nothing.
    QTest::newRow("render without white balance") << kLandscape << Candidate::Unbalanced << false;
    QTest::newRow("preview blown up") << kLandscape << Candidate::Preview << false;
}

QImage TestRawReference::candidate(Candidate kind, const RawPhoto &photo, QSize size,
                                   QString *failure) const
{
    const QString dng = m_photos + '/' + photo.name;
    switch (kind) {
    case Candidate::Output:
        return QImage(outputPath("pic", photo.number), "JPEG");
    case Candidate::Unbalanced: {
        const QImage render = dcrawRender(dng, {"-r", "1", "1", "1", "1", "-o", "1"}, failure);
        return render.isNull() ? render : resampleLanczos(render, render.rect(), size);
    }
    case Candidate::Preview: {
        QImageReader reader(dng, "tiff"); // the first directory: the camera's preview
        const QImage preview = reader.read();
        return preview.isNull() ? preview : resampleLanczos(preview, preview.rect(), size);
    }
    }
    return QImage();
}

// The reference is the same photo rendered by libraw's dcraw_emu with camera white balance
// and sRGB output, then scaled by our own filter to the medium output's size: what is left
// between the two is the JPEG's loss and the order of scaling.
void TestRawReference::mediumOutputMatchesTheReferenceRender()
{
    QFETCH(RawPhoto, photo);
    QFETCH(Candidate, kind);
    QFETCH(bool, matches);
    const QSize size = QImageReader(outputPath("pic", photo.number), "jpeg").size();
    QVERIFY(size.isValid());
    QString failure;
    const QImage render = dcrawRender(m_photos + '/' + photo.name, {"-w", "-o", "1"}, &failure);
    QVERIFY2(!render.isNull(), qPrintable(failure));
    const QImage reference = resampleLanczos(render, render.rect(), size);
    const QImage judged = candidate(kind, photo, size, &failure);
    QVERIFY2(!judged.isNull(), qPrintable(failure));
    QCOMPARE(judged.size(), size);
    const double decibels = psnr(judged, reference);
    const QString said = QStringLiteral("%1 dB").arg(decibels, 0, 'f', 2);
    qInfo("%s", qPrintable(said));
    // A wrong render must fall clearly short of the mark, not just below it.
    const double mark = 35;
    if (matches)
        QVERIFY2(decibels >= mark, qPrintable(said));
    else
        QVERIFY2(decibels < mark - 3, qPrintable(said));
}

void TestRawReference::stderrCheckTellsForeignLines_data()
{
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("ours");
    const QString path = QStringLiteral("/ordner/halb.dng");
    QTest::newRow("a run with a damaged picture")
            << QStringLiteral("Kann Datei: %1 nicht öffnen !\nDie Datei ist beschädigt.\n"
                              "In Arbeit, bitte warten ...\nQUAD: 1 / 2 Fehler\nZIP: fertig\n"
                              "Fertig mit 1 Sekunde\nQUAD: angehalten bei Bild Nr. 0 · 1 von 2 "
                              "(%1): Die Datei ist beschädigt.\n")
                       .arg(path)
            << true;
    QTest::newRow("libtiff's warning")
            << QStringLiteral("In Arbeit, bitte warten ...\nTIFFReadDirectory: Warning, Unknown "
                              "field with tag 65000 (0xfde8) encountered.\n")
            << false;
    QTest::newRow("libraw's data error")
            << QStringLiteral("%1: Unexpected end of file\n").arg(path) << false;
    QTest::newRow("libtiff's words as a reason")
            << QStringLiteral("Kann Datei: %1 nicht öffnen !\nTIFFFillStrip: Read error at "
                              "scanline 4294967295\n")
                       .arg(path)
            << false;
    QTest::newRow("a second line after the reason")
            << QStringLiteral("Kann Datei: %1 nicht öffnen !\nDie Datei ist beschädigt.\n"
                              "Datei beschädigt\n")
                       .arg(path)
            << false;
    QTest::newRow("libjpeg's warning as the reason of a stop")
            << QStringLiteral("QUAD: angehalten bei Bild Nr. 0 · 1 von 2 (%1): Corrupt JPEG data: "
                              "premature end of data segment\n")
                       .arg(path)
            << false;
    QTest::newRow("Qt's logging") << QStringLiteral("qt.imageformats.tiff: something\n") << false;
}

// The check below must tell a library's line from ours, or its passing proves nothing.
void TestRawReference::stderrCheckTellsForeignLines()
{
    QFETCH(QString, err);
    QFETCH(bool, ours);
    QCOMPARE(foreignLines(err, "/ordner").isEmpty(), ours);
}

void TestRawReference::noLibraryMessageReachesStderr_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mode");
    for (const QString &mode : {QStringLiteral("list"), QStringLiteral("convert")}) {
        for (const char *name : {"foto.dng", "halb.dng", "nur-kopf.dng", "leer.dng", "privat.tif",
                                 "privat.nef", "privat-halb.tif", "schlicht.tif", "bild.jpg"})
            QTest::addRow("%s %s", qPrintable(mode), name) << QString(name) << mode;
    }
}

// Each file alone in a folder, read by `list` and made into every kind by `convert`: a
// message the program has not put into its own words must not reach the user.
void TestRawReference::noLibraryMessageReachesStderr()
{
    QFETCH(QString, name);
    QFETCH(QString, mode);
    QVERIFY(m_strayFiles.contains(name));
    const QString folder = m_dir.filePath(QStringLiteral("einzeln/%1-%2").arg(mode, name));
    TestFiles::write(folder + '/' + name, m_strayFiles.value(name));
    QStringList arguments {mode};
    if (mode == "convert")
        arguments << "--settings" << m_settings << "--set"
                  << "CHECK_ZIP=0"
                  << "--target" << folder + "-web";
    QString err;
    QVERIFY2(runPixwand(arguments << folder, &err) >= 0, qPrintable(err)); // ended, not crashed
    const QStringList foreign = foreignLines(err, folder);
    QVERIFY2(foreign.isEmpty(),
             qPrintable(QStringLiteral("not ours:\n%1\n\nall of stderr:\n%2")
                                .arg(foreign.join(u'\n'), err)));
}

QTEST_GUILESS_MAIN(TestRawReference)
#include "tst_rawreference.moc"
