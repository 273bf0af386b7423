#pragma once

#include "PixwandProcess.h"
#include "XSession.h"
#include "convert/Kind.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

// What a test at the real window works with: a folder of flat-coloured photos (each one's
// colour tells where it went), an empty target folder, the program started on the session's
// display, and the places on its windows that a user aims at.
class GalleryScene
{
public:
    GalleryScene(const XSession &session, int pictureCount);

    // One more picture of one colour; portrait when size says so.
    void addPicture(const QString &name, const QColor &colour, QSize size = QSize(160, 120));

    QString pictureFolder() const { return m_pictures.path(); }
    QString targetFolder() const { return m_target.path() + QLatin1String("/web"); }
    QColor pictureColour(int index) const { return m_colours.at(index); }
    QStringList pictureNames() const { return m_names; }

    // The settings of a user who has read this folder before and chose this target, with
    // only the kinds given (7-Zip and the others off), so a test reaches what it is about.
    void presetFolders(const QStringList &kinds = {QStringLiteral("GROSS")});
    bool start() { return m_program.start(); }
    PixwandProcess &program() { return m_program; }
    quint64 window() const { return m_program.mainWindow(); }
    // Clicks "Bilder Einlesen" and waits until the last picture shows.
    bool readPictures();

    // Places in the main window.
    static QPoint folderField();
    static QPoint prefixField();
    static QPoint readButton();
    static QPoint convertButton();
    static QPoint cellCentre(int index, int scrolledRows = 0);
    static QRect cellRect(int index, int scrolledRows = 0);
    static QPoint freeSpot();
    // The canvas's scroll bar: where its handle is at the top, and its lowest place.
    static QPoint scrollBarTop();
    static QPoint scrollBarBottom();
    static QRect statusPathPane();

    // Places in the conversion dialog.
    static QPoint startButton();
    static QPoint phpButton();
    static QPoint cancelButton();
    static QPoint percentField();
    static QRect progressBar(Kind kind);

    // The colour a window shows at a point, read from a screenshot.
    QColor colourAt(quint64 window, QPoint point) const;
    // Waits until the cell shows a colour near colour.
    bool waitForCellColour(int index, const QColor &colour, int scrolledRows = 0) const;
    // Message boxes of the program now on screen (every titled window but the main one and
    // the program's own dialogs).
    QList<quint64> messageBoxes() const;
    quint64 waitForMessageBox(int timeoutMs = 10000) const;
    // Opens the conversion dialog with a click and returns it.
    quint64 openConversionDialog();
    // With PIXWAND_E2E_SHOTS set, keeps the screen in that folder to see what went wrong.
    void keepScreenshot(const QString &what) const;
    // With PIXWAND_DOCS_SCREENSHOTS set, keeps a window's picture there under name + ".png":
    // the README's screenshots come from here.
    void document(quint64 window, const QString &name) const;
    // The colour of the JPEG a kind wrote for a position.
    QColor outputColour(const QString &stem, int position) const;

private:
    const XSession &m_session;
    QTemporaryDir m_pictures;
    QTemporaryDir m_target;
    QList<QColor> m_colours;
    QStringList m_names;
    PixwandProcess m_program;
};
