/*
 * Makes damaged photos, runs the repair engine on them and measures what comes out. A fixture's
 * bytes are split into header segments, the damage functions overwrite table values at those
 * offsets without changing any length, and the repaired file is compared with the original by
 * command-line tools. The state of a run lives in the caller's ZuderazTalwickApp: PrepareRun has
 * to set it before RunRepair, and the segment and stray-byte lists are read from it after a walk.
 */
#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/engine/tagMainList.h"
#include "platform/tools/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The second test
// is nested because a preprocessor without __has_feature could not parse the call.
#define REPAIR_TESTS_SEE_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPAIR_TESTS_SEE_ALLOCATIONS 1
#endif
#endif

#ifdef REPAIR_TESTS_SEE_ALLOCATIONS
// From the sanitizer's allocator interface, which not every compiler ships
// as a header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*));

namespace {

// The hooks stay installed once set, so this flag limits the measurement to the body being
// watched.
std::atomic<bool> watchingAllocations{false};
std::atomic<std::size_t> largestAllocation{0};

// Runs inside the allocator on whichever thread allocates, so it uses atomics and must not
// allocate anything itself.
void NoteAllocation(const volatile void*, std::size_t size)
{
    if (!watchingAllocations.load(std::memory_order_relaxed))
        return;
    std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
    // A failed exchange reloads seen. If 500 is to replace 100 but another thread has just stored
    // 800, seen becomes 800 and the loop ends with the larger value kept.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}

void NoteRelease(const volatile void*) {}

} // namespace
#endif

QString JpegFixture(const QString& name)
{
    // The static initialiser runs the script once per process, on the first request. A failing
    // script is therefore reported only in the test that asked first, and the folder is returned
    // all the same.
    static const QString folder = [] {
        const QString dir = QString(SUITE_FIXTURE_DIR) + "/jpegs";
        const ToolOutput made = ToolRunner::Run(
            "bash", {QString(SUITE_SOURCE_DIR) + "/tests/fixtures/make-jpegs.sh", dir});
        EXPECT_EQ(made.exitCode, 0) << made.text.constData();
        return dir;
    }();
    return folder + "/" + name;
}

void PrepareRun(ZuderazTalwickApp& app)
{
    app.m_TempFolderPath = app.RunSubfolder("RepairedFiles");
    app.bStopFlag = 0;
    app.bRepairInProgress = 1;
}

void RunRepair(ZuderazTalwickApp& app, const QString& path)
{
    app.m_CurrentFilePath = path;
    app.m_CurrentFileName = QFileInfo(path).fileName();
    app.m_CurrentSuffix = QFileInfo(path).suffix();
    jpg_repair(app).repairing(app.m_CurrentFilePath);
}

// The repaired file is expected under the input's own name, and the name is appended directly, so
// m_TempFolderPath has to end in a separator. The path is returned even if the file is absent;
// that only records a test failure.
QString RepairAs(ZuderazTalwickApp& app, TestTree& tree, const QString& name, const QByteArray& bytes)
{
    PrepareRun(app);
    RunRepair(app, tree.Write(name, bytes));
    const QString repaired = app.m_TempFolderPath + name;
    EXPECT_TRUE(QFileInfo::exists(repaired));
    return repaired;
}

void WalkPhoto(ZuderazTalwickApp& app, const QString& path)
{
    jpg_repair engine(app);
    engine.EmptyMemoryAllocation();
    app.m_CurrentFilePath = path;
    app.m_JpegFile = std::fopen(QFile::encodeName(path).constData(), "rb");
    // ASSERT leaves this function only, so the calling test carries on after a file that would not
    // open.
    ASSERT_NE(app.m_JpegFile, nullptr) << path.toStdString();
    app.m_CurrentFileSize = jpg_repair::GetFileSize(app.m_JpegFile);
    engine.TraverseExistingJpgFile(path, app.m_JpegFile, 0);
    std::fclose(app.m_JpegFile);
    app.m_JpegFile = nullptr;
}

std::vector<std::pair<unsigned, long long>> Segments(const ZuderazTalwickApp& app)
{
    std::vector<std::pair<unsigned, long long>> list;
    // Two, the size of a marker word, is taken off llPosition: a record at 4 is listed at 2.
    for (const tagMainList* r = app.m_MainListHead; r; r = r->pNext)
        list.emplace_back(MarkerWord(r), static_cast<long long>(r->llPosition) - 2);
    return list;
}

std::vector<long long> StrayBytes(const ZuderazTalwickApp& app)
{
    std::vector<long long> list;
    for (const tagStrayByte* s = app.m_NodeListHead; s; s = s->pNext)
        list.push_back(s->llDistance);
    return list;
}

// Any text from djpeg counts as a complaint, even with exit code 0. The picture goes to /dev/null
// so that it does not mix with that text.
bool DecodesCleanly(const QString& path)
{
    const ToolOutput out = ToolRunner::Run("djpeg", {"-outfile", "/dev/null", path});
    return out.started && out.exitCode == 0 && out.text.trimmed().isEmpty();
}

namespace {

// ImageMagick reads "name[1]" as a frame of "name": compare copies under
// plain names.
struct PlainCopies
{
    // The copies vanish with dir, so the object must outlive the comparison. A failed copy is not
    // reported here; the comparison then finds no file to read.
    PlainCopies(const QString& a, const QString& b)
    {
        QFile::copy(a, dir.filePath("a.jpg"));
        QFile::copy(b, dir.filePath("b.jpg"));
    }
    QString A() const { return dir.filePath("a.jpg"); }
    QString B() const { return dir.filePath("b.jpg"); }
    QTemporaryDir dir;
};

} // namespace

// Reads the count from the first word of the output and does not consult the exit code, since
// compare also exits non-zero when pictures merely differ. Output that does not start with a whole
// number gives -1.
long long DifferingPixels(const QString& a, const QString& b)
{
    const PlainCopies files(a, b);
    const ToolOutput out = ToolRunner::Run("compare", {"-metric", "AE", files.A(), files.B(), "null:"});
    bool ok = false;
    const long long n = out.text.trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? n : -1;
}

double Psnr(const QString& a, const QString& b)
{
    const PlainCopies files(a, b);
    const ToolOutput out = ToolRunner::Run("compare", {"-metric", "PSNR", files.A(), files.B(), "null:"});
    // The figure comes first; a decoder warning on a damaged picture may
    // follow it on the same line.
    const QRegularExpressionMatch figure =
        QRegularExpression(QStringLiteral("^\\s*(inf|[0-9]+(\\.[0-9]+)?)")).match(QString::fromUtf8(out.text));
    if (!figure.hasMatch())
        return -1;
    // Identical pictures give "inf", returned as 1000 so that a minimum can still be tested
    // against it; -1 means no figure was found.
    return figure.captured(1) == QLatin1String("inf") ? 1000 : figure.captured(1).toDouble();
}

// Searches raw bytes, not segments, so it can also match inside a payload. Returns -1 when the
// pair does not occur.
long long FindMarker(const QByteArray& bytes, unsigned marker, long long from)
{
    const char pair[2] = {char(marker >> 8), char(marker & 0xFF)};
    return bytes.indexOf(QByteArray(pair, 2), int(from));
}

// Starts after the two-byte start marker. A length counts its own two bytes but not the marker, so
// a segment at 2 with length 67 is followed by one at 71. The scan header is listed last, because
// the coded data behind it carries no lengths.
std::vector<Segment> HeaderSegments(const QByteArray& bytes)
{
    std::vector<Segment> list;
    int p = 2;
    while (p + 4 <= bytes.size()) {
        const unsigned marker = (uchar(bytes[p]) << 8) | uchar(bytes[p + 1]);
        const int length = (uchar(bytes[p + 2]) << 8) | uchar(bytes[p + 3]);
        list.push_back({marker, p, length});
        if (marker == 0xFFDA)
            break;
        p += 2 + length;
    }
    return list;
}

std::vector<QByteArray> HeaderSegmentsOf(const QByteArray& bytes, unsigned marker)
{
    std::vector<QByteArray> list;
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker == marker)
            list.push_back(bytes.mid(s.offset, s.length + 2));
    }
    return list;
}

