#pragma once

#include "canvas/ThumbnailMaker.h"
#include "imaging/PictureList.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>

class OrderHistory;
class QHelpEvent;
class QMenu;

// The thumbnail canvas: every picture of the list in a grid of fixed 100 x 100 cells with
// 5-pixel gaps, row by row in list order, scrolled vertically (also with the arrow keys, Page
// Up/Down, Home and End once a click gave it the focus). While sorting is enabled the user
// marks a picture with a left click and puts it somewhere else with a second click (swap;
// with Shift before, with Ctrl after the picture clicked) or through the context menu, which
// can also remove it; or drags a picture onto another, which moves it before that one. A
// press and release closer than the platform's drag distance is a click.
//
// The canvas paints a picture list it does not own (the window sets it) and turns clicks,
// drags and menu entries into the list's own operations; the list says what changed through
// its signals, and the canvas repaints. Thumbnails are made on a thread pool, the visible cells
// first, then those a few screens around them (not the whole list: their memory is
// bounded, and those shown longest ago are dropped and made again when they come back).
// Until a cell's thumbnail is ready the cell shows the preview embedded in the file, where
// there is a fitting one, else its frame and caption only.
// With sorting enabled each cell shows its running number, the number its outputs will carry
// (big0, big1, ...); every cell has the file name as its tooltip. Given an order history, every
// change of the order goes through it, so it can be undone; a right click where the picture
// menu does not open (nothing marked, or a free spot) opens the order menu: undo and redo of
// the last step, the sorts by capture time and by name and the return to the reading order.
// Coordinates are those of the area inside the border, the scroll bar included ("client").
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
    // Where the changes of the order go; not owned, null to change the list directly.
    void setOrderHistory(OrderHistory *history);

    // Captions with the file name under each cell.
    void setDrawFileNames(bool draw) { m_drawFileNames = draw; }
    bool drawsFileNames() const { return m_drawFileNames; }

    // Marking and reordering with the mouse.
    void setSortEnabled(bool enabled) { m_sortEnabled = enabled; }
    bool isSortEnabled() const { return m_sortEnabled; }

    // Recomputes the scroll bar from the number of pictures and scrolls to the first row.
    void updateScrollRange();

    QRect cellRect(int index) const;
    // Scrolls the least that brings the picture's cell whole into view.
    void showPicture(int index);
    int hitTest(QPoint point) const;
    bool moveMarked(QPoint point, Qt::KeyboardModifiers flags, bool repaintNow);

    int columnCount() const;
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
    // The bytes of the thumbnails and previews held; bounded, 64 MB by default.
    qint64 thumbnailMemory() const { return m_thumbnails.memoryInUse(); }
    void setThumbnailMemoryBudget(qint64 bytes) { m_thumbnails.setMemoryBudget(bytes); }

    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *orderMenu() const { return m_orderMenu; }

    // The caption of a cell: the file name, elided in the middle to the width it has.
    static QString captionText(const QString &path, const QFontMetrics &metrics, int width);
    // The picture a drag under way would be moved before, or -1.
    int dropTarget() const;

public Q_SLOTS:
    void swapMarked();
    void moveMarkedBefore();
    void moveMarkedAfter();
    void removeMarked();

Q_SIGNALS:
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
    friend class TestCanvas; // places the right-click point without opening the menu

    int rowPitch() const { return m_cellHeight + m_spacingY; }
    int columnPitch() const { return m_cellWidth + m_spacingX; }
    int scrollOffset() const;
    int pictureCount() const { return m_pictures ? m_pictures->size() : 0; }
    quint64 idAt(int index) const;
    void dropPicture(quint64 id);
    void dropAllPictures();
    void dropPress();
    void createContextMenu();
    void createOrderMenu();
    void updateOrderMenu();
    bool swapPictures(int i, int j);
    bool movePictureBefore(int from, int target);
    bool movePictureAfter(int from, int target);
    void drawNumber(QPainter &painter, int index, const QRect &cell);
    void showToolTip(QHelpEvent *event);
    void redraw();
    void showPathUnderPointer();
    void Click(QMouseEvent *event);
    void finishDrag(QPoint point);
    void drawDropMarker(QPainter &painter);

    void drawCell(QPainter &painter, int index);
    void drawCaption(QPainter &painter, const PictureEntry &record, const QRect &cell);
    void pumpThumbnails();
    int nextWantedThumbnail() const;
    void prefetchRange(int *first, int *last) const;
    bool wantsThumbnail(int index) const;
    void showThumbnail(quint64 id);
    void visibleRange(int *first, int *last) const;

    QPointer<PictureList> m_pictures;
    bool m_drawFileNames = false;
    QPoint m_contextMenuPoint;
    bool m_sortEnabled = false;
    const int m_cellWidth = 100;
    const int m_cellHeight = 100;
    const int m_spacingX = 5;
    const int m_spacingY = 5;
    const int m_frameWidth = 3;

    ThumbnailMaker m_thumbnails;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_orderMenu = nullptr;
    QPointer<OrderHistory> m_history;

    // The pointer over the viewport, so that a scroll can name the picture that came under it.
    QPoint m_pointer;
    bool m_pointerInside = false;
    // A left press on a picture that may become a drag; -1 without one.
    int m_pressIndex = -1;
    QPoint m_pressPoint;
    bool m_dragging = false;
};
