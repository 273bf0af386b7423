/*
 * Drives a real canvas in a shown dialog with synthetic mouse, wheel and key events and checks
 * what follows: picture order, mark, focus, scroll position, status text, menus and drawn pixels.
 * The setup builds a new dialog and canvas for each test row and joins them to the list and
 * history that the test object keeps. Most expected numbers rest on one geometry: cells of 100
 * pixels with gaps of 5 in a client area of 668 by 300, so six columns, with a third row partly in
 * view. Thumbnails arrive while the event loop runs, so tests that need them wait. Tests that undo
 * start the history over after loading, since loading bypasses it.
 */
#include "PreviewFixtures.h"
#include "TestEntries.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "canvas/Canvas.h"
#include "canvas/CanvasInput.h"
#include "canvas/CellPainter.h"
#include "framework/ModelessDialog.h"
#include "framework/StatusBar.h"
#include "imaging/OrderHistory.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>

// The canvas in a window with a status bar, showing a list the test holds, as the main window
// holds both.
class TestCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // no row sees the mark, focus or scroll position of the one before.
    void init();
    void cleanup();

    // Qt Test finds a table by its name: the slot with _data appended fills the rows for the slot
    // without it. Rename the two together.
    void reordersMarkedPictureOnSecondRelease_data();
    void reordersMarkedPictureOnSecondRelease();
    void releaseInGapOrBelowClearsMark_data();
    void releaseInGapOrBelowClearsMark();
    void ignoresClicksWhileSortingIsOff();
    void showsPathUnderPointer();
    void contextMenuNeedsMarkAndPicture();
    void contextMenuShowsPromptsAndActsAtRightClickPoint();
    void removesMarkedPicture();
    void oneRemovalTakesMarkedElsePictureUnderPointer_data();
    void oneRemovalTakesMarkedElsePictureUnderPointer();
    void orderMenuBringsRemovedPicturesBack();
    void markFollowsItsPictureAndGoesWithIt();
    void hitTestLeavesGapsOut();
    void scrollRange_data();
    void scrollRange();
    void scrollRangeFollowsTheList();
    void scrollsByLinePageAndWheel();
    void resizeReturnsToFirstRow();
    void drawsThumbnailsFramesAndCaptions();
    void dropsThumbnailOfRemovedEntry();
    void showsEmbeddedPreviewUntilThumbnailIsMade();
    void boundsThumbnailMemoryAndRemakesDroppedCells();
    void keysMoveTheFocusAndScrollItIntoView();
    void scrollingShowsThePathUnderThePointer();
    void zoomStepsResizeTheGrid_data();
    void zoomStepsResizeTheGrid();
    void thumbnailsFollowTheCellSize();
    void largestCellsKeepTheMemoryBound();
    void ctrlArrowsAndDeleteChangeTheOrderUndoably_data();
    void ctrlArrowsAndDeleteChangeTheOrderUndoably();
    void turnKeysTurnTheCellUndoably_data();
    void turnKeysTurnTheCellUndoably();
    void captionsKeepTheEndOfTheName_data();
    void captionsKeepTheEndOfTheName();
    void captionsReadOnDarkPictures();
    void dragMovesPictureBeforeTarget_data();
    void dragMovesPictureBeforeTarget();
    void dragShowsWhereThePictureWillGo();

private:
    // The helpers stay out of the slots section because Qt Test runs private slots without
    // parameters as tests.
    void fill(const QStringList &names);
    void setClientSize(int width, int height);
    QStringList order() const;
    // In viewport coordinates, asked of the canvas at each call, so the result follows the current
    // scroll position and cell size.
    QPoint centreOf(int index) const { return m_canvas->cellRect(index).center(); }
    QString paneText(int pane) const { return m_dialog->statusBar()->paneText(pane); }
    void fillNumbered(int count);
    void sendWheel(int angle, Qt::KeyboardModifiers modifiers);

    // Shared by all tests and removed with the test object. Tests that write the same names, such
    // as A.jpg, overwrite each other's files here.
    QTemporaryDir m_dir;
    // A QPointer turns null by itself when cleanup deletes the dialog.
    QPointer<ModelessDialog> m_dialog;
    // Created with the dialog as its parent and deleted with it, so it is valid only from init to
    // cleanup.
    Canvas *m_canvas = nullptr;
    PictureList m_pictures;
    // Must be declared after m_pictures: members are built in order of declaration, and this one
    // is built from the list.
    OrderHistory m_history {m_pictures}; // every change of the order goes through it
};

namespace {
const quint32 indicators[] = {0, 105};
}

// When this fails Qt Test runs none of the test functions, which fits here because they need a
// place to write their pictures.
void TestCanvas::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestCanvas::init()
{
    m_dialog = new ModelessDialog;
    // The count must match the length of the indicators array.
    m_dialog->setStatusIndicators(indicators, 2);
    m_dialog->resize(800, 600);
    m_dialog->createWindow();
    m_canvas = new Canvas(m_dialog);
    m_canvas->setPictures(&m_pictures);
    m_canvas->setOrderHistory(&m_history);
    // As the main window does: the canvas's status text goes to pane 0.
    connect(m_canvas, &Canvas::statusTextChanged, m_dialog->statusBar(),
            [bar = m_dialog->statusBar()](const QString &text) { bar->setPaneText(0, text); });
    // Sorting is on for every test; those about its absence switch it off themselves.
    m_canvas->setSortEnabled(true);
    m_dialog->show();
    // The tests grab pixels and send pointer events, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    // Six cells of 100 with gaps of 5 take 630 pixels, and the rest of the 668 leaves room for the
    // scroll bar. The height shows two whole rows (210 pixels) and most of a third.
    setClientSize(668, 300);
}

// The window goes first, so no canvas is left watching when the history is reset and the pictures
// are deleted. The list and the history outlive the window because the test object holds them,
// which is why they must be emptied by hand.
void TestCanvas::cleanup()
{
    delete m_dialog;
    m_history.startOver(QString());
    m_pictures.deleteAll();
}

// Sizes the canvas by its inner area, so that tests can reckon with plain numbers. A failed check
// in here ends only this helper; the calling test is marked as failed but runs on.
void TestCanvas::setClientSize(int width, int height)
{
    // The client area lies inside the one-pixel border; the scroll bar takes its right edge.
    m_canvas->setGeometry(0, 0, width + 2, height + 2);
    QCOMPARE(m_canvas->viewport()->height(), height);
    QCOMPARE(m_canvas->viewport()->width() + m_canvas->barWidth(), width);
}

// Replaces the whole list with newly written JPEGs of the given names, in that order. The list is
// changed directly and not through the history, so a test that wants to undo has to call startOver
// afterwards. A failed load returns from this helper only.
void TestCanvas::fill(const QStringList &names)
{
    m_pictures.deleteAll();
    QVERIFY(TestEntries::load(m_pictures, TestPictures::writeJpegs(m_dir.path(), names)));
    m_canvas->updateScrollRange();
}

// The base names of the files in list order; joined without a separator, single-letter names give
// strings such as ACBDE. Each entry is dereferenced, so the list must hold no null element when
// this is called.
QStringList TestCanvas::order() const
{
    QStringList names;
    for (int i = 0; i < m_pictures.size(); ++i)
        names << QFileInfo(m_pictures.at(i)->m_path).completeBaseName();
    return names;
}

// The order starts as ABCDE and the indices refer to that. Marking 1 (B) and clicking 3 (D) takes
// B out, leaving ACDE, and puts it back before D with Shift (ACBDE) or after it with Ctrl (ACDBE);
// without a modifier the two change places (ADCBE).
void TestCanvas::reordersMarkedPictureOnSecondRelease_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("target");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("B before D") << 1 << 3 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "ACBDE";
    QTest::newRow("B after D") << 1 << 3 << Qt::KeyboardModifiers(Qt::ControlModifier) << "ACDBE";
    QTest::newRow("B swapped with D") << 1 << 3 << Qt::KeyboardModifiers() << "ADCBE";
    // With both modifiers held the result is that of Shift alone.
    QTest::newRow("Shift wins over Ctrl")
            << 1 << 3 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << "ACBDE";
    QTest::newRow("D before B") << 3 << 1 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "ADBCE";
    QTest::newRow("D after B") << 3 << 1 << Qt::KeyboardModifiers(Qt::ControlModifier) << "ABDCE";
    QTest::newRow("D swapped with B") << 3 << 1 << Qt::KeyboardModifiers() << "ADCBE";
    // A second click on the marked picture leaves the order alone with any modifier, but the test
    // still expects the mark to be gone afterwards.
    QTest::newRow("on itself") << 2 << 2 << Qt::KeyboardModifiers() << "ABCDE";
    QTest::newRow("on itself with Shift")
            << 2 << 2 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "ABCDE";
    QTest::newRow("on itself with Ctrl")
            << 2 << 2 << Qt::KeyboardModifiers(Qt::ControlModifier) << "ABCDE";
    // The two end places guard against an index that is off by one once the picture has been taken
    // out and the others have moved up.
    QTest::newRow("first after last")
            << 0 << 4 << Qt::KeyboardModifiers(Qt::ControlModifier) << "BCDEA";
    QTest::newRow("last before first")
            << 4 << 0 << Qt::KeyboardModifiers(Qt::ShiftModifier) << "EABCD";
}

