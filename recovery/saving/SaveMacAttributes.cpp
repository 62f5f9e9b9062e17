// What a Mac volume keeps beside a file's bytes, saved beside the file: the
// resource fork and the Finder information in an AppleDouble file "._name",
// the other extended attributes as "user." attributes of the saved file.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsAttributes.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/saving/ApfsExtentReader.h"
#include "recovery/saving/AppleDouble.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SafeName.h"

#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Linux keeps at most 64 KiB in one attribute.
constexpr uint64_t kMaxAttributeBytes = 65536;

} // namespace

// Writes the header first, then pulls the fork from the resource callback piece by piece until
// resourceSize bytes are out. It answers true only when the header, the whole fork and the close
// all succeeded. With a resourceSize of 0 the callback is not called, so a caller with no fork may
// pass an empty one.
bool QSavingFilesThread::WriteAppleDouble(const tagNTDIR* entry, const QString& target,
                                          const unsigned char* finderInfo, uint64_t resourceSize,
                                          const PieceSource& resource, int* lastAnswer)
{
    // The AppleDouble entry length is 32-bit: a larger fork cannot be kept.
    if (resourceSize > 0xFFFFFFFFull)
        return false;
    const int fd = CurrentFolder().CreateFile(SafeName(QStringLiteral("._") + target));
    if (fd < 0)
        return false;
    // The header states the full fork length before a byte of the fork is read, so a copy that
    // stops early must be answered as false.
    const QByteArray header = AppleDoubleFinderInfo(finderInfo, static_cast<uint32_t>(resourceSize));
    bool written = WriteAll(fd, reinterpret_cast<const unsigned char*>(header.constData()),
                            static_cast<size_t>(header.size()));
    uint64_t left = resourceSize;
    const unsigned char* piece = nullptr;
    size_t length = 0;
    while (written && left > 0) {
        if (!PollAbort(target, lastAnswer) || !resource(&piece, &length))
            break;
        // A source may hand over more than the fork still needs. For a fork of 5000 bytes in
        // pieces of 4096, the second take is 904 and the rest of that piece is dropped.
        const size_t take = length < left ? length : static_cast<size_t>(left);
        written = WriteAll(fd, piece, take);
        left -= take;
    }
    // Dated as the file it goes with, not as the moment of the save.
    timespec modified{};
    // Only a whole file is dated, and through the descriptor, so this has to come before the
    // close.
    if (written && left == 0 && SavedFileTime(entry, &modified)) {
        const timespec times[2] = {modified, modified};
        ::futimens(fd, times);
    }
    // A write error can surface as late as the close, so its result counts too.
    written &= ::close(fd) == 0;
    return written && left == 0;
}

// Linux lets ordinary programs set attributes on files under the "user." prefix:
// com.apple.quarantine becomes user.com.apple.quarantine. The result of each call is not looked
// at, so a target that refuses attributes does not change the outcome of the file.
void QSavingFilesThread::KeepAttributes(const QString& target,
                                        const std::vector<std::pair<QByteArray, QByteArray>>& attributes)
{
    for (const auto& [name, value] : attributes)
        CurrentFolder().SetAttribute(target, QByteArray("user.") + name, value);
}

// Plain attributes go to the saved file first, then the fork and the Finder information go into
// one AppleDouble file. The answer is false only when a resource fork exists and could not be kept
// whole; a plain attribute that is left out does not change it.
bool QSavingFilesThread::SaveApfsAttributes(const tagNTDIR* entry, const QAPFS& engine, const ApfsAttributeSet& set,
                                            const QString& target, int* lastAnswer)
{
    // The bytes of an attribute, from its record or through its stream.
    auto streamReader = [&engine](const ApfsAttribute& a) {
        _APFSExtentsOfFile stream{};
        stream.pExtents = a.extents;
        return std::make_unique<ApfsExtentReader>(&stream, ApfsExtentReader::GeometryOf(engine), a.streamSize,
                                                  pApp.m_strSaveSourcePath);
    };
    std::vector<std::pair<QByteArray, QByteArray>> plain;
    for (const ApfsAttribute& a : set.items) {
        // These two travel in the AppleDouble file below and are not repeated as plain attributes.
        if (a.name == ApfsAttributeNames::kResourceFork || a.name == ApfsAttributeNames::kFinderInfo)
            continue;
        QByteArray value = a.value;
        if (a.inStream) {
            // The size is checked before reading, so a large stream is not gathered in memory only
            // to be refused. A stream of exactly 65536 bytes still passes.
            if (a.streamSize > kMaxAttributeBytes)
                continue;
            auto reader = streamReader(a);
            const unsigned char* piece = nullptr;
            size_t length = 0;
            while (reader->Next(&piece, &length))
                value.append(reinterpret_cast<const char*>(piece), static_cast<int>(length));
            // A value that could not be read to its end is left out rather than kept cut short.
            if (reader->BytesLeft() != 0)
                continue;
        }
        plain.emplace_back(a.name, value);
    }
    KeepAttributes(target, plain);

    const ApfsAttribute* fork = set.Find(ApfsAttributeNames::kResourceFork);
    const ApfsAttribute* finder = set.Find(ApfsAttributeNames::kFinderInfo);
    // Stays all zeros when the Finder information is absent or shorter than the 8 bytes copied
    // here.
    unsigned char finderInfo[8] = {};
    if (finder && finder->value.size() >= 8)
        memcpy(finderInfo, finder->value.constData(), sizeof finderInfo);
    // Without a fork the AppleDouble file is made only for a known type and creator, and failing
    // to write it does not fail the save.
    if (!fork) {
        if (finder && KnownTypeAndCreator(finderInfo))
            WriteAppleDouble(entry, target, finderInfo, 0, {}, lastAnswer);
        return true;
    }
    if (!fork->inStream) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(fork->value.constData());
        const auto size = static_cast<size_t>(fork->value.size());
        // A fork held in the record is one single piece: the first call hands it over, and the
        // flag makes any later call report the end.
        bool given = false;
        return WriteAppleDouble(entry, target, finderInfo, size, [&](const unsigned char** piece, size_t* length) {
            if (given)
                return false;
            given = true;
            *piece = bytes;
            *length = size;
            return true;
        }, lastAnswer);
    }
    auto reader = streamReader(*fork);
    // Checked before WriteAppleDouble, so that no "._" file is created for a fork with nothing to
    // read it from.
    if (!reader->HasExtents())
        return false;
    const bool whole = WriteAppleDouble(
        entry, target, finderInfo, fork->streamSize,
        [&reader](const unsigned char** piece, size_t* length) { return reader->Next(piece, length); }, lastAnswer);
    // Counted whether or not the fork came out whole.
    m_report.unreadableSectors += reader->UnreadableSectors();
    return whole;
}
