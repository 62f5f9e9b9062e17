// SQLite databases: the header states the page size and the page count.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"

namespace {

constexpr uint64_t kSqliteHeader = 100;

} // namespace

bool RawFileSys::SQLite(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * 512u);
    if (!w.Load(0) || !w.Matches(0, "SQLite format 3", 16))
        return false;
    // 1 stands for 65536, which the field can't hold.
    const uint64_t pageSize = w.U16(16, true) == 1 ? 65536 : w.U16(16, true);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    // The payload fractions are fixed by the format.
    if (w.U8(21) != 64 || w.U8(22) != 32 || w.U8(23) != 32)
        return false;
    // The page count holds only when the change counter it was written with
    // is the file's: writers before it was kept leave other values there,
    // and such a database is not measured by its header.
    const uint64_t pages = w.U32(28, true);
    if (pages == 0 || w.U32(24, true) != w.U32(92, true) || w.Valid() < kSqliteHeader)
        return false;
    result.SetSize(pageSize * pages);
    result.FinishExtent();
    if (exact)
        *exact = true;
    return true;
}