void TestCanvas::reordersMarkedPictureOnSecondRelease()
{
    QFETCH(int, marked);
    QFETCH(int, target);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    QWidget *viewport = m_canvas->viewport();

    // The first click finds nothing marked and so marks; the modifiers matter only for the second
    // one.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(marked));
    QCOMPARE(m_canvas->markedIndex(), marked);
    QTest::mouseClick(viewport, Qt::LeftButton, modifiers, centreOf(target));

    QCOMPARE(order().join(QString()), expected);
    QCOMPARE(m_canvas->markedIndex(), -1);
    QCOMPARE(m_pictures.size(), 5);
}

// The points are written out because Qt Test calls a data function before init, when there is no
// canvas to ask for its cells.
void TestCanvas::releaseInGapOrBelowClearsMark_data()
{
    QTest::addColumn<QPoint>("point");
    // Column 0 covers x 0 to 99 and column 1 starts at 105, so 102 lies between them.
    QTest::newRow("gap between columns") << QPoint(102, 50);
    QTest::newRow("gap between rows") << QPoint(50, 102);
    // The point falls into column 2 of row 1, the place of index 8, while the seven pictures end
    // at index 6.
    QTest::newRow("below the last picture") << QPoint(250, 150);
}

void TestCanvas::releaseInGapOrBelowClearsMark()
{
    QFETCH(QPoint, point);
    // Seven pictures fill the first row and begin a second one, so that the gap between the rows
    // has a picture on either side of it.
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg", "G.jpg"});
    QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    QCOMPARE(m_canvas->markedIndex(), 1);

    // Shift would move the marked B if the point counted as a picture; as it does not, the click
    // only drops the mark.
    QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::ShiftModifier, point);

    QCOMPARE(m_canvas->markedIndex(), -1);
    QCOMPARE(order().join(QString()), QStringLiteral("ABCDEFG"));
}

void TestCanvas::ignoresClicksWhileSortingIsOff()
{
    fill({"A.jpg", "B.jpg", "C.jpg"});
    m_canvas->setSortEnabled(false);
    QWidget *viewport = m_canvas->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QCOMPARE(m_canvas->markedIndex(), -1);
    // The mark is asked for by a call because clicks no longer set one. If the next click were
    // obeyed it would swap A with C and give CBA.
    m_canvas->setMarkedIndex(0);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    // A right click on a picture while another is marked is what opens the picture menu when
    // sorting is on.
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, centreOf(2));

    QCOMPARE(order().join(QString()), QStringLiteral("ABC"));
    QVERIFY(!m_canvas->contextMenu()->isVisible());

    // Dragging C onto A would give CAB if drags were still accepted.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QTest::mouseMove(viewport, centreOf(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QCOMPARE(order().join(QString()), QStringLiteral("ABC")); // no drag either
}

void TestCanvas::showsPathUnderPointer()
{
    fill({"A.jpg", "B.jpg"});
    m_canvas->setSortEnabled(false); // the path shows either way
    QTest::mouseMove(m_canvas->viewport(), centreOf(1));
    // The number is the index counted from 0, so the second picture is Nr. 1.
    QTRY_COMPARE(paneText(0), QStringLiteral("Nr. 1 · ") + m_pictures.at(1)->m_path);
    // The tooltip names the picture by the same number as the status bar and the cell.
    QHelpEvent help(QEvent::ToolTip, centreOf(1), m_canvas->viewport()->mapToGlobal(centreOf(1)));
    // The help event is sent directly, which spares the test the delay before a tooltip comes up
    // by itself.
    QApplication::sendEvent(m_canvas->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Nr. 1 · B.jpg"));
    // Moving into the gap between the cells has to clear the text again, not leave the last path
    // standing.
    QTest::mouseMove(m_canvas->viewport(), QPoint(102, 50));
    QTRY_COMPARE(paneText(0), QString());
}

void TestCanvas::contextMenuNeedsMarkAndPicture()
{
    fill({"A.jpg", "B.jpg"});
    QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, Qt::NoModifier, centreOf(1));
    QVERIFY(!m_canvas->contextMenu()->isVisible()); // nothing marked

    m_canvas->setMarkedIndex(0);
    // With two pictures in the list, x 400 lies in the empty fourth column.
    QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(400, 50));
    QVERIFY(!m_canvas->contextMenu()->isVisible()); // no picture there
    // A right click that misses keeps the mark, unlike a left click in a gap, which drops it (see
    // releaseInGapOrBelowClearsMark).
    QCOMPARE(m_canvas->markedIndex(), 0);
}

void TestCanvas::contextMenuShowsPromptsAndActsAtRightClickPoint()
{
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    m_canvas->setMarkedIndex(1);
    // The right click fixes D as the target of the menu's entries, while B is the marked picture
    // they act on.
    QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, Qt::NoModifier, centreOf(3));
    QMenu *menu = m_canvas->contextMenu();
    // The menu comes up through the event loop, so its visibility is polled.
    QTRY_VERIFY(menu->isVisible());

    // Then a separator and the steps with a key (see ctrlArrowsAndDeleteChangeTheOrderUndoably
    // and turnKeysTurnTheCellUndoably).
    // The removal is one of them (see oneRemovalTakesMarkedElsePictureUnderPointer).
    const QList<QAction *> actions = menu->actions().mid(0, 3);
    // Three reordering entries, one separator and eleven steps with a key. A new entry in the menu
    // has to be counted here too.
    QCOMPARE(menu->actions().size(), 3 + 1 + 11);
    const QStringList texts
            = {"Vertauschen", "Davor verschieben\tShift", "Danach verschieben\tStrg"};
    const QStringList prompts
            = {"Das markierte Bild mit dem Bild unter dem Mauszeiger vertauschen",
               "Das markierte Bild vor dem Bild unter dem Mauszeiger verschieben",
               "Das markierte Bild nach dem Bild unter dem Mauszeiger verschieben"};
    for (int i = 0; i < actions.size(); ++i) {
        // An empty string in texts would stand for a separator. None of the three is empty, so
        // each entry must be a real one.
        QCOMPARE(actions.at(i)->isSeparator(), texts.at(i).isEmpty());
        if (actions.at(i)->isSeparator())
            continue;
        QCOMPARE(actions.at(i)->text(), texts.at(i));
        QVERIFY(actions.at(i)->isEnabled());
        // Making an entry active is what hovering does, and that puts its prompt into the status
        // bar.
        menu->setActiveAction(actions.at(i));
        QCOMPARE(paneText(0), prompts.at(i));
    }

    // The pointer moves elsewhere before the entry is chosen: the target stays D.
    QTest::mouseMove(m_canvas->viewport(), centreOf(0));
    // Entry 1 moves the marked picture before the target: B before D gives ACBDE. Had the target
    // followed the pointer to A, the result would be BACDE.
    actions.at(1)->trigger();
    menu->hide();
    // Closing the menu has to take the last prompt out of the status bar.
    QCOMPARE(paneText(0), QString());
    QCOMPARE(order().join(QString()), QStringLiteral("ACBDE"));
    QCOMPARE(m_canvas->markedIndex(), -1);
}

