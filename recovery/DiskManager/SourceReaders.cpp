#include "recovery/DiskManager/SourceReaders.h"

#include <unistd.h>

#include <array>
#include <utility>

namespace {

// A scan reads one source, a save one or two (the volume and the whole disk
// of a lost partition): a few slots suffice, the oldest gives way.
constexpr std::size_t kSlots = 4;

struct KeptReaders
{
    int depth = 0;
    unsigned long long serial = 0;   // of the outermost scope begun last
    std::size_t next = 0;
    std::array<std::pair<QString, int>, kSlots> kept = Empty();

    static std::array<std::pair<QString, int>, kSlots> Empty()
    {
        std::array<std::pair<QString, int>, kSlots> empty;
        empty.fill({QString(), -1});
        return empty;
    }

    void CloseAll()
    {
        for (auto& slot : kept) {
            if (slot.second >= 0)
                close(slot.second);
            slot = {QString(), -1};
        }
        next = 0;
    }
};

thread_local KeptReaders t_readers;

} // namespace

SourceReaderScope::SourceReaderScope()
{
    if (t_readers.depth++ == 0)
        ++t_readers.serial;
}

SourceReaderScope::~SourceReaderScope()
{
    if (--t_readers.depth == 0)
        t_readers.CloseAll();
}

int KeptSourceReader(const QString& path, int (*open)(const QString& path))
{
    KeptReaders& readers = t_readers;
    if (readers.depth == 0)
        return 0;
    for (const auto& slot : readers.kept)
        if (slot.second >= 0 && slot.first == path)
            return slot.second;
    // A failed open is not kept: a device that comes back is opened again.
    const int fd = open(path);
    if (fd < 0)
        return -1;
    auto& slot = readers.kept[readers.next];
    if (slot.second >= 0)
        close(slot.second);
    slot = {path, fd};
    readers.next = (readers.next + 1) % kSlots;
    return fd;
}

unsigned long long SourceReaderScopeSerial()
{
    return t_readers.depth == 0 ? 0 : t_readers.serial;
}
