// Thumbnails that a scan located inside a photo (a carved one, or a deleted
// or foreign entry whose first sector it probed): each written as a JPEG
// file of its own beside the saved photo.
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SafeName.h"

#include "recovery/results/tagNTDIR.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

// The name with its extension replaced by "jpg" (added when it has none).
QString JpegName(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".jpg");
}

// Largest thumbnail taken: a located length beyond this is no thumbnail.
constexpr unsigned int kMaxThumbnailBytes = 16u << 20;

}

void QSavingFilesThread::SaveThumbnail(const tagNTDIR* entry, const QString& name, const ByteReader& readBytes)
{
    if (!entry || !entry->pCarveExtra)
        return;
    const tagExtentInfo& info = *entry->pCarveExtra;
    const struct
    {
        unsigned long long offset;
        unsigned long long length;
    } places[2] = {{info.dwPreviewOffset, info.dwPreviewLength},
                   {static_cast<uint32_t>(info.nThumbnailOffset), static_cast<uint32_t>(info.nThumbnailLength)}};
    for (int i = 0; i < 2; ++i) {
        if (places[i].offset == 0 || places[i].length == 0 || places[i].length > kMaxThumbnailBytes)
            continue;
        const QString prefix = QStringLiteral("T%1-").arg(i + 1);
        // The plain name, then the start in front, then the first free
        // numbered form: an existing file is never written over.
        QString target = SafeName(prefix + JpegName(name));
        if (CurrentFolder().Exists(target)) {
            const QString placed = prefix + QString::number(entry->qwStartLocation) + QLatin1Char('-') + JpegName(name);
            target = SafeName(placed);
            if (CurrentFolder().Exists(target))
                target = DestinationFolder::FirstFreeCopyName(CurrentFolder().Descriptor(), placed);
            if (target.isEmpty()) {
                NoteDestinationFailure(errno);
                return;
            }
        }

        std::vector<unsigned char> data(static_cast<size_t>(places[i].length));
        if (!readBytes(places[i].offset, data.data(), static_cast<unsigned int>(data.size())))
            continue;
        // Known damaged starts of some camera previews.
        const QString upper = name.toUpper();
        if (upper.endsWith(QLatin1String(".ERF")) && data[0] == 0xEE)
            data[0] = 0xFF;
        if (upper.endsWith(QLatin1String(".MRW")) && data.size() > 2 && data[1] == 0xD8 && data[2] == 0xFF) {
            data[0] = 0xFF;
            data[1] = 0xD8;
        }
        const int fd = CurrentFolder().CreateFile(target);
        if (fd < 0)
            continue;
        const bool written = WriteAll(fd, data.data(), data.size());
        // A thumbnail cut short by a full destination is no picture: it goes,
        // and the write failure noted stops the save with its reason.
        if (::close(fd) != 0 || !written) {
            CurrentFolder().RemoveFile(target);
            continue;
        }
        ChageDateTimeOfSavedFile(entry, target);
    }
}