// Calls removeMarked directly, without a menu, to show that it acts on the mark alone: without one
// it does nothing and the list sends no signal.
void TestCanvas::removesMarkedPicture()
{
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    QSignalSpy removed(&m_pictures, &PictureList::removed);
    m_canvas->removeMarked(); // nothing marked: nothing happens
    QCOMPARE(m_pictures.size(), 5);
    QCOMPARE(removed.count(), 0);

    m_canvas->setMarkedIndex(1);
    // The menu point is set on E to tell the two apart: if it decided, E would go and ABCD would
    // be left.
    m_canvas->m_input->setMenuPoint(centreOf(4)); // plays no part
    m_canvas->removeMarked();

    QCOMPARE(order().join(QString()), QStringLiteral("ACDE"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_canvas->markedIndex(), -1);
    QCOMPARE(m_canvas->hitTest(centreOf(1)), 1); // C moved into B's cell
}

void TestCanvas::oneRemovalTakesMarkedElsePictureUnderPointer_data()
{
    // The menu opened by a right click on clicked, with marked marked (-1: none): the picture
    // menu over a picture with a mark, else the order menu.
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    // B is marked and D is clicked: B goes, and the label says that it is the marked picture.
    QTest::newRow("the marked one, not the one clicked")
            << 1 << 3 << "Markiertes Bild entfernen\tEntf"
            << "ACDE";
    // With no mark the label changes to the plain form and the clicked D goes.
    QTest::newRow("without a mark the one clicked") << -1 << 3 << "Bild entfernen\tEntf"
                                                    << "ABCE";
    // The right click lands on no picture, so only the mark can say what to remove: E.
    QTest::newRow("the marked one from the order menu")
            << 4 << -1 << "Markiertes Bild entfernen\tEntf"
            << "ABCD";
}

void TestCanvas::oneRemovalTakesMarkedElsePictureUnderPointer()
{
    QFETCH(int, marked);
    QFETCH(int, clicked);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    // Comes after fill, so that the order just loaded is the one that undo leads back to.
    m_history.startOver(m_dir.path());
    m_canvas->setMarkedIndex(marked);
    // The free point is reckoned from the first row, which holds all five pictures: its bottom is
    // at y 99, so the click falls at y 119, where the next row would start if there were more
    // pictures.
    const QPoint point = clicked >= 0 ? centreOf(clicked)
                                      : QPoint(10, m_canvas->cellRect(4).bottom() + 20); // free
    QTest::mouseClick(m_canvas->viewport(), Qt::RightButton, Qt::NoModifier, point);
    // The picture menu needs both a mark and a picture under the pointer; in the other rows the
    // order menu opens.
    QMenu *menu = marked >= 0 && clicked >= 0 ? m_canvas->contextMenu() : m_canvas->orderMenu();
    QTRY_VERIFY(menu->isVisible());
    QList<QAction *> removals;
    // Gathers all matching entries and not just the first, so that a menu offering the removal
    // twice fails the test.
    for (QAction *action : menu->actions()) {
        if (action->text().contains(QStringLiteral("entfernen")))
            removals.append(action);
    }
    QCOMPARE(removals.size(), 1);
    QCOMPARE(removals.first()->text(), label);
    QCOMPARE(removals.first()->shortcut(), QKeySequence(Qt::Key_Delete));
    QVERIFY(removals.first()->isEnabled());
    removals.first()->trigger();
    menu->hide();
    QCOMPARE(order().join(QString()), expected);
    // The removal went through the history, so a single undo puts the picture back in its old
    // place.
    QVERIFY(m_history.undo());
    QCOMPARE(order().join(QString()), QStringLiteral("ABCDE"));
}

// The order menu counts the removed pictures, also those the order the reading started from
// left out, and puts them back in one step.
void TestCanvas::orderMenuBringsRemovedPicturesBack()
{
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    m_history.startOver(m_dir.path());
    // The numbers are places in the order loaded, so this gives E, A, C, D and leaves out index 1,
    // B.
    m_history.startFrom({4, 0, 2, 3}); // B left out, as a saved order does
    QVERIFY(m_history.remove(3)); // D
    QCOMPARE(order().join(QString()), QStringLiteral("EAC"));
    QMenu *menu = m_canvas->orderMenu();
    // Looks the entry up again on each call. The menu brings its text and enabled state up to date
    // on aboutToShow, so sending that signal refreshes both without opening the menu. Returns null
    // when there is no such entry.
    const auto bringBack = [menu]() -> QAction * {
        Q_EMIT menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("Entfernte Bilder")))
                return action;
        }
        return nullptr;
    };
    QAction *action = bringBack();
    QVERIFY(action);
    // B was left out by the starting order and D was removed afterwards; both count.
    QCOMPARE(action->text(), QStringLiteral("Entfernte Bilder wieder aufnehmen (2)"));
    QVERIFY(action->isEnabled());
    action->trigger();
    // The returning pictures go to the front in the order they were loaded, B before D, and the
    // EAC on screen keeps its order behind them.
    QCOMPARE(order().join(QString()), QStringLiteral("BDEAC"));
    QCOMPARE(m_canvas->hitTest(centreOf(4)), 4); // the grid has a cell for each
    QCOMPARE(bringBack()->text(), QStringLiteral("Entfernte Bilder wieder aufnehmen (0)"));
    // With nothing left to bring back the entry stays in the menu but is disabled.
    QVERIFY(!bringBack()->isEnabled());
    // Both pictures came back in one step, so one undo takes both away again.
    QVERIFY(m_history.undo());
    QCOMPARE(order().join(QString()), QStringLiteral("EAC"));
    QVERIFY(bringBack()->isEnabled());
}

// The mark is the canvas's, kept by the picture: it follows every move, goes when the
// picture goes (and does not come back with it), and goes when sorting is switched off.
void TestCanvas::markFollowsItsPictureAndGoesWithIt()
{
    fill({"A.jpg", "B.jpg", "C.jpg"});
    m_history.startOver(m_dir.path());
    m_canvas->setMarkedIndex(1);
    QCOMPARE(m_canvas->markedIndex(), 1);
    // Swapping places 0 and 1 turns ABC into BAC. The mark set at 1 must now be reported at 0,
    // since it belongs to B and not to the place.
    QVERIFY(m_history.swap(0, 1));
    QCOMPARE(m_canvas->markedIndex(), 0); // B went first
    QVERIFY(m_history.remove(0));
    QCOMPARE(m_canvas->markedIndex(), -1);
    QVERIFY(m_history.undo());
    QCOMPARE(order().join(QString()), QStringLiteral("BAC"));
    QCOMPARE(m_canvas->markedIndex(), -1); // back, but unmarked

    // C is marked first, so that the call with an index outside the list has a mark to clear.
    m_canvas->setMarkedIndex(2);
    m_canvas->setMarkedIndex(17); // outside the list: nothing marked
    QCOMPARE(m_canvas->markedIndex(), -1);
    // From here on order() must not be called, as it would dereference this element.
    m_pictures.append(nullptr);
    m_canvas->setMarkedIndex(3); // the null element cannot be marked
    QCOMPARE(m_canvas->markedIndex(), -1);
    // The attempt on the null element left nothing marked, so a mark is set again for sorting to
    // clear.
    m_canvas->setMarkedIndex(2);
    m_canvas->setSortEnabled(false);
    QCOMPARE(m_canvas->markedIndex(), -1);
}

// Cells cover 100 pixels from their top left corner and the gap takes the next 5, so the column
// starts are 0, 105, 210 and so on. Points on both sides of each edge pin this down: 99 is in, 100
// and 104 are out, 105 is the next cell.
void TestCanvas::hitTestLeavesGapsOut()
{
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg", "G.jpg"});
    QCOMPARE(m_canvas->hitTest(QPoint(0, 0)), 0);
    QCOMPARE(m_canvas->hitTest(QPoint(99, 99)), 0);
    QCOMPARE(m_canvas->hitTest(QPoint(100, 50)), -1); // right edge lies outside
    QCOMPARE(m_canvas->hitTest(QPoint(104, 50)), -1);
    QCOMPARE(m_canvas->hitTest(QPoint(105, 50)), 1);
    QCOMPARE(m_canvas->hitTest(QPoint(50, 100)), -1);
    QCOMPARE(m_canvas->hitTest(QPoint(50, 105)), 6); // second row, first column
    // Column 1 of row 1 would be index 7, one past the last of the seven pictures.
    QCOMPARE(m_canvas->hitTest(QPoint(160, 150)), -1); // below the last picture
    QCOMPARE(m_canvas->cellRect(6), QRect(0, 105, 100, 100));
}

// Thirteen pictures in six columns make 3 rows of 105, that is 315 pixels against a view of 300.
// The excess is 15 and the expected maximum is one more than the excess. Twelve pictures need 210
// pixels and leave nothing to scroll.
void TestCanvas::scrollRange_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("maximum");
    // A page is the number of whole rows in view: 300 / 105 gives 2, so 210 pixels, whatever the
    // list holds.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("13 pictures: 3 rows, excess 15") << 13 << 16 << 210 << true;
    QTest::newRow("12 pictures fit") << 12 << 0 << 210 << false;
    QTest::newRow("no pictures") << 0 << 0 << 210 << false;
}

