/*
 * Walks a list widget in order, giving visible photos their pictures and other items an icon of
 * the same size. Run() lets events in before each item and compares the generation with the one it
 * started from before it uses an item again. The size stored in each finished item lets a later
 * pass skip photos that are already loaded.
 */
#include "recovery/preview/ThumbnailPass.h"

#include "recovery/widgets/ResultViews.h"

#include <QCoreApplication>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace {

// The picture keeps its proportions: fitted into the square cell and
// centred on a transparent one, so a wide photo is not drawn squeezed.
void SetPicture(ImageItem& item, const QImage& image, int size)
{
    // With a size of 100, a 400 x 200 photo is fitted to 100 x 50 and drawn at (0, 25).
    const QImage fitted = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (fitted.isNull())
        return;
    QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted);
    painter.end();
    const QPixmap pixmap = QPixmap::fromImage(square);
    if (!pixmap.isNull())
        item.setIcon(QIcon(pixmap));
}

} // namespace

bool ThumbnailPass::Run(QListWidget& list, int size, const PhotoTest& isPhoto, const IconMaker& icon,
                        const PhotoLoader& load)
{
    // Reached when an event handled inside a running pass asks for another; true then means that
    // no list change was seen, not that pictures were loaded.
    if (m_running)
        return true;
    m_running = true;
    const unsigned long long generation = m_generation;
    const auto changed = [&] { return m_generation != generation; };
    // Disabled until the end of the pass. The loop is left by break and not by return, so that
    // this and m_running are restored.
    list.verticalScrollBar()->setEnabled(false);
    const int height = list.viewport()->height();
    bool finished = true;

    for (int index = 0; index < list.count(); ++index) {
        QCoreApplication::processEvents();
        if (changed()) {
            finished = false;
            break;
        }
        // Taken again by index after every pass of the event loop.
        auto* item = dynamic_cast<ImageItem*>(list.item(index));
        if (!item)
            continue;
        // Icons are made again in each pass, without a test of whether the item is in view.
        if (!isPhoto(*item)) {
            SetPicture(*item, icon(*item, size), size);
            item->m_nIconWidth = static_cast<unsigned int>(size);
            item->m_nIconHeight = static_cast<unsigned int>(size);
            continue;
        }
        if (item->IsImageLoaded() && int(item->m_nIconWidth) == size)
            continue;
        const QRect place = list.visualItemRect(item);
        if (place.top() < 0 && place.bottom() < 0)
            continue;
        // Photos further on are taken to lie lower still, so the first one that starts below the
        // view ends the pass.
        if (place.top() >= height)
            break;
        list.setIconSize(QSize(size, size));
        const std::optional<QImage> picture = load(*item);
        // If events ran inside load(), the item may already be deleted, so this check comes before
        // it is touched.
        if (changed()) {
            finished = false;
            break;
        }
        if (!picture)
            continue;
        if (!picture->isNull())
            SetPicture(*item, *picture, size);
        item->m_nIconWidth = static_cast<unsigned int>(size);
        item->m_nIconHeight = static_cast<unsigned int>(size);
        // Also set when the picture was null, so a photo that cannot be decoded is not tried again
        // at this size.
        item->m_bImageLoaded = true;
    }

    list.verticalScrollBar()->setEnabled(true);
    m_running = false;
    return finished;
}
