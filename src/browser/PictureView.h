#pragma once

#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>

class PictureFile;
class PictureList;

// One picture of the list as large as the view, upright and colour-managed like the outputs.
// The preview embedded in the file shows at once; the picture decoded at the screen's size
// (shrunk while it is decoded) replaces it when it is ready. Left and Right, and the wheel,
// step through the list in its current order and stop at its ends; Escape or a double click
// asks to go back (closeRequested), which the window decides. The file name, the picture's
// number (the one its cell shows and its outputs carry), its place in the order and its pixel
// size stand along the top. Ctrl+L and Ctrl+R, and the view's menu, ask for a quarter turn of
// the picture (turnRequested), which the window makes a step of the order history; the view
// shows the picture turned as its entry says.
//
// The reading runs on a pool of the view's own; its results come back on the user-interface
// thread and are dropped when the user has stepped on meanwhile. The destructor waits for
// what still runs.
class PictureView : public QWidget
{
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);
    ~PictureView() override;

    // The pictures it steps through; not owned. The view follows the list's changes.
    void setPictures(PictureList *pictures);
    // Shows the picture at index (its preview first); an index outside the list asks to close.
    void showPicture(int index);
    int index() const { return m_index; }

    // The line along the top: "name   Nr. 11 · 12 von 300   6000 × 4000".
    QString caption() const;
    // True once the decoded picture, not the preview, is on screen.
    bool showsDecodedPicture() const { return m_decoded; }
    // The pixels shown now (preview or decoded picture); null while neither is there.
    const QImage &shownImage() const { return m_image; }

Q_SIGNALS:
    // The user asked to go back to the grid, with the picture at index in view.
    void closeRequested(int index);
    // The user asked to turn the picture at index by quarters (clockwise; negative: to the left).
    void turnRequested(int index, int quarters);
    // The decoded picture of the shown index arrived (also when it could not be decoded).
    void pictureDecoded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void step(int delta);
    void followList();
    void startReading(const std::shared_ptr<const PictureFile> &file);
    void takePreview(quint64 generation, const QImage &preview);
    void takeDecoded(quint64 generation, const QImage &decoded, const QString &error);
    QSize decodeBox() const;
    void addTurnActions();
    int shownTurns() const;

    QList<QAction *> m_turnActions;

    QPointer<PictureList> m_pictures;
    int m_index = -1;
    quint64 m_id = 0; // of the entry shown, to find it again when the order changes
    QImage m_image;
    bool m_decoded = false;
    QString m_error;
    int m_wheelAngle = 0; // what the wheel turned short of a notch
    // Counts the pictures asked for; a result of an earlier one is stale.
    std::atomic<quint64> m_generation {0};
    // Last, so that it is destroyed first and waits for its work while the view is whole.
    QThreadPool m_pool;
};