void TestCanvas::scrollRange()
{
    QFETCH(int, pictures);
    QFETCH(int, maximum);
    QFETCH(int, page);
    QFETCH(bool, enabled);
    QStringList names;
    for (int i = 0; i < pictures; ++i)
        names << QStringLiteral("P%1.jpg").arg(i);
    fill(names);

    QCOMPARE(m_canvas->columnCount(), 6);
    const QScrollBar *bar = m_canvas->verticalScrollBar();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->pageStep(), page);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->isEnabled(), enabled);
    // The thirteenth picture starts the third row at y 210 and ends at 310, past the lower edge of
    // the view, which is why scrolling is needed at all.
    if (pictures == 13)
        QCOMPARE(m_canvas->cellRect(12), QRect(0, 210, 100, 100));
}

// The list's signals alone keep the scroll bar right: no caller recomputes it after a step.
void TestCanvas::scrollRangeFollowsTheList()
{
    fillNumbered(13); // 3 rows, excess 15
    m_history.startOver(m_dir.path());
    QScrollBar *bar = m_canvas->verticalScrollBar();
    // Scrolling to the end first means the bar is away from 0 when the range shrinks below it.
    bar->setValue(bar->maximum());
    // Index 12 is alone in the third row, so removing it leaves two rows that fit.
    QVERIFY(m_history.remove(12));
    QCOMPARE(bar->maximum(), 0); // 12 fit
    QVERIFY(!bar->isEnabled());
    QVERIFY(m_history.undo());
    QCOMPARE(bar->maximum(), 16);
    QVERIFY(bar->isEnabled());
    // Emptying the list directly, without the history, has to reach the scroll bar as well.
    m_pictures.deleteAll();
    QCOMPARE(bar->maximum(), 0);
}

void TestCanvas::scrollsByLinePageAndWheel()
{
    QStringList names;
    for (int i = 0; i < 30; ++i) // 5 rows, content 525, excess 225
        names << QStringLiteral("P%1.jpg").arg(i);
    fill(names);
    QScrollBar *bar = m_canvas->verticalScrollBar();
    // Five rows of 105 make 525 pixels; less the 300 in view that leaves 225, and the maximum is
    // one more.
    QCOMPARE(bar->maximum(), 226);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A line is one row of 105 pixels, so the second row now starts at the top edge of the view.
    QCOMPARE(bar->value(), 105);
    QCOMPARE(m_canvas->cellRect(6), QRect(0, 0, 100, 100));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page would lead to 105 + 210 = 315 and is cut at the maximum.
    QCOMPARE(bar->value(), 226);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // One row back from the end: 226 - 105.
    QCOMPARE(bar->value(), 121);

    bar->setValue(0);
    QWheelEvent towardsUser(QPointF(50, 50), m_canvas->viewport()->mapToGlobal(QPointF(50, 50)),
                            QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_canvas->viewport(), &towardsUser);
    // The wheel goes by its angle and not by rows: 120 units scroll 120 pixels.
    QCOMPARE(bar->value(), 120);
    QApplication::sendEvent(m_canvas->viewport(), &towardsUser);
    // A second notch would reach 240 and stops at the maximum.
    QCOMPARE(bar->value(), 226);
    // a notch over the bar itself scrolls the same way
    QWheelEvent awayFromUser(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(),
                             QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                             false);
    QApplication::sendEvent(bar, &awayFromUser);
    // 226 - 120, the same distance as over the pictures.
    QCOMPARE(bar->value(), 106);
}

void TestCanvas::resizeReturnsToFirstRow()
{
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("P%1.jpg").arg(i);
    fill(names);
    m_canvas->verticalScrollBar()->setValue(200);
    // With 320 pixels in view the excess is still 205, so the old position 200 would remain within
    // the range. The 0 below therefore comes from the resize and not from a shrinking range.
    setClientSize(668, 320);
    QCOMPARE(m_canvas->verticalScrollBar()->value(), 0);
}

void TestCanvas::drawsThumbnailsFramesAndCaptions()
{
    m_canvas->setDrawFileNames(true);
    QSignalSpy complete(m_canvas, &Canvas::visibleThumbnailsComplete);
    fill({"A.jpg", "B.jpg"});
    m_canvas->setMarkedIndex(1);
    m_canvas->viewport()->update();
    // The thumbnails are finished while the event loop runs, so this polls, with twice the usual
    // five seconds for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
    QVERIFY(!m_canvas->thumbnail(0).isNull());

    const QImage shot = m_canvas->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(0, 0, 0)); // black frame of A
    QCOMPARE(shot.pixelColor(105, 0), QColor(255, 0, 0)); // red frame of the marked B
    QCOMPARE(shot.pixelColor(102, 50), QColor(220, 220, 220)); // the gap shows the ground
    const QColor picture = shot.pixelColor(50, 30); // the picture itself, JPEG-near
    const QColor cyan(Qt::darkCyan);
    // JPEG does not keep colours exactly, so the sum of the three channel differences may reach
    // 29.
    QVERIFY2(qAbs(picture.red() - cyan.red()) + qAbs(picture.green() - cyan.green())
                             + qAbs(picture.blue() - cyan.blue())
                     < 30,
             qPrintable(picture.name()));
    // Counts near-black pixels of the caption of A. The area stops at y 96 because the black frame
    // takes the lowest three rows, 97 to 99, and would be counted as text.
    int darkInCaption = 0;
    for (int x = 10; x < 90; ++x) {
        for (int y = 78; y < 97; ++y)
            darkInCaption += shot.pixelColor(x, y).lightness() < 40 ? 1 : 0;
    }
    QVERIFY2(darkInCaption > 20, "no caption text drawn in the lowest 24 pixels");
}

void TestCanvas::dropsThumbnailOfRemovedEntry()
{
    // Reading again while thumbnails are being made: the new entries get their own
    // thumbnails and nothing lands in a deleted entry (the sanitizer would see it).
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("P%1.jpg").arg(i);
    fill(names);
    // Painting at once and letting the event loop run a single time is meant to leave work under
    // way when the list is replaced in the next step.
    m_canvas->viewport()->repaint();
    QCoreApplication::processEvents();
    // Deletes the entries and loads new ones from the same paths, so a late result could be told
    // from a wanted one by its entry but not by its file.
    fill(names);
    // Removing an entry now, before the new thumbnails are awaited, covers the same case for a
    // single picture.
    m_canvas->setMarkedIndex(0);
    m_canvas->removeMarked();
    m_canvas->viewport()->update();
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
    for (int i = 0; i < m_pictures.size(); ++i)
        QVERIFY(!m_canvas->thumbnail(i).isNull());
}

