// The conversion dialog where its screen has less room than its template, such as 1280 x 800
// at scale 2 with a window manager's frame: what is pressed and watched during a run stays in
// sight outside the scrolling part, the settings scroll, and everything still works.

#include "ConversionDialogFixture.h"
#include "TestEntries.h"
#include "TestPictures.h"
#include "convert/ConversionDialog.h"
#include "convert/KindRow.h"
#include "convert/SmallScreenLayout.h"
#include "framework/BrowseEdit.h"
#include "framework/ProgressBar.h"
#include "framework/StatusBar.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

class TestSmallScreenLayout : public QObject, public ConversionDialogFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpDialog(); }
    void cleanup() { tearDownDialog(); }

    void keepsButtonsAndProgressInSight_data();
    void keepsButtonsAndProgressInSight();
};

void TestSmallScreenLayout::keepsButtonsAndProgressInSight_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<bool>("compact");
    // 640 x 400 units less openbox's frame and the dialog's two spare units.
    QTest::newRow("1280 x 800 at scale 2") << QSize(636, 373) << true;
    QTest::newRow("smaller still") << QSize(600, 330) << true;
    QTest::newRow("too low only") << QSize(1000, 400) << true;
    QTest::newRow("room enough") << QSize(1000, 800) << false;
}

void TestSmallScreenLayout::keepsButtonsAndProgressInSight()
{
    QFETCH(QSize, room);
    QFETCH(bool, compact);
    TestPictures::writeJpegs(m_dir.filePath(QStringLiteral("Bilder")), {"a.jpg", "b.jpg"});
    TestEntries::load(m_images,
                      {m_dir.filePath(QStringLiteral("Bilder/a.jpg")),
                       m_dir.filePath(QStringLiteral("Bilder/b.jpg"))});
    m_settingsFile.writeString(QStringLiteral("KONVERTDLG"), QStringLiteral("ERG_VERZ"),
                               m_dir.filePath(QStringLiteral("web")));
    ConversionDialog *dlg = openDialog(m_dir.filePath(QStringLiteral("Bilder")));
    QVERIFY(dlg);
    const QSize before = dlg->size();

    QCOMPARE(SmallScreenLayout::apply(*dlg, room), compact);
    auto *scroll = dlg->findChild<QScrollArea *>();
    QCOMPARE(scroll != nullptr, compact);
    if (!compact) {
        QCOMPARE(dlg->size(), before);
        return;
    }
    QCOMPARE(dlg->size(), room);

    // What the user presses and watches: whole in the window, above the status bar, outside
    // the scrolling part, and no two over each other.
    QList<QWidget *> inSight {dlg->startButton(), dlg->defaultsButton(), dlg->phpButton(),
                              dlg->cancelButton(), dlg->progressiveBox()};
    for (Kind kind : kindsInDialogOrder())
        inSight << dlg->row(kind)->progress() << dlg->row(kind)->counter();
    QList<QRect> places;
    for (QWidget *widget : inSight) {
        const QRect place(widget->mapTo(dlg, QPoint()), widget->size());
        const QString name = widget->metaObject()->className()
                + QStringLiteral(" at %1,%2").arg(place.x()).arg(place.y());
        QVERIFY2(widget->isVisibleTo(dlg), qPrintable(name));
        QVERIFY2(!scroll->isAncestorOf(widget), qPrintable(name));
        QVERIFY2(dlg->rect().contains(place), qPrintable(name));
        QVERIFY2(place.bottom() < dlg->statusBar()->y(), qPrintable(name));
        QVERIFY2(!place.intersects(scroll->geometry()), qPrintable(name));
        for (const QRect &other : std::as_const(places))
            QVERIFY2(!place.intersects(other), qPrintable(name));
        places << place;
    }
    // The settings scroll, every one of them.
    QList<QWidget *> settings {dlg->targetFolderEdit(), dlg->zipProgramEdit(), dlg->authorshipBox(),
                               dlg->sourceAsTargetButton()};
    for (Kind kind : kindsInDialogOrder())
        settings << dlg->row(kind)->checkBox() << dlg->row(kind)->nameEdit();
    for (QWidget *widget : settings)
        QVERIFY(scroll->isAncestorOf(widget) && widget->isVisibleTo(dlg));

    // And the buttons work where they now are: Start runs, the bars and counters show it,
    // Abbrechen closes.
    dlg->setFixedSize(dlg->size());
    QSignalSpy finished(dlg, &ConversionDialog::runFinished);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    const ProgressBar *big = dlg->row(Kind::Big)->progress();
    QCOMPARE(big->value(), big->maximum());
    QVERIFY(!dlg->row(Kind::Big)->counter()->text().isEmpty());
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(m_dlg.isNull());
}

QTEST_MAIN(TestSmallScreenLayout)
#include "tst_smallscreenlayout.moc"