QByteArray Bytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// The 5 skips marker, length and identifier, so index 63 falls on the last byte of a one-table
// segment; only the first table of a longer segment is changed. In a Huffman segment the symbols
// start at 21, so 26 is the sixth one, and the code counts before it stay intact.
QByteArray DamageTables(QByteArray bytes)
{
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker == 0xFFDB) {
            // Past the 25 values that are compared, and one inside them: the
            // table is then found over the longest agreeing prefix.
            for (int i = 30; i < 64; i += 3)
                bytes[s.offset + 5 + i] = char(0x7F);
            bytes[s.offset + 5 + 22] = char(0x7E);
        } else if (s.marker == 0xFFC4) {
            for (int i = s.offset + 26; i < s.offset + 2 + s.length; i += 4)
                bytes[i] = char(uchar(bytes[i]) ^ 0x5A);
        }
    }
    return bytes;
}

QByteArray DamageQuantisation(QByteArray bytes)
{
    // Damage keeps every length, so the offsets found in one copy hold in the other, and only the
    // quantisation segments are taken over.
    const QByteArray damaged = DamageTables(bytes);
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker == 0xFFDB)
            bytes.replace(s.offset, 2 + s.length, damaged.mid(s.offset, 2 + s.length));
    }
    return bytes;
}

// For Huffman tables that share a segment: stepping table by table leaves each one's class byte
// and 16 counts alone. With 12 symbols, numbers 5 and 9 change, and the next table starts 17 + 12
// = 29 bytes on.
QByteArray DamageSymbolsAndQuantisation(QByteArray bytes)
{
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker != 0xFFC4)
            continue;
        for (int t = s.offset + 4; t + 17 <= s.offset + 2 + s.length;) {
            int symbols = 0;
            for (int i = 1; i <= 16; ++i)
                symbols += uchar(bytes[t + i]);
            for (int k = 5; k < symbols; k += 4)
                bytes[t + 17 + k] = char(uchar(bytes[t + 17 + k]) ^ 0x5A);
            t += 17 + symbols;
        }
    }
    return DamageQuantisation(bytes);
}

// Counts allocations of all threads while body runs. Without the address sanitizer it returns 0,
// so an upper limit on the result then proves nothing.
std::size_t LargestAllocationDuring(const std::function<void()>& body)
{
#ifdef REPAIR_TESTS_SEE_ALLOCATIONS
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteRelease) != 0;
    EXPECT_TRUE(hooked);
    largestAllocation = 0;
    watchingAllocations = true;
    body();
    watchingAllocations = false;
    return largestAllocation;
#else
    body();
    return 0;
#endif
}

std::size_t AllocationCeiling(const QByteArray& file)
{
    // A 10,000-byte file is allowed 65,536 bytes, a 200,000-byte file its own size.
    return std::max<std::size_t>(std::size_t(file.size()), 64 * 1024);
}