namespace {

// A red photo (stored turned for the orientation, as a camera does) whose EXIF thumbnail is
// blue with a green bottom half once turned upright.
void writePhotoWithBluePreview(const QString &path, QSize upright, QSize preview, int orientation)
{
    // EXIF orientations 5 to 8 include a quarter turn, so the stored picture has width and height
    // exchanged. The photo is a single colour and needs no turning beyond its size.
    const QSize stored = orientation >= 5 ? upright.transposed() : upright;
    QImage photo(stored, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A failed check in this free function returns from it and leaves the file unwritten; the
    // caller notices when it loads the file.
    QVERIFY(photo.save(&buffer, "JPEG", 90));
    QImage thumbnail(preview, QImage::Format_RGB32);
    thumbnail.fill(Qt::blue);
    // The painter is a temporary and ends with this statement, so the image is free again before
    // it is read. The rectangle reaches past the lower edge and is clipped.
    QPainter(&thumbnail)
            .fillRect(0, preview.height() / 2, preview.width(), preview.height(), Qt::green);
    // The preview is drawn upright and then turned into its stored form. Showing it without regard
    // to the orientation would put the green half in the wrong place.
    const QByteArray bytes = PreviewFixtures::withExifPreview(
            jpeg, TestPictures::storedFor(thumbnail, orientation), orientation);
    QVERIFY(!bytes.isEmpty());
    TestFiles::write(path, bytes);
}

} // namespace

// A photo's own preview fills its cell first, upright, and gives way to the thumbnail; a
// preview of other proportions than the photo's is never shown.
void TestCanvas::showsEmbeddedPreviewUntilThumbnailIsMade()
{
    m_pictures.deleteAll();
    // One photo and what is expected of it: previewShown says whether its preview may appear,
    // damaged that only half of the file is kept.
    struct Photo
    {
        const char *name;
        QSize upright;
        QSize preview;
        int orientation;
        bool previewShown;
        bool damaged = false;
    };
    // The proportions decide: 160 x 120 fits 1600 x 1200, both being 4:3, while 1800 x 1200 is 3:2
    // and its preview would differ from the photo. The turned one is compared upright.
    const Photo photos[] = {
            {"plain.jpg", QSize(1600, 1200), QSize(160, 120), 1, true},
            {"turned.jpg", QSize(1200, 1600), QSize(120, 160), 6, true},
            {"letterboxed.jpg", QSize(1800, 1200), QSize(160, 120), 1, false},
            // Its preview is intact but the photo cannot be decoded: the cell ends empty.
            {"damaged.jpg", QSize(1600, 1200), QSize(160, 120), 1, true, true},
    };
    for (const Photo &photo : photos) {
        const QString file = m_dir.filePath(QString::fromLatin1(photo.name));
        writePhotoWithBluePreview(file, photo.upright, photo.preview, photo.orientation);
        if (photo.damaged) {
            // EXIF data stands ahead of the image data in a JPEG, so cutting off the second half
            // hits the photo and not the preview.
            const QByteArray whole = TestFiles::read(file);
            TestFiles::write(file, whole.left(whole.size() / 2));
        }
        auto *entry = new PictureEntry;
        // Loading succeeds for the cut file as well; its damage shows only when the thumbnail is
        // made.
        QVERIFY(entry->loadFromFile(file));
        m_pictures.append(entry);
    }
    m_canvas->updateScrollRange();

    // What each cell showed on the screen, every time its picture changed.
    QList<QList<QPair<QColor, QColor>>> shown(std::size(photos));
    QList<QList<bool>> preview(std::size(photos));
    // Runs at each change of a cell's picture and grabs the screen right then, as a preview may be
    // replaced before the test could look for it.
    connect(&m_canvas->m_thumbnails, &ThumbnailMaker::thumbnailReady, this, [&](quint64 id) {
        // The signal names the entry by its id, so the index is searched for. The search has no
        // end check: the id must belong to an entry in the list.
        int index = 0;
        while (m_pictures.at(index)->id() != id)
            ++index;
        const QImage shot = m_canvas->viewport()->grab().toImage();
        const QRect cell = m_canvas->cellRect(index);
        // A square of 61 pixels around the cell's centre, sampled 4 pixels inside its top and
        // bottom, so 26 pixels from the centre. The flattest photo here, 3:2, is 64 pixels high in
        // its cell and reaches 32 either way, so both samples hit the picture.
        const QRect fit = QRect(cell.center(), QSize(1, 1)).adjusted(-30, -30, 30, 30);
        const QRect picture = fit.intersected(cell);
        shown[index].append({shot.pixelColor(picture.center().x(), picture.top() + 4),
                             shot.pixelColor(picture.center().x(), picture.bottom() - 4)});
        preview[index].append(m_canvas->showsPreview(index));
    });
    m_canvas->viewport()->update();
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);

    for (int i = 0; i < int(std::size(photos)); ++i) {
        const Photo &photo = photos[i];
        QVERIFY2(!shown[i].isEmpty(), photo.name);
        // Two changes where a preview is shown, first the preview and then the thumbnail, and one
        // change otherwise. The damaged photo has two as well: its second takes the preview away
        // again.
        QCOMPARE(preview[i].size(), photo.previewShown ? 2 : 1);
        if (photo.previewShown) {
            QVERIFY(preview[i].first());
            QVERIFY2(TestPictures::isNear(shown[i].first().first, Qt::blue, 40),
                     photo.name); // upright: blue top
            QVERIFY2(TestPictures::isNear(shown[i].first().second, Qt::green, 40), photo.name);
        }
        QVERIFY(!preview[i].last());
        // The photos are red all over; the damaged one has no thumbnail, so the ground shows
        // through.
        const QColor last = photo.damaged ? QColor(220, 220, 220) : QColor(Qt::red);
        QVERIFY2(TestPictures::isNear(shown[i].last().first, last, 40), photo.name);
        QVERIFY2(TestPictures::isNear(shown[i].last().second, last, 40), photo.name);
    }
}

// A long list: thumbnails are made a few screens ahead, not for the whole list; over the
// budget those shown longest ago are dropped, and made again when they come back into view.
void TestCanvas::boundsThumbnailMemoryAndRemakesDroppedCells()
{
    fillNumbered(150); // 6 columns, 3 rows in view
    const PictureList &images = m_pictures;
    // A cell of 100 has a thumbnail box of 96 pixels, in which the 4:3 test pictures come out as
    // 96 x 72, at 4 bytes a pixel.
    const qint64 cellBytes = 96 * 72 * 4;
    // Room for 70 thumbnails: more than the 54 made ahead, so the budget does not limit the first
    // stage, but fewer than the 150 in the list, so paging through must drop some.
    const qint64 budget = 70 * cellBytes;
    m_canvas->setThumbnailMemoryBudget(budget);
    // Counts the thumbnails held and adds up their bytes from the images themselves, independently
    // of the canvas's own figure, which is compared with it further down.
    const auto withPicture = [&] {
        int count = 0;
        qint64 bytes = 0;
        for (int i = 0; i < images.size(); ++i) {
            count += m_canvas->thumbnail(i).isNull() ? 0 : 1;
            bytes += m_canvas->thumbnail(i).sizeInBytes();
        }
        return qMakePair(count, bytes);
    };
    m_canvas->viewport()->update();
    // The screen in view and the two below it.
    QTRY_COMPARE_WITH_TIMEOUT(withPicture().first, 54, 10000);
    // Reaching 54 once could be a moment in passing. After another 200 ms the number must be the
    // same, which shows that the work has stopped there.
    QTest::qWait(200);
    QCOMPARE(withPicture().first, 54);
    // The last of the 54 cells, so they are the first three screens of 18 and not others.
    QVERIFY(m_canvas->thumbnail(53).width() > 0);

    QScrollBar *bar = m_canvas->verticalScrollBar();
    // A page moves two rows, so successive views overlap and each cell comes into view at some
    // time.
    while (bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
    }
    // Both limits matter: the budget holds, and dropping does not go below three screens of
    // thumbnails.
    QTRY_VERIFY_WITH_TIMEOUT(withPicture().second <= budget && withPicture().first >= 54, 10000);
    QCOMPARE(m_canvas->thumbnailMemory(), withPicture().second);
    QVERIFY(m_canvas->thumbnail(0).isNull()); // shown longest ago

    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
    // Three rows of six are in view at the top, and their dropped thumbnails must have been made
    // again.
    for (int i = 0; i < 18; ++i)
        QVERIFY(!m_canvas->thumbnail(i).isNull());
    QVERIFY(withPicture().second <= budget);
}

// Names the pictures P0.jpg, P1.jpg and so on, so that the number in a name is the picture's
// index.
void TestCanvas::fillNumbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("P%1.jpg").arg(i);
    fill(names);
}

void TestCanvas::keysMoveTheFocusAndScrollItIntoView()
{
    fillNumbered(30); // 6 columns, 5 rows, largest position 226, page 210
    // The focus works without sorting, and the click further down then only moves the focus and
    // sets no mark.
    m_canvas->setSortEnabled(false);
    // A click in a gap gives the canvas the keyboard but puts the focus on no picture.
    QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(102, 50));
    QCOMPARE(m_dialog->focusWidget(), m_canvas);
    QCOMPARE(m_canvas->focusIndex(), -1);

    struct Step
    {
        Qt::Key key;
        int focus;
        int position;
    };
    // From 6, Down leads to 12 in the third row, which ends at 310, so the view moves by just the
    // 10 pixels missing. PageDown goes two rows, 12 places, on and 210 pixels down, from 10 to
    // 220. PageUp goes from 29 to 17 and from 226 to 16. At the ends the focus stays where it is.
    const Step steps[] = {
            {Qt::Key_Right, 0, 0}, // the first key shows the focus where it is
            {Qt::Key_Right, 1, 0},       {Qt::Key_Left, 0, 0},     {Qt::Key_Left, 0, 0},
            {Qt::Key_Down, 6, 0},        {Qt::Key_Down, 12, 10},   {Qt::Key_Up, 6, 10},
            {Qt::Key_PageDown, 18, 220}, {Qt::Key_End, 29, 226},   {Qt::Key_Down, 29, 226},
            {Qt::Key_Right, 29, 226},    {Qt::Key_PageUp, 17, 16}, {Qt::Key_Home, 0, 0},
            {Qt::Key_Up, 0, 0},
    };
    for (const Step &step : steps) {
        QTest::keyClick(m_canvas, step.key);
        QCOMPARE(m_canvas->focusIndex(), step.focus);
        QCOMPARE(m_canvas->verticalScrollBar()->value(), step.position);
    }

    // A click puts the focus on the picture; its blue frame lies inside the black one.
    QTest::mouseClick(m_canvas->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(8));
    QCOMPARE(m_canvas->focusIndex(), 8);
    // The black frame is 3 pixels wide at this size, so offset 0 is black and offset 3 is the
    // first pixel of the blue frame inside it.
    const QRect cell = m_canvas->cellRect(8);
    const QImage shot = m_canvas->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(cell.left(), cell.center().y()), QColor(0, 0, 0));
    QCOMPARE(shot.pixelColor(cell.left() + 3, cell.center().y()), QColor(0, 90, 255));
    // The neighbouring cell must not show blue, so the frame belongs to the focused picture alone.
    const QRect other = m_canvas->cellRect(9);
    QVERIFY(shot.pixelColor(other.left() + 3, other.center().y()) != QColor(0, 90, 255));
}

