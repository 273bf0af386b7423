#pragma once

#include "canvas/CThumbnailMaker.h"
#include "imaging/CBildArray.h"

#include <QAbstractScrollArea>
#include <QPoint>

class QMenu;

// The thumbnail canvas: every picture of the list in a grid of fixed 100 x 100 cells with
// 5-pixel gaps, row by row in list order, scrolled vertically (also with the arrow keys, Page
// Up/Down, Home and End once a click gave it the focus). While sorting is enabled the user
// marks a picture with a left click and puts it somewhere else with a second click (swap;
// with Shift before, with Ctrl after the picture clicked) or through the context menu, which
// can also remove it; or drags a picture onto another, which moves it before that one. A
// press and release closer than the platform's drag distance is a click.
//
// The canvas owns the image list. Thumbnails are made on a thread pool, the visible cells
// first, then those a few screens around them (not the whole list: their memory is
// bounded, and those shown longest ago are dropped and made again when they come back).
// Until a cell's thumbnail is ready the cell shows the preview embedded in the file, where
// there is a fitting one, else its frame and caption only.
// Coordinates are those of the area inside the border, the scroll bar included ("client").
class CCanvas : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum MenuCommand : quint32 {
        ID_SWAP_MARKED = 32778,
        ID_MOVE_MARKED_BEFORE = 32779,
        ID_MOVE_MARKED_AFTER = 32780,
        ID_REMOVE_MARKED = 32782,
    };

    explicit CCanvas(QWidget *parent = nullptr);
    ~CCanvas() override;

    // The pictures in display order; the main window fills the list, the conversion dialog
    // reads it.
    CBildArray &images() { return m_images; }
    const CBildArray &images() const { return m_images; }

    // Captions with the file name under each cell.
    void setDrawFileNames(bool draw) { m_bDrawFileNames = draw; }
    bool drawsFileNames() const { return m_bDrawFileNames; }

    // Marking and reordering with the mouse.
    void setSortEnabled(bool enabled) { m_bSortEnabled = enabled; }
    bool isSortEnabled() const { return m_bSortEnabled; }

    // Recomputes the scroll bar from the number of pictures and scrolls to the first row.
    void UpdateScrollRange();
    // Empties the list; thumbnails still being made for the old records are dropped.
    void DeleteAllImages();

    QRect GetCellRect(int index) const;
    int HitTest(QPoint point) const;
    bool MoveMarked(QPoint point, Qt::KeyboardModifiers flags, bool bRedraw);

    int GetColumnCount() const;
    int GetBarWidth() const;
    QRect GetVisibleArea() const;
    // Visible pictures whose thumbnail is neither drawn nor failed yet (a preview in its
    // place counts as missing).
    int MissingVisibleThumbnails() const;
    // Visible pictures that show nothing yet, neither preview nor thumbnail, and have not
    // failed.
    int BlankVisibleCells() const;
    // True while the picture's cell shows the preview its file carries.
    bool ShowsPreview(int index) const { return m_thumbnails.ShowsPreview(m_images.at(index)); }
    // The bytes of the thumbnails and previews held; bounded, 64 MB by default.
    qint64 ThumbnailMemory() const { return m_thumbnails.MemoryInUse(); }
    void SetThumbnailMemoryBudget(qint64 bytes) { m_thumbnails.SetMemoryBudget(bytes); }

    QMenu *contextMenu() const { return m_pContextMenu; }
    static QString MenuPrompt(quint32 nID);

    // The caption of a cell: the file name, elided in the middle to the width it has.
    static QString CaptionText(const QString &path, const QFontMetrics &metrics, int width);
    // The picture a drag under way would be moved before, or -1.
    int DropTarget() const;

public Q_SLOTS:
    void OnSwapMarked();
    void OnMoveMarkedBefore();
    void OnMoveMarkedAfter();
    void OnRemoveMarked();

Q_SIGNALS:
    // A picture was removed: the number of pictures changed.
    void PictureRemoved();
    // Every picture in view shows its thumbnail (or could not get one).
    void VisibleThumbnailsComplete();
    // The path under the pointer or the prompt of the highlighted menu entry; empty when
    // there is nothing to say. The window decides where it shows it.
    void statusTextChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TestCanvas; // places the right-click point without opening the menu

    int RowPitch() const { return m_nCellHeight + m_nSpacingY; }
    int ColumnPitch() const { return m_nCellWidth + m_nSpacingX; }
    int ScrollOffset() const;
    void CreateContextMenu();
    void OnMenuSelect(quint32 nID);
    void Redraw();
    void ShowPathUnderPointer();
    void Click(QMouseEvent *event);
    void FinishDrag(QPoint point);
    void DrawDropMarker(QPainter &painter);

    void DrawCell(QPainter &painter, int index);
    void DrawCaption(QPainter &painter, const CBild &record, const QRect &cell);
    void PumpThumbnails();
    int NextWantedThumbnail() const;
    void PrefetchRange(int *pFirst, int *pLast) const;
    bool WantsThumbnail(int index) const;
    void OnThumbnailReady(CBild *record);
    void VisibleRange(int *pFirst, int *pLast) const;

    CBildArray m_images;
    bool m_bDrawFileNames = false;
    QPoint m_ptContextMenu;
    bool m_bSortEnabled = false;
    const int m_nCellWidth = 100;
    const int m_nCellHeight = 100;
    const int m_nSpacingX = 5;
    const int m_nSpacingY = 5;
    const int m_nFrameWidth = 3;

    CThumbnailMaker m_thumbnails;
    QMenu *m_pContextMenu = nullptr;

    // The pointer over the viewport, so that a scroll can name the picture that came under it.
    QPoint m_ptPointer;
    bool m_bPointerInside = false;
    // A left press on a picture that may become a drag; -1 without one.
    int m_nPressIndex = -1;
    QPoint m_ptPress;
    bool m_bDragging = false;
};
