#pragma once

#include "canvas/IndexRange.h"

#include <QPointer>

class PictureEntry;
class PictureList;
class ThumbnailMaker;

// The one place that decides which cell wants a picture, and in which order the maker gets
// them: the previews of the cells in view first (the screen fills at once), then their
// thumbnails, then those below and above them, nearest first, each side a few screens but
// never more than the memory budget holds beside the screen in view (thumbnails made ahead
// only to be dropped again would be made over and over).
//
// Holds no state of its own beyond the list it looks at; the maker says what is held, under
// way and failed. Used on the user-interface thread.
class ThumbnailScheduler
{
public:
    explicit ThumbnailScheduler(ThumbnailMaker &maker);

    // Not owned, and may go before the scheduler.
    void setPictures(const PictureList *pictures) { m_pictures = pictures; }

    // The entry's cell shows less than its thumbnail at the present size (nothing, the
    // preview, or a thumbnail made for smaller cells) and making it has not failed.
    bool wantsThumbnail(const PictureEntry &entry) const;
    // The entry's cell shows nothing yet, neither preview nor thumbnail, and has not failed.
    bool isBlank(const PictureEntry &entry) const;
    // How many entries of the range want their thumbnail, or are blank.
    int missingIn(IndexRange range) const;
    int blankIn(IndexRange range) const;

    // The cells whose pictures are made and kept: those in view and up to a few screens
    // around them, as many as the budget holds.
    IndexRange prefetchRange(IndexRange visible) const;
    // Gives the maker as many jobs as it has free threads for, then trims its memory to the
    // prefetch range.
    void pump(IndexRange visible);

private:
    bool wantsPreview(const PictureEntry &entry) const;
    bool canStart(int index) const;
    int nextWanted(IndexRange visible) const;
    const PictureEntry *entryAt(int index) const;
    int count() const;

    ThumbnailMaker &m_maker;
    QPointer<const PictureList> m_pictures;
};