void TestCanvas::scrollingShowsThePathUnderThePointer()
{
    fillNumbered(30);
    const QPoint pointer(50, 50);
    QTest::mouseMove(m_canvas->viewport(), pointer);
    QTRY_COMPARE(paneText(0), QStringLiteral("Nr. 0 · ") + m_pictures.at(0)->m_path);

    // A notch towards the user scrolls 120 pixels: row 1 lies under the pointer now.
    QWheelEvent notch(QPointF(pointer), m_canvas->viewport()->mapToGlobal(QPointF(pointer)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(m_canvas->viewport(), &notch);
    // The pointer does not move here: the text has to follow the scrolling itself. Point 50 plus
    // 120 scrolled is 170 in the content, inside row 1 (105 to 204). The text is compared at once,
    // without waiting.
    QCOMPARE(paneText(0), QStringLiteral("Nr. 6 · ") + m_pictures.at(6)->m_path);

    QTest::keyClick(m_canvas, Qt::Key_End); // 226: row 2
    // 50 + 226 = 276 lies in row 2, which covers 210 to 309.
    QCOMPARE(paneText(0), QStringLiteral("Nr. 12 · ") + m_pictures.at(12)->m_path);
}

// Sends one wheel event over the first cell, handled before the call returns. The angle is in Qt's
// eighths of a degree, of which a usual notch has 120; positive is away from the user.
void TestCanvas::sendWheel(int angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(50, 50);
    QWheelEvent event(at, m_canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_canvas->viewport(), &event);
}

void TestCanvas::zoomStepsResizeTheGrid_data()
{
    // + and - a notch of the wheel with Ctrl away from and towards the user, h half a notch
    // away; P, M and 0 Ctrl with Plus, Minus and 0.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("changes");
    QTest::newRow("a notch up") << "+" << 140 << 1;
    QTest::newRow("three notches up") << "+++" << 280 << 3;
    // Six notches but four changes: the size stops at 400, and the notches after that must not
    // signal a change.
    QTest::newRow("no larger than the largest") << "++++++" << 400 << 4;
    QTest::newRow("no smaller than today's") << "-" << 100 << 0;
    QTest::newRow("up and down") << "++-" << 140 << 3;
    // Two events of 60 add up to the 120 of a full notch, as finely stepped wheels and touchpads
    // send them.
    QTest::newRow("half notches add up") << "hh" << 140 << 1;
    QTest::newRow("half a notch is no step") << "h" << 100 << 0;
    QTest::newRow("Ctrl+Plus and Ctrl+Minus") << "PPM" << 140 << 3;
    QTest::newRow("Ctrl+Minus at the smallest") << "M" << 100 << 0;
    // Three steps up and a single one back to 100, so four changes.
    QTest::newRow("Ctrl+0 returns to today's") << "+++0" << 100 << 4;
}

void TestCanvas::zoomStepsResizeTheGrid()
{
    QFETCH(QString, steps);
    QFETCH(int, size);
    QFETCH(int, changes);
    fillNumbered(30);
    // Key events need the canvas to have the focus in an active window.
    m_canvas->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    // Created after the pictures are loaded, so that it counts the zoom steps alone.
    QSignalSpy changed(m_canvas, &Canvas::cellSizeChanged);
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case '+':
            sendWheel(120, Qt::ControlModifier);
            break;
        case '-':
            sendWheel(-120, Qt::ControlModifier);
            break;
        case 'h':
            sendWheel(60, Qt::ControlModifier);
            break;
        case 'P':
            QTest::keyClick(m_canvas, Qt::Key_Plus, Qt::ControlModifier);
            break;
        case 'M':
            QTest::keyClick(m_canvas, Qt::Key_Minus, Qt::ControlModifier);
            break;
        case '0':
            QTest::keyClick(m_canvas, Qt::Key_0, Qt::ControlModifier);
            break;
        }
    }
    QCOMPARE(m_canvas->cellSize(), size);
    QCOMPARE(changed.size(), changes);
    QCOMPARE(m_canvas->verticalScrollBar()->value(), 0); // a zoom is no scroll
    // The gap grows with the cell: 5 pixels at 100.
    const int pitch = size + qRound(size * 0.05);
    QCOMPARE(m_canvas->cellRect(0), QRect(0, 0, size, size));
    // At 400 the pitch is 420 and the area is narrower than two of them, so there is one column
    // and the second picture stands below the first.
    QCOMPARE(m_canvas->columnCount(), m_canvas->viewport()->width() / pitch);
    const int columns = m_canvas->columnCount();
    QCOMPARE(m_canvas->cellRect(1).topLeft(), columns > 1 ? QPoint(pitch, 0) : QPoint(0, pitch));
    // Rounded up, so that a row begun counts as a whole one. With one column at size 400 that is
    // 30 rows, and the maximum is 30 * 420 - 300 + 1 = 12301.
    const int rows = (30 + columns - 1) / columns;
    QCOMPARE(m_canvas->verticalScrollBar()->maximum(), rows * pitch - 300 + 1);
}

// At every size the thumbnail has the pixels its cell shows on the screen: made again when
// the cell grows, scaled down when it shrinks.
void TestCanvas::thumbnailsFollowTheCellSize()
{
    fill({"A.jpg", "B.jpg"}); // 64 x 48, fitted into the box as any photo
    const qreal ratio = m_canvas->devicePixelRatioF();
    // When the run asks for a scale factor, this makes sure that it took effect and the test does
    // not quietly run at another ratio.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // Grows from 100 to 400 and then shrinks to 140, so that both ways to a new thumbnail are
    // taken.
    for (const int size : {100, 400, 140}) {
        m_canvas->setCellSize(size);
        // The box reaches one pixel under the frame on each side. At 100 the frame is 3 and the
        // box 96, at 400 they are 12 and 378, at 140 they are 4 and 134, each then multiplied by
        // the screen's ratio.
        const int frame = qRound(size * 0.03);
        const QSize box = QSize(size - 2 * (frame - 1), size - 2 * (frame - 1)) * ratio;
        QCOMPARE(m_canvas->thumbnailBox(), box);
        m_canvas->viewport()->update();
        QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
        const QImage thumbnail = m_canvas->thumbnail(1);
        // One pixel of tolerance covers the rounding when the picture is fitted into the box.
        QVERIFY2(qAbs(thumbnail.width() - box.width()) <= 1, qPrintable(QString::number(size)));
        QVERIFY(qAbs(thumbnail.height() - box.width() * 3 / 4) <= 1);
        QCOMPARE(thumbnail.devicePixelRatio(), ratio);
        // Two pictures of equal size are held and nothing else: thumbnails of the former cell size
        // must no longer count.
        QCOMPARE(m_canvas->thumbnailMemory(), 2 * thumbnail.sizeInBytes());
    }
}

