/*
 * Chooses which entries get pictures next and hands them to the maker. pump drives it: it starts
 * previews for the visible cells, fills the free slots with what nextWanted picks, then trims.
 * Each pick is worked out afresh from the maker's state; start marks the entry pending at once, so
 * the next pick passes over it.
 */
#include "canvas/ThumbnailScheduler.h"

#include "canvas/ThumbnailMaker.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

namespace {
// Thumbnails are made ahead for this many screens above and below the one in view.
constexpr int prefetchPages = 2;
} // namespace

ThumbnailScheduler::ThumbnailScheduler(ThumbnailMaker &maker)
    : m_maker(maker)
{ }

int ThumbnailScheduler::count() const
{
    return m_pictures ? m_pictures->size() : 0;
}

const PictureEntry *ThumbnailScheduler::entryAt(int index) const
{
    // A list that has gone counts as empty, so m_pictures is not followed when null.
    return index >= 0 && index < count() ? m_pictures->at(index) : nullptr;
}

bool ThumbnailScheduler::wantsThumbnail(const PictureEntry &entry) const
{
    const quint64 id = entry.id();
    // A thumbnail made for smaller cells is made again at the size they have now.
    return entry.hasImage()
            && (!m_maker.hasThumbnail(id) || m_maker.showsPreview(id) || m_maker.isTooSmall(entry))
            && !m_maker.isFailed(id);
}

bool ThumbnailScheduler::isBlank(const PictureEntry &entry) const
{
    return entry.hasImage() && !m_maker.hasThumbnail(entry.id()) && !m_maker.isFailed(entry.id());
}

bool ThumbnailScheduler::wantsPreview(const PictureEntry &entry) const
{
    return isBlank(entry) && !m_maker.triedPreview(entry.id()) && !m_maker.isPending(entry.id());
}

bool ThumbnailScheduler::canStart(int index) const
{
    const PictureEntry *entry = entryAt(index);
    return entry && wantsThumbnail(*entry) && !m_maker.isBusyOrFailed(entry->id());
}

int ThumbnailScheduler::missingIn(IndexRange range) const
{
    int missing = 0;
    for (int i = range.first; i <= range.last; ++i) {
        const PictureEntry *entry = entryAt(i);
        missing += entry && wantsThumbnail(*entry) ? 1 : 0;
    }
    return missing;
}

int ThumbnailScheduler::blankIn(IndexRange range) const
{
    int blank = 0;
    for (int i = range.first; i <= range.last; ++i) {
        const PictureEntry *entry = entryAt(i);
        blank += entry && isBlank(*entry) ? 1 : 0;
    }
    return blank;
}

IndexRange ThumbnailScheduler::prefetchRange(IndexRange visible) const
{
    const int held = m_maker.thumbnailsInBudget();
    const auto around = [&](int margin) {
        return IndexRange {qMax(0, visible.first - margin),
                           qMin(count() - 1, visible.last + margin)};
    };
    // The widest margin whose range the budget holds, found by halving.
    int fitting = 0;
    // One past the widest margin allowed. With cells 100 to 109 of a long list in view and 30
    // held, the search runs between 0 and 21: 10 gives 30 cells and fits, 15, 12 and 11 do not, so
    // the result is 90 to 119. Margin 0 is never tested, so the visible cells stay in the range
    // even when the budget is smaller.
    int tooMany = prefetchPages * qMax(1, visible.last - visible.first + 1) + 1;
    while (tooMany - fitting > 1) {
        const int middle = (fitting + tooMany) / 2;
        (around(middle).last - around(middle).first + 1 <= held ? fitting : tooMany) = middle;
    }
    return around(fitting);
}

int ThumbnailScheduler::nextWanted(IndexRange visible) const
{
    bool previewsUnderWay = false;
    for (int i = visible.first; i <= visible.last; ++i) {
        // An entry whose preview is being made counts as busy, so its thumbnail waits for that.
        if (canStart(i))
            return i;
        const PictureEntry *entry = entryAt(i);
        previewsUnderWay = previewsUnderWay || (entry && m_maker.makesPreview(entry->id()));
    }
    // Cells out of view wait until those in view have their previews, so that no thumbnail
    // out of view gets ahead of one in view.
    if (previewsUnderWay)
        return -1;
    const IndexRange prefetch = prefetchRange(visible);
    for (int i = visible.last + 1; i <= prefetch.last; ++i) {
        if (canStart(i))
            return i;
    }
    for (int i = qMin(visible.first, count()) - 1; i >= prefetch.first; --i) {
        if (canStart(i))
            return i;
    }
    return -1;
}

void ThumbnailScheduler::pump(IndexRange visible)
{
    for (int i = visible.first; i <= visible.last; ++i) {
        const PictureEntry *entry = entryAt(i);
        if (entry && wantsPreview(*entry))
            m_maker.startPreview(*entry);
    }
    // Only pending thumbnails take up slots; the previews queued above do not.
    for (int slots = m_maker.freeSlots(); slots > 0; --slots) {
        const int index = nextWanted(visible);
        if (index < 0)
            break;
        m_maker.start(*entryAt(index));
    }
    // The cache gets a count, not the range: it spares that many of the most recent pictures.
    m_maker.trimMemory(prefetchRange(visible).count());
}
