#pragma once

#include "canvas/CanvasInput.h"
#include "canvas/CanvasMenus.h"
#include "canvas/GridGeometry.h"
#include "canvas/ThumbnailMaker.h"
#include "canvas/ThumbnailScheduler.h"
#include "imaging/OrderHistory.h"
#include "imaging/PictureList.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <memory>

// The thumbnail canvas: every picture of the list in a grid of square cells (100 pixels with
// 5-pixel gaps unless zoomed; Ctrl with the wheel, Ctrl+Plus/Minus and Ctrl+0 step through
// the sizes, the keys wherever the focus is in the window, and gaps, frames, captions and
// numbers grow with the cell), row by row in list
// order, scrolled vertically. One cell has the keyboard focus, drawn as a blue frame inside
// the cell's own: a click puts it there, the arrow keys, Home/End and Page Up/Down move it and
// scroll it into view. While sorting is enabled Ctrl with an arrow key moves the focused
// picture one place (up and down: one row) and Delete removes it; the user also
// marks a picture with a left click and puts it somewhere else with a second click (swap;
// with Shift before, with Ctrl after the picture clicked) or through the context menu, which
// can also remove it; or drags a picture onto another, which moves it before that one. A
// press and release closer than the platform's drag distance is a click.
//
// The canvas paints a picture list it does not own (the window sets it) and turns clicks,
// drags, keys and menu entries into steps of the order history (see CanvasInput); without a
// history the order stays as it is. The list says what changed through its signals, and the
// canvas repaints. The view state is the canvas's own: the thumbnails (held by the maker, by
// entry id), the mark (by entry id, so it follows its picture and goes when the picture
// goes) and the focus.
//
// Thumbnails are made on a thread pool, the visible cells first, then those a few screens
// around them (see ThumbnailScheduler). They have the pixels the cell has on the screen (twice
// as many each way at a scale of 2); a thumbnail made for smaller cells is made again when the
// cells grow. Until a cell's thumbnail is ready the cell shows the preview embedded in the
// file, where there is a fitting one, else its frame and caption only.
// With sorting enabled each cell shows its running number, the number its outputs will carry
// (big0, big1, ...); every cell has the file name as its tooltip. A right click where the
// picture menu does not open (nothing marked, or a free spot) opens the order menu: undo and
// redo of the last step, the sorts by capture time and by name, the return to the reading
// order and the return of the removed pictures. Coordinates are those of the area inside the
// border, the scroll bar included ("client"); the cells' are the viewport's.
class Canvas : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit Canvas(QWidget *parent = nullptr);
    ~Canvas() override;

    // The pictures it shows, in their order; not owned, null for none. The list may go
    // before the canvas.
    void setPictures(PictureList *pictures);
    PictureList *pictures() const { return m_pictures; }
    // Where the changes of the order go; not owned, null for none: then nothing changes it.
    void setOrderHistory(OrderHistory *history);
    OrderHistory *orderHistory() const { return m_history; }

    // Captions with the file name under each cell.
    void setDrawFileNames(bool draw);
    bool drawsFileNames() const { return m_drawFileNames; }

    // Marking and reordering with the mouse and the keys; switched off, the mark goes.
    void setSortEnabled(bool enabled);
    bool isSortEnabled() const { return m_sortEnabled; }

    // Recomputes the scroll bar from the number of pictures and scrolls to the first row.
    void updateScrollRange();

    // The cell's side in pixels; setCellSize takes the nearest of cellSizes(), keeps the
    // focused (else the first visible) picture in view and says so through cellSizeChanged.
    static constexpr int defaultCellSize = GridGeometry::defaultCellSize;
    static QList<int> cellSizes() { return GridGeometry::cellSizes(); }
    int cellSize() const { return m_cellSize; }
    void setCellSize(int size);
    // What a thumbnail is made for: the cell inside its frame, in device pixels.
    QSize thumbnailBox() const;

    // The picture with the keyboard focus, or -1 before a click or a key gave it one.
    int focusIndex() const;
    void setFocusIndex(int index);
    // The marked picture, or -1; -1 (or a null element) clears the mark.
    int markedIndex() const { return m_input->markedIndex(); }
    void setMarkedIndex(int index) { m_input->setMarkedIndex(index); }

    // Where the cells lie now.
    GridGeometry grid() const;
    QRect cellRect(int index) const { return grid().cellRect(index); }
    // Puts the keyboard focus on the picture and scrolls the least that brings its cell whole
    // into view (the grid coming back from the full view).
    void showPicture(int index);
    int hitTest(QPoint point) const { return grid().hitTest(point); }

    int columnCount() const { return grid().columnCount(); }
    int barWidth() const;
    QRect visibleArea() const;
    // Visible pictures whose thumbnail is neither drawn nor failed yet (a preview in its
    // place counts as missing).
    int missingVisibleThumbnails() const;
    // Visible pictures that show nothing yet, neither preview nor thumbnail, and have not
    // failed.
    int blankVisibleCells() const;
    // True while the picture's cell shows the preview its file carries.
    bool showsPreview(int index) const { return m_thumbnails.showsPreview(idAt(index)); }
    // The thumbnail (or preview) the picture's cell shows; null for none.
    QImage thumbnail(int index) const { return m_thumbnails.thumbnail(idAt(index)); }
    // The bytes of the thumbnails and previews held; bounded, 64 MB by default.
    qint64 thumbnailMemory() const { return m_thumbnails.memoryInUse(); }
    void setThumbnailMemoryBudget(qint64 bytes) { m_thumbnails.setMemoryBudget(bytes); }

    QMenu *contextMenu() const { return m_menus->pictureMenu(); }
    QMenu *orderMenu() const { return m_menus->orderMenu(); }

    // The picture a drag under way would be moved before, or -1.
    int dropTarget() const { return m_input->dropTarget(); }

public Q_SLOTS:
    void removeMarked() { m_input->removeMarked(); }
    void zoomIn();
    void zoomOut();
    void resetZoom();

Q_SIGNALS:
    void cellSizeChanged(int size);
    // Every picture in view shows its thumbnail (or could not get one).
    void visibleThumbnailsComplete();
    // The path under the pointer or the prompt of the highlighted menu entry; empty when
    // there is nothing to say. The window decides where it shows it.
    void statusTextChanged(const QString &text);
    // The user asked to see the picture at index large: a left double click on it, or Space
    // (for the marked picture, else the first one in view).
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CanvasInput; // the canvas's hands: focus, scrolling, repaints and signals
    friend class TestCanvas; // places the right-click point without opening the menu

    void setScrollRange();
    void scrollIntoView(int index);
    int pictureCount() const { return m_pictures ? m_pictures->size() : 0; }
    quint64 idAt(int index) const;
    void followCount();
    void forgetPicture(quint64 id);
    void forgetAllPictures();
    void followNewOrder();
    void redraw() { viewport()->update(); }
    void pumpThumbnails();
    void showThumbnail(quint64 id);

    QPointer<PictureList> m_pictures;
    QPointer<OrderHistory> m_history;
    bool m_drawFileNames = false;
    bool m_sortEnabled = false;
    int m_cellSize = defaultCellSize;
    int m_focusIndex = -1;
    // Wheel angle with Ctrl held that has not made a whole zoom step yet.
    int m_zoomAngle = 0;

    ThumbnailMaker m_thumbnails;
    ThumbnailScheduler m_scheduler {m_thumbnails};
    std::unique_ptr<CanvasInput> m_input;
    std::unique_ptr<CanvasMenus> m_menus;
};