// Four cells of 400 pixels in view and a budget for six: the thumbnails made ahead shrink to
// what the budget holds, and paging through stays within it.
void TestCanvas::largestCellsKeepTheMemoryBound()
{
    // At a pitch of 420 this area holds two columns, with one whole row and part of a second in
    // view.
    setClientSize(900, 600);
    fillNumbered(40);
    m_canvas->setCellSize(400);
    // Read after the cell size is set, since the box depends on it.
    const QSize box = m_canvas->thumbnailBox();
    // The budget is six full square boxes at 4 bytes a pixel. The pictures are 4:3 and take three
    // quarters of a box, so eight of them fit.
    const qint64 budget = 6 * qint64(box.width()) * box.height() * 4;
    m_canvas->setThumbnailMemoryBudget(budget);
    const auto held = [&] {
        int count = 0;
        for (int i = 0; i < m_pictures.size(); ++i)
            count += m_canvas->thumbnail(i).isNull() ? 0 : 1;
        return count;
    };
    m_canvas->viewport()->update();
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
    // Gives the work ahead of the view time to go too far, if it were going to, before the count
    // is taken.
    QTest::qWait(200);
    QVERIFY2(held() <= 8, qPrintable(QString::number(held()))); // 6 square, 8 of 4:3
    QScrollBar *bar = m_canvas->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
        // Checked after every page, since the bound has to hold on the way and not just at the
        // end.
        QVERIFY(m_canvas->thumbnailMemory() <= budget);
    }
}

// The focus index says which picture the key acts on and focusAfter where the focus is then
// expected: on the picture moved, or after a removal at the same place, which the next picture has
// taken.
void TestCanvas::ctrlArrowsAndDeleteChangeTheOrderUndoably_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("sortEnabled");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("focusAfter");
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    // Six columns: a row is six places.
    QTest::newRow("right") << 1 << ctrl(Qt::Key_Right) << true << "ACBDEFGH" << 2;
    QTest::newRow("left") << 1 << ctrl(Qt::Key_Left) << true << "BACDEFGH" << 0;
    // B goes from 1 to 1 + 6 = 7, and the pictures in between close up by one place.
    QTest::newRow("a row down") << 1 << ctrl(Qt::Key_Down) << true << "ACDEFGHB" << 7;
    QTest::newRow("a row up") << 7 << ctrl(Qt::Key_Up) << true << "AHBCDEFG" << 1;
    QTest::newRow("left of the first") << 0 << ctrl(Qt::Key_Left) << true << "ABCDEFGH" << 0;
    // A row down from 6 would be place 12, past the end, so G goes to the last place.
    QTest::newRow("down from the last row") << 6 << ctrl(Qt::Key_Down) << true << "ABCDEFHG" << 7;
    QTest::newRow("delete") << 1 << QKeyCombination(Qt::Key_Delete) << true << "ACDEFGH" << 1;
    QTest::newRow("not without sorting") << 1 << ctrl(Qt::Key_Right) << false << "ABCDEFGH" << 1;
    QTest::newRow("no delete without sorting")
            << 1 << QKeyCombination(Qt::Key_Delete) << false << "ABCDEFGH" << 1;
}

void TestCanvas::ctrlArrowsAndDeleteChangeTheOrderUndoably()
{
    QFETCH(int, focus);
    QFETCH(QKeyCombination, key);
    QFETCH(bool, sortEnabled);
    QFETCH(QString, expected);
    QFETCH(int, focusAfter);
    // A history of its own, so that its stack counts this test's step and nothing else.
    OrderHistory history(m_pictures);
    m_canvas->setOrderHistory(&history);
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg", "F.jpg", "G.jpg", "H.jpg"});
    // The list was filled without the history, so it has to start from the order now loaded.
    history.startOver(m_dir.path());
    m_canvas->setSortEnabled(sortEnabled);
    m_canvas->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    m_canvas->setFocusIndex(focus);

    QTest::keyClick(m_canvas, key.key(), key.keyboardModifiers());
    QCOMPARE(order().join(QString()), expected);
    QCOMPARE(m_canvas->focusIndex(), focusAfter);
    const bool changed = expected != QLatin1String("ABCDEFGH");
    // One key press is one step to undo, and a key without effect must leave no empty step behind.
    QCOMPARE(history.stack().count(), changed ? 1 : 0);
    // The result is ignored because the rows without a change have nothing to undo; the order must
    // be the original one in either case.
    history.undo();
    QCOMPARE(order().join(QString()), QStringLiteral("ABCDEFGH"));

    // Both menus offer the step with its key.
    for (QMenu *menu : {m_canvas->contextMenu(), m_canvas->orderMenu()}) {
        const QList<QAction *> actions = menu->actions();
        // The shortcut alone would not be visible to the user, so the text must also have its part
        // after the tab, where the key is shown.
        QVERIFY(std::any_of(actions.cbegin(), actions.cend(), [&](const QAction *action) {
            return action->shortcut() == QKeySequence(key) && action->text().contains('\t');
        }));
    }
    // The canvas lives on until cleanup while this history ends with the function, so the canvas
    // must let go of it first.
    m_canvas->setOrderHistory(nullptr);
}

// The rows differ in which picture is marked, under the pointer and focused, and so show which one
// wins: the mark first, then the pointer, then the focus. Turns are counted in quarters to the
// right, so one to the left is stored as 3.
void TestCanvas::turnKeysTurnTheCellUndoably_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("pointer"); // the cell under the pointer, -1 for none
    QTest::addColumn<int>("focus");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("sortEnabled");
    QTest::addColumn<int>("turnedIndex"); // -1: nothing turns
    QTest::addColumn<int>("quarters");
    const QKeyCombination right(Qt::ControlModifier, Qt::Key_R);
    const QKeyCombination left(Qt::ControlModifier, Qt::Key_L);
    QTest::newRow("right, the marked one") << 2 << 0 << 1 << right << true << 2 << 1;
    QTest::newRow("left, under the pointer") << -1 << 1 << 3 << left << true << 1 << 3;
    QTest::newRow("right, the focused one") << -1 << -1 << 3 << right << true << 3 << 1;
    QTest::newRow("not without sorting") << 2 << 0 << 1 << right << false << -1 << 0;
}

void TestCanvas::turnKeysTurnTheCellUndoably()
{
    QFETCH(int, marked);
    QFETCH(int, pointer);
    QFETCH(int, focus);
    QFETCH(QKeyCombination, key);
    QFETCH(bool, sortEnabled);
    QFETCH(int, turnedIndex);
    QFETCH(int, quarters);
    using namespace TestPictures;
    m_pictures.deleteAll();
    QStringList paths;
    for (const char *name : {"A.jpg", "B.jpg", "C.jpg", "D.jpg"}) {
        paths << m_dir.filePath(QLatin1String(name));
        // The quadrants of these pictures have different colours, which lets the test read off the
        // turn further down.
        writeJpeg(paths.last(), QSize(160, 120));
    }
    QVERIFY(TestEntries::load(m_pictures, paths));
    m_canvas->updateScrollRange();
    m_history.startOver(m_dir.path());
    m_canvas->setSortEnabled(sortEnabled);
    m_canvas->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog));
    m_canvas->viewport()->update();
    // The thumbnails must be there before the key is pressed, as the test compares the same image
    // before and after.
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);
    if (marked >= 0)
        m_canvas->setMarkedIndex(marked);
    m_canvas->setFocusIndex(focus);
    if (pointer >= 0)
        QTest::mouseMove(m_canvas->viewport(), centreOf(pointer));
    // QImage's cache key stands for its contents: the same key afterwards means that the thumbnail
    // was neither made again nor altered.
    const qint64 thumbnail = turnedIndex >= 0 ? m_canvas->thumbnail(turnedIndex).cacheKey() : 0;

    QTest::keyClick(m_canvas, key.key(), key.keyboardModifiers());
    // Looks at all pictures, so a turn applied to a second one would show as well.
    for (int i = 0; i < m_pictures.size(); ++i)
        QCOMPARE(m_pictures.at(i)->m_quarterTurns, i == turnedIndex ? quarters : 0);
    if (turnedIndex < 0) {
        QCOMPARE(m_history.stack().count(), 0);
        return;
    }
    // Drawn turned from the thumbnail it had: the quadrant colours go round the cell.
    QCOMPARE(m_canvas->thumbnail(turnedIndex).cacheKey(), thumbnail);
    const QImage shot = m_canvas->viewport()->grab().toImage();
    const QRect cell = m_canvas->cellRect(turnedIndex);
    // A square of 40 pixels around the centre lies inside the picture both as 96 x 72 and turned
    // to 72 x 96, and its corners fall into the four quadrants.
    const QImage shown = shot.copy(QRect(cell.center() - QPoint(20, 20), QSize(40, 40)));
    // Listed clockwise, so that a quarter turn to the right is one step along the array.
    const Quadrant round[]
            = {Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomRight, Quadrant::BottomLeft};
    for (int place = 0; place < 4; ++place) {
        // After one turn to the right the top right place (1) shows what was top left: (1 - 1 + 4)
        // % 4 = 0. After a turn to the left, stored as 3, the top left shows what was top right:
        // (0 - 3 + 4) % 4 = 1. Adding 4 keeps the index from going negative.
        const QColor expected = quadrantColor(round[(place - quarters + 4) % 4]);
        QVERIFY2(isNear(sample(shown, round[place]), expected, 40),
                 qPrintable(sample(shown, round[place]).name()));
    }
    QVERIFY(m_history.undo());
    QCOMPARE(m_pictures.at(turnedIndex)->m_quarterTurns, 0);
    // Both menus offer the turn with its key.
    for (QMenu *menu : {m_canvas->contextMenu(), m_canvas->orderMenu()}) {
        const QList<QAction *> actions = menu->actions();
        QVERIFY(std::any_of(actions.cbegin(), actions.cend(), [&](const QAction *action) {
            return action->shortcut() == QKeySequence(key) && action->text().contains("drehen");
        }));
    }
}

