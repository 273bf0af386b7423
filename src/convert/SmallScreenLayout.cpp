/*
 * Rearranges a finished dialog that is too big for the room: the settings go into a scroll area on
 * the left, the progress bars into a column on the right, and the buttons into a strip below both.
 * The existing widgets are given new parents instead of being rebuilt, so the dialog's own
 * pointers to them keep working. Height for the status bar is left free at the bottom.
 */
#include "SmallScreenLayout.h"

#include "convert/ConversionDialog.h"
#include "convert/KindRow.h"
#include "framework/BrowseEdit.h"
#include "framework/DialogUnits.h"
#include "framework/ProgressBar.h"
#include "framework/StatusBar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

using DialogUnits::toPixelsX;
using DialogUnits::toPixelsY;

// In pixels: the room around the strip's buttons and between the column's parts.
constexpr int margin = 6;
constexpr int gap = 4;

// These stay children of the dialog: settingsContent passes over them and layOutStrip places them.
QList<QWidget *> bottomStrip(const ConversionDialog &dialog)
{
    return {dialog.startButton(), dialog.defaultsButton(), dialog.phpButton(),
            dialog.progressiveBox(), dialog.cancelButton()};
}

// The settings keep their places; their right edge moves in to where the progress column was.
QWidget *settingsContent(ConversionDialog &dialog)
{
    const KindRow *first = dialog.row(Kind::Original);
    // The bar's x counts from its row, so the row's x is added. With a row at 10 and its bar at
    // 300, right is 306 and the content 312 wide.
    const int right = first->x() + first->progress()->x() - gap;
    const int bottom = dialog.startButton()->y() - gap;
    auto *content = new QWidget;
    content->setFixedSize(right + margin, bottom);
    const QList<QWidget *> strip = bottomStrip(dialog);
    const QList<QWidget *> controls = dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        // A child that is a window of its own stays behind, since setParent() resets the window
        // flags and would embed it in the content.
        if (control == dialog.statusBar() || control->isWindow() || strip.contains(control))
            continue;
        // isHidden() is asked because isVisible() is false for every control while the dialog
        // itself is not yet shown.
        const bool shown = !control->isHidden(); // a new parent hides a widget
        control->setParent(content);
        control->setVisible(shown);
    }
    for (QWidget *edit : {static_cast<QWidget *>(dialog.targetFolderEdit()),
                          static_cast<QWidget *>(dialog.zipProgramEdit())})
        edit->resize(right - edit->x(), edit->height());
    for (Kind kind : kindsInDialogOrder()) {
        KindRow *row = dialog.row(kind);
        row->resize(right - row->x(), row->height());
        // The group box does not follow its row's width by itself, so it is narrowed separately.
        if (auto *group = row->findChild<QGroupBox *>())
            group->resize(row->width(), group->height());
    }
    return content;
}

QWidget *progressColumn(ConversionDialog &dialog, int height)
{
    const KindRow *first = dialog.row(Kind::Original);
    const int barWidth = first->progress()->width();
    const int counterWidth = first->counter()->width();
    auto *column = new QWidget(&dialog);
    column->resize(gap + barWidth + gap + counterWidth + gap, height);
    const auto &kinds = kindsInDialogOrder();
    const int titleHeight = toPixelsY(9);
    const int barHeight = first->progress()->height();
    // The kinds share the height evenly, but are never spread wider than title, bar and three
    // gaps. If 8 kinds had 240 pixels, with a title of 15 and a bar of 12, the share of 30 would
    // win over 39.
    const int pitch = qMin(height / int(kinds.size()), titleHeight + barHeight + 3 * gap);
    int top = gap;
    for (Kind kind : kinds) {
        auto *title = new QLabel(QString::fromUtf8(kindDescription(kind).title), column);
        title->setGeometry(gap, top, column->width() - 2 * gap, titleHeight);
        KindRow *row = dialog.row(kind);
        // From here on the column owns the bar and counter as their Qt parent; the new parent also
        // hides them, hence the show() calls below.
        row->progress()->setParent(column);
        row->progress()->setGeometry(gap, top + titleHeight, barWidth, barHeight);
        row->counter()->setParent(column);
        row->counter()->setGeometry(2 * gap + barWidth, top + titleHeight, counterWidth, barHeight);
        row->progress()->show();
        row->counter()->show();
        top += pitch;
    }
    return column;
}

void layOutStrip(ConversionDialog &dialog, int top, int width)
{
    int left = margin;
    for (QWidget *control : bottomStrip(dialog)) {
        if (control == dialog.cancelButton())
            continue;
        // Centres lower controls on the start button: with a button 30 high and a check box of 20,
        // dy is 5.
        const int dy = (dialog.startButton()->height() - control->height()) / 2;
        control->move(left, top + dy);
        left += control->width() + toPixelsX(5);
    }
    dialog.cancelButton()->move(width - margin - dialog.cancelButton()->width(), top);
}

} // namespace

namespace SmallScreenLayout {

bool apply(ConversionDialog &dialog, QSize room)
{
    if (dialog.width() <= room.width() && dialog.height() <= room.height())
        return false;
    const int barHeight = dialog.statusBar() ? dialog.statusBar()->height() : 0;
    const int stripHeight = dialog.startButton()->height() + 2 * margin;
    // In a room 480 high, with a status bar of 20 and a start button of 28, the strip takes 40 and
    // 420 remain for scrolling.
    const int scrollHeight = room.height() - barHeight - stripHeight;

    // Must come before progressColumn and layOutStrip: it measures from the bar's place in its row
    // and from the start button's old position, which those two change.
    QWidget *content = settingsContent(dialog);
    QWidget *column = progressColumn(dialog, scrollHeight);
    column->move(room.width() - column->width(), 0);
    auto *scrollArea = new QScrollArea(&dialog);
    scrollArea->setObjectName(QStringLiteral("settingsScrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of content, whose fixed size makes it scroll instead of
    // shrink.
    scrollArea->setWidget(content);
    scrollArea->setGeometry(0, 0, column->x(), scrollHeight);
    layOutStrip(dialog, scrollHeight + margin, room.width());
    // Needed where the dialog is shown already; before, they show with it.
    column->show();
    scrollArea->show();

    // The old size limits are lifted first, because resize() is held within them.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.resize(room);
    return true;
}

} // namespace SmallScreenLayout
