// Times the default outputs and the canvas thumbnail of one photo and reports the peak
// memory. Without an argument it makes a 12-megapixel test photo and measures that in a
// fresh process, so that making the photo does not count towards the peak.
//
//   bench_imaging [photo.jpg]

#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace {

// Odd, so that the sorted results have one middle value: with 5 runs median() takes index 5 / 2 =
// 2, with two values on either side.
constexpr int kRuns = 5;

// One row of the table below. square picks the functions that decodeSize() and make() call;
// percent is read only when square is false.
struct Output
{
    const char *name;
    QRect box;
    quint32 percent;
    bool square;
    quint32 quality;
};

// The defaults of the conversion dialog.
const Output kOutputs[] = {
        {"GROSS  60 %, q50", QRect(0, 0, 3000, 1500), 60, false, 50},
        {"MITTEL 1500x480, q90", QRect(0, 0, 1500, 480), 0, false, 90},
        {"KLEIN  160x90, q80", QRect(0, 0, 160, 90), 0, false, 80},
        {"QUAD   100x100, q85", QRect(0, 0, 100, 100), 0, true, 85},
};

struct Timing
{
    double cpu = 0; // all threads: Qt scales big pictures on its own thread pool
    double wall = 0;
};

// Processor time used by the whole process so far, in milliseconds: 2 s and 500,000,000 ns come to
// 2500. Only the difference of two readings measures a piece of work, and with several threads it
// can exceed the wall time.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Medians of processor and wall time: on a machine that others share, wall time measures
// the neighbours as much as the work.
Timing median(const std::function<bool()> &work)
{
    QList<double> cpu;
    QList<double> wall;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double start = processCpuMs();
        if (!work()) {
            std::fprintf(stderr, "operation failed\n");
            std::exit(1);
        }
        cpu.append(processCpuMs() - start);
        wall.append(timer.nsecsElapsed() / 1e6);
    }
    // Each list is sorted on its own, so the two medians returned may come from different runs.
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu.at(kRuns / 2), wall.at(kRuns / 2)};
}

void report(const char *what, Timing timing, const QString &extra = QString())
{
    std::printf("%-34s %8.1f ms CPU %8.1f ms wall %s\n", what, timing.cpu, timing.wall,
                qPrintable(extra));
}

// The size to ask the decoder for. It must branch on square just as make() does, so that the
// decoded picture suits the function that scales it.
QSize decodeSize(const PictureEntry &entry, const Output &output)
{
    return output.square ? decodeSizeForSquare(entry.size(), output.box)
                         : decodeSizeFor(entry.size(), output.box, output.percent);
}

QImage make(const QImage &decoded, const PictureEntry &entry, const Output &output)
{
    return output.square ? makeSquareImage(decoded, entry.size(), output.box)
                         : makeScaledImage(decoded, entry.size(), output.box, output.percent);
}

bool makeAndSave(const PictureEntry &entry, const Output &output, const QString &target)
{
    // Decoding counts towards the timing. When it fails, the && below stops before *decoded is
    // read or a file is written.
    const Outcome<QImage> decoded = entry.m_file->decode(decodeSize(entry, output));
    return decoded && saveAsJpeg(make(*decoded, entry, output), target, output.quality);
}

// Smooth gradients with grain, so that the JPEG is about as big as a camera's.
bool writeTestPhoto(const QString &path)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // One value from -7 to 6 shifts all three channels alike. At x = 3999 red is 254
            // before the grain and could reach 260, at x = 0 it could fall to -7, hence the qBound
            // to 0..255.
            const int grain = int(random.bounded(14u)) - 7;
            line[x] = qRgb(qBound(0, x * 255 / 4000 + grain, 255),
                           qBound(0, y * 255 / 3000 + grain, 255),
                           qBound(0, 128 + (x - y) * 64 / 4000 + grain, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    return writer.write(photo);
}

int measure(const QString &photo)
{
    QTemporaryDir target;
    PictureEntry entry;
    std::printf("photo %s, %.1f MB\n", qPrintable(photo), QFileInfo(photo).size() / 1048576.0);
    // Has to come first: it fills entry, which the later measurements read.
    report("open (header only)", median([&] { return entry.loadFromFile(photo); }));
    std::printf("size %dx%d, medians of %d runs\n", entry.size().width(), entry.size().height(),
                kRuns);
    report("full decode, for comparison", median([&] { return bool(entry.m_file->decode()); }));

    Timing total;
    for (const Output &output : kOutputs) {
        const Timing timing = median([&] {
            return makeAndSave(entry, output, target.filePath(QStringLiteral("out.jpg")));
        });
        // Adds up four medians taken separately, which is not the median of runs that make all
        // four.
        total.cpu += timing.cpu;
        total.wall += timing.wall;
        const QImage written(target.filePath(QStringLiteral("out.jpg")));
        report(output.name, timing,
               QStringLiteral("-> %1x%2").arg(written.width()).arg(written.height()));
    }
    report("sum of the four, one decode each", total);

    // first: the index of the first output that shares one decode with the later ones.
    const auto sharedDecode = [&](int first) {
        return median([&] {
            QSize largest;
            // Width and height grow separately: 300x100 and 200x150 give 300x150. A default QSize
            // is -1x-1, so the first output's size replaces it.
            for (int i = first; i < int(std::size(kOutputs)); ++i)
                largest = largest.expandedTo(decodeSize(entry, kOutputs[i]));
            const Outcome<QImage> decoded = entry.m_file->decode(largest);
            bool ok = decoded.ok();
            // Once ok is false the && skips the rest, so *decoded is not touched after a failed
            // decode.
            for (int i = first; i < int(std::size(kOutputs)); ++i)
                ok = ok
                        && saveAsJpeg(make(*decoded, entry, kOutputs[i]),
                                      target.filePath(QStringLiteral("shared%1.jpg").arg(i)),
                                      kOutputs[i].quality);
            return ok;
        });
    };
    report("all four from one decode", sharedDecode(0));
    report("MITTEL+KLEIN+QUAD from one decode", sharedDecode(1));
    report("canvas thumbnail 96x96 box",
           median([&] { return !createThumbnail(entry, QSize(96, 96)).isNull(); }));

    struct rusage usage
    {
    };
    // ru_maxrss is the high-water mark over the whole life of the process, in kilobytes on Linux,
    // hence the division by 1024. It covers the full decode above too, not just the thumbnail.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-34s %8.1f MB\n", "peak memory (ru_maxrss)", usage.ru_maxrss / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        return measure(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo-12mp.jpg"));
    if (!writeTestPhoto(photo)) {
        std::fprintf(stderr, "cannot write the test photo\n");
        return 1;
    }
    // Starts this same program with the photo as argv[1], so the child takes the branch above and
    // measures. execute() waits for it, which keeps dir, and with it the photo, in place until the
    // child is done.
    return QProcess::execute(QCoreApplication::applicationFilePath(), {photo});
}