void TestCanvas::captionsKeepTheEndOfTheName_data()
{
    // The width the caption has is that of the text given as room.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("expected");
    // One long name is given less and less room. The start goes first, then the number, and at
    // last the last word is cut from its front; the file ending stays in all rows.
    const QString numbered = QStringLiteral("/fotos/bild_2024_sommer_0123_urlaub.jpg");
    QTest::newRow("fits") << "/fotos/IMG_1.jpg"
                          << "IMG_1.jpg_and_more"
                          << "IMG_1.jpg";
    QTest::newRow("start and the number") << numbered << "bild_…0123_urlaub.jpg"
                                          << "bild_…0123_urlaub.jpg";
    QTest::newRow("the number before the start") << numbered << "…0123_urlaub.jpg"
                                                 << "…0123_urlaub.jpg";
    QTest::newRow("the last word without the number") << numbered << "…urlaub.jpg"
                                                      << "…urlaub.jpg";
    QTest::newRow("number at the end") << "/fotos/Urlaub_am_Meer_mit_der_ganzen_Familie_0815.jpg"
                                       << "Urlaub…0815.jpg"
                                       << "Urlaub…0815.jpg";
    // Without a number to keep, the start and the last word with the ending remain.
    QTest::newRow("no number: the last word")
            << "/fotos/holiday_at_the_lake_with_the_whole_family_at_dawn.jpg"
            << "holiday…dawn.jpg"
            << "holiday…dawn.jpg";
    QTest::newRow("not even the last word: the end") << numbered << "…aub.jpg"
                                                     << "…aub.jpg";
}

void TestCanvas::captionsKeepTheEndOfTheName()
{
    QFETCH(QString, path);
    QFETCH(QString, room);
    QFETCH(QString, expected);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The room is measured in the same font as the caption, so the expected texts do not depend on
    // the widths of one particular font.
    const int width = metrics.horizontalAdvance(room);
    const QString caption = CellPainter::captionText(path, metrics, width);
    // Checked apart from the text: whatever the caption is shortened to, it may not be wider than
    // its room.
    QVERIFY2(metrics.horizontalAdvance(caption) <= width, qPrintable(caption));
    QCOMPARE(caption, expected);
}

void TestCanvas::captionsReadOnDarkPictures()
{
    // A square picture fills the thumbnail box to the bottom and so lies behind the whole caption.
    // A 4:3 one would leave part of the light ground there and could hide a missing band.
    QImage black(200, 200, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString path = m_dir.filePath(QStringLiteral("dark/Nacht.jpg"));
    TestPictures::writeImage(path, black);
    auto *entry = new PictureEntry;
    // The entry is loaded before it joins the list, which from then on deletes it.
    QVERIFY(entry->loadFromFile(path));
    m_pictures.deleteAll();
    m_pictures.append(entry);
    m_canvas->updateScrollRange();
    m_canvas->setDrawFileNames(true);
    m_canvas->viewport()->update();
    QTRY_COMPARE_WITH_TIMEOUT(m_canvas->missingVisibleThumbnails(), 0, 10000);

    const QImage shot = m_canvas->viewport()->grab().toImage();
    int light = 0, dark = 0;
    // The same area as in drawsThumbnailsFramesAndCaptions, clear of the black frame. It has 80 x
    // 19 = 1520 pixels, of which the light band and the dark letters must each have a share.
    for (int x = 10; x < 90; ++x) {
        for (int y = 78; y < 97; ++y) {
            const int lightness = shot.pixelColor(x, y).lightness();
            light += lightness > 150 ? 1 : 0;
            dark += lightness < 40 ? 1 : 0;
        }
    }
    // Black letters on a light band: both show within the lowest 24 pixels.
    QVERIFY2(light > 100, qPrintable(QString::number(light)));
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
    QVERIFY(shot.pixelColor(50, 40).lightness() < 40); // the photo above stays as it is
}

void TestCanvas::dragMovesPictureBeforeTarget_data()
{
    QTest::addColumn<int>("marked"); // before the drag; -1 for none
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("markedAfter");
    // Repeats the grid's arithmetic, since there is no canvas yet when the data function runs: a
    // pitch of 105 and the centre 50 pixels into the cell.
    const auto centre = [](int index) { return QPoint(50 + 105 * index, 50); };
    // A is taken out, leaving BCDE, and put back before D.
    QTest::newRow("A onto D") << -1 << 0 << centre(3) << "BCADE" << -1;
    QTest::newRow("E onto B") << -1 << 4 << centre(4 - 3) << "AEBCD" << -1;
    // B already stands before C, so the order does not change.
    QTest::newRow("onto the next picture") << -1 << 1 << centre(2) << "ABCDE" << -1;
    // The gap between columns 2 and 3 covers x 310 to 314, so the drag ends on no picture.
    QTest::newRow("released in a gap") << -1 << 0 << QPoint(312, 50) << "ABCDE" << -1;
    // The dragged D moves, not the marked B, and the drag takes the mark away.
    QTest::newRow("another picture marked") << 1 << 3 << centre(0) << "DABCE" << -1;
    // Closer than the drag distance, the press and release are a click: A gets marked.
    QTest::newRow("a short move is a click") << -1 << 0 << centre(0) + QPoint(3, 2) << "ABCDE" << 0;
    // As a click this is the second one after marking B: without a modifier B and D change places.
    QTest::newRow("a short move swaps with the marked")
            << 1 << 3 << centre(3) + QPoint(-2, 3) << "ADCBE" << -1;
}

void TestCanvas::dragMovesPictureBeforeTarget()
{
    QFETCH(int, marked);
    QFETCH(int, from);
    QFETCH(QPoint, to);
    QFETCH(QString, expected);
    QFETCH(int, markedAfter);
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    m_canvas->setMarkedIndex(marked);
    QWidget *viewport = m_canvas->viewport();

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(from));
    // Passes through the halfway point first, so that the canvas sees a pointer on its way and not
    // just a jump to the end. In the rows with a short move this point is closer still.
    QTest::mouseMove(viewport, (centreOf(from) + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);

    QCOMPARE(order().join(QString()), expected);
    QCOMPARE(m_canvas->markedIndex(), markedAfter);
}

void TestCanvas::dragShowsWhereThePictureWillGo()
{
    fill({"A.jpg", "B.jpg", "C.jpg", "D.jpg", "E.jpg"});
    QWidget *viewport = m_canvas->viewport();
    // Three pixels left of D's cell is x 312, the middle of the gap before it. The cells keep
    // their places when pictures move, so the point stays good for all three grabs.
    const QPoint gapBeforeD(m_canvas->cellRect(3).left() - 3, 50);
    // The plain ground colour before the drag, so that the blue seen later is known to come from
    // it.
    QCOMPARE(viewport->grab().toImage().pixelColor(gapBeforeD), QColor(220, 220, 220));

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QTest::mouseMove(viewport, centreOf(3));
    // The target and its mark show while the button is still down, before anything has moved.
    QCOMPARE(m_canvas->dropTarget(), 3);
    QCOMPARE(viewport->grab().toImage().pixelColor(gapBeforeD), QColor(0, 90, 255));

    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(3));
    QCOMPARE(m_canvas->dropTarget(), -1);
    // The release must also repaint the gap, not just forget the target.
    QCOMPARE(viewport->grab().toImage().pixelColor(gapBeforeD), QColor(220, 220, 220));
}

// Supplies main with an application object and runs the tests. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
