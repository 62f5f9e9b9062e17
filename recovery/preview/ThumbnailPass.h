#pragma once

#include <QImage>

#include <functional>
#include <optional>

class QListWidget;
class ImageItem;

// Replaces the icons of the thumbnail view by pictures of the visible photos.
// The pass processes events between items, so the list may be cleared or
// refilled meanwhile: every change of the list's contents bumps the
// generation, and the pass stops as soon as it sees a generation other than
// its own, never touching an item of the old list.
class ThumbnailPass
{
public:
    // The decoded picture of a photo item (extracted, converted, decoded);
    // nothing when no found entry matches the item, which then stays as it
    // is, not even marked loaded, so a later pass tries it again.
    using PhotoLoader = std::function<std::optional<QImage>(const ImageItem&)>;
    // Whether an item shows a photo (its own picture) or an icon.
    using PhotoTest = std::function<bool(const ImageItem&)>;
    // The icon of a non-photo item at the thumbnail size.
    using IconMaker = std::function<QImage(const ImageItem&, int)>;

    // Called whenever the list is cleared or refilled.
    void ListChanged() { ++m_generation; }
    unsigned long long Generation() const { return m_generation; }
    bool Running() const { return m_running; }

    // One pass over `list` at `size` x `size` pixels; returns false when it
    // stopped because the list changed under it.
    bool Run(QListWidget& list, int size, const PhotoTest& isPhoto, const IconMaker& icon, const PhotoLoader& load);

private:
    unsigned long long m_generation = 0;
    bool m_running = false;
};
