// The end of a conversion run at the real window: a question whether to call the run off that
// the user leaves open while the run ends. The built program in its own process on a private
// X server, driven by real input, judged by its windows, the files it writes and the screen.

#include "GalleryScene.h"
#include "TestPictures.h"
#include "Waiting.h"
#include "XSession.h"

#include "convert/Kind.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <functional>

using TestPictures::isNear;

namespace {

QStringList temporaryFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".pixwand-tmp-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The colours a bar shows near its left and its right end, on its middle row.
struct BarEnds
{
    QColor left;
    QColor right;
};

BarEnds barEnds(const QImage &shot, Kind kind)
{
    const QRect bar = GalleryScene::progressBar(kind);
    const int y = bar.center().y();
    return {QColor(shot.pixel(bar.left() + bar.width() / 8, y)),
            QColor(shot.pixel(bar.right() - bar.width() / 8, y))};
}

} // namespace

class RunEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void questionLeftOpenClosesWithTheRun();

private:
    XSession m_session;
    QString m_whyNot;
};

void RunEndTest::initTestCase()
{
    m_whyNot = m_session.start();
    if (!m_whyNot.isEmpty())
        qInfo("The tests at the real window are skipped: %s", qPrintable(m_whyNot));
}

void RunEndTest::init()
{
    if (!m_whyNot.isEmpty())
        QSKIP(qPrintable(m_whyNot));
}

// "Abbrechen" during a run, and the user answers nothing: the run goes on to its end, and
// with it the question goes. No "Ja" is left to press for a run that has written everything;
// every output is there, every bar full, and the dialog then closes without asking.
void RunEndTest::questionLeftOpenClosesWithTheRun()
{
    constexpr int kPictures = 60;
    GalleryScene scene(m_session, 0);
    for (int i = 0; i < kPictures; ++i)
        scene.addPicture(QStringLiteral("big%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                         QColor::fromHsv(i * 5, 200, 200), QSize(3000, 2000));
    const QList<Kind> kinds {Kind::Big, Kind::Medium, Kind::Small};
    scene.presetFolders(
            {QStringLiteral("GROSS"), QStringLiteral("MITTEL"), QStringLiteral("KLEIN")});
    QVERIFY(scene.start());
    m_session.click(scene.window(), GalleryScene::readButton());
    QVERIFY(scene.waitForCellColour(0, scene.pictureColour(0)));
    const quint64 dialog = scene.openConversionDialog();
    QVERIFY(dialog);
    const QImage before = m_session.screenshot(dialog);

    m_session.click(dialog, GalleryScene::startButton());
    QThread::msleep(800);
    m_session.click(dialog, GalleryScene::cancelButton());
    const quint64 question = scene.waitForMessageBox(5000);
    QVERIFY2(question, "Abbrechen during a run asked nothing");
    const auto lastOutput = [&] {
        return QFile::exists(scene.targetFolder() + QStringLiteral("/tn%1.jpg").arg(kPictures - 1));
    };
    QVERIFY2(!lastOutput(), "the run ended before the question was asked: more pictures");

    // Nobody answers. The run ends, and the question is gone without a key pressed.
    QVERIFY(waitFor(lastOutput, 240000));
    QVERIFY2(waitFor([&] { return scene.messageBoxes().isEmpty(); }, 20000),
             "the question stayed open after the run had ended");
    QVERIFY(m_session.windows(QStringLiteral("^Dialog zur Herstellung")).contains(dialog));
    for (const char *stem : {"big", "pic", "tn"})
        for (int i = 0; i < kPictures; ++i)
            QVERIFY2(QFile::exists(scene.targetFolder()
                                   + QStringLiteral("/%1%2.jpg").arg(QLatin1String(stem)).arg(i)),
                     qPrintable(QStringLiteral("%1%2.jpg is missing").arg(stem).arg(i)));
    QVERIFY(temporaryFiles(scene.targetFolder()).isEmpty());

    // Every bar is full: its right end shows what its left end shows, which an empty bar did
    // not, so no kind stopped where it stood.
    QThread::msleep(500);
    const QImage after = m_session.screenshot(dialog);
    scene.keepScreenshot(QStringLiteral("run-ended-under-the-question"));
    for (Kind kind : kinds) {
        const BarEnds ends = barEnds(after, kind);
        const BarEnds empty = barEnds(before, kind);
        QVERIFY2(isNear(ends.left, ends.right, 30),
                 qPrintable(QStringLiteral("the bar of kind %1 is not full").arg(int(kind))));
        QVERIFY2(!isNear(ends.right, empty.right, 30),
                 qPrintable(QStringLiteral("the bar of kind %1 is empty").arg(int(kind))));
    }

    // The run has ended: Escape closes the dialog without asking again.
    m_session.focus(dialog);
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(m_session.waitUntilNoWindow(QStringLiteral("^Dialog zur Herstellung")));
    QVERIFY(scene.messageBoxes().isEmpty());
    m_session.focus(scene.window());
    m_session.key(QStringLiteral("Escape"));
    QVERIFY(scene.program().waitForCleanExit());
}

QTEST_MAIN(RunEndTest)
#include "tst_runend.moc"
