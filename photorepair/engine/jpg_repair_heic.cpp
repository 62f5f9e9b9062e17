// HEIC repair: a damaged photo whose boxes still stand in a known order gets
// a new header from the stored templates; one whose header is lost gets the
// header of a sound sample photo of the same device. Its surviving tiles go
// behind the new header. Inputs and samples are only read.

#include "photorepair/engine/jpg_repair.h"

#include "photorepair/engine/OutputNames.h"
#include "photorepair/heic/HeicBoxOrder.h"
#include "photorepair/heic/HeicHeader.h"
#include "photorepair/heic/HeicTileCopy.h"
#include "photorepair/heic/HeicTiles.h"
#include "photorepair/raw/RawSource.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

FILE* OpenRead(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

uint32_t SizeOf(RawSource& source)
{
    return uint32_t(std::min<uint64_t>(source.Size(), UINT32_MAX));
}

HeicBoxOrder::Order OrderOf(const HeicState& state)
{
    if (state.scanHeader_Iphone)
        return HeicBoxOrder::Iphone;
    return state.scanHeader_Android ? HeicBoxOrder::Android : HeicBoxOrder::None;
}

void SetOrder(HeicState& state, HeicBoxOrder::Order order)
{
    if (order == HeicBoxOrder::Iphone)
        state.scanHeader_Iphone = 1;
    else if (order == HeicBoxOrder::Android)
        state.scanHeader_Android = 1;
}

void PutBig32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// The extents of the tile items, from the tiles the copy appended at
// `tileData`: the census counts tiles the copy passes over (in the Android
// order those opening with 28 01 AF 84) and knows nothing of other units
// between tiles, so its sizes would point the items at the wrong bytes.
// Items past the tiles appended keep what the header gave them.
bool SetTileExtents(FILE* out, uint32_t itemsAt, uint64_t tileData, const std::vector<HeicTileCopy::Extent>& tiles)
{
    const off_t end = ::ftello(out);
    for (size_t k = 0; k < tiles.size(); ++k) {
        const uint64_t offset = tileData + tiles[k].offset;
        if (offset > UINT32_MAX)
            break; // beyond what a 4-byte extent offset can say
        unsigned char extent[8];
        PutBig32(extent, uint32_t(offset));
        PutBig32(extent + 4, tiles[k].length);
        if (::fseeko(out, off_t(itemsAt + 16 * k + 8), SEEK_SET) != 0
            || std::fwrite(extent, 1, sizeof extent, out) != sizeof extent)
            return false;
    }
    return ::fseeko(out, end, SEEK_SET) == 0;
}

// The header ends with the head of the "mdat" box the tiles were appended
// to: its 64-bit size is the last eight bytes before the tiles, written here
// from what the copy wrote.
bool SetMdatSize(FILE* out, uint64_t boxSize)
{
    const off_t end = ::ftello(out);
    const off_t copied = off_t(boxSize - HeicHeader::MdatHeadSize);
    if (end < off_t(boxSize) || ::fseeko(out, end - copied - 8, SEEK_SET) != 0)
        return false;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(boxSize >> (56 - 8 * i));
    return std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes && ::fseeko(out, end, SEEK_SET) == 0;
}

} // namespace

bool jpg_repair::Heic(QString path)
{
    m_Heic.Clear();
    m_Heic.m_HeicInFile = OpenRead(path);
    if (!m_Heic.m_HeicInFile)
        return false;
    m_Heic.m_strFileName = QFileInfo(path).fileName();
    RawSource source(m_Heic.m_HeicInFile);
    m_Heic.m_nFileSize = SizeOf(source);
    HeicTiles::Census(source, m_Heic, m_app.bStopFlag);
    if (!HeicTiles::Classify(m_Heic)) {
        m_Heic.bHeicScanFlag = 1;
        m_Heic.CloseInput();
        return false;
    }
    const HeicBoxOrder::Order order = HeicBoxOrder::Check(source, m_app.bStopFlag);
    if (order == HeicBoxOrder::None) {
        m_Heic.CloseInput();
        return false;
    }
    SetOrder(m_Heic, order);
    m_Heic.bHeicSliceFound = 1;
    return true;
}

bool jpg_repair::KeepIntactHeic(const QString& path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = input.readAll();
    const QString name = CreateHeicOutput(QFileInfo(path).completeBaseName() + ".heic", bytes);
    if (name.isEmpty()) {
        // The copy could not be made or written whole: a sample meets the same folder.
        m_app.m_bOutputWriteFailed = 1;
        return false;
    }
    FILE* out = m_Heic.m_HeicOutFile;
    m_Heic.m_HeicOutFile = nullptr;
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    if (std::fclose(out) != 0 || !written || input.error() != QFileDevice::NoError) {
        QFile::remove(m_Heic.m_strOutPath);
        m_Heic.m_strOutPath.clear();
        m_app.m_bOutputWriteFailed = 1;
        return false;
    }
    m_Heic.m_strOutPath.clear();
    m_app.m_RepairedPathList.append(name);
    return true;
}

uint32_t jpg_repair::CheckingImageType(QString path)
{
    m_Heic.Clear();
    const FileHandle file(OpenRead(path));
    if (!file)
        return 0;
    m_Heic.m_strFileName = QFileInfo(path).fileName();
    RawSource source(file.get());
    m_Heic.m_nFileSize = SizeOf(source);
    HeicTiles::Census(source, m_Heic, m_app.bStopFlag);
    HeicTiles::Classify(m_Heic);
    return m_Heic.tileCount;
}

QString jpg_repair::writeFileWithoutRef(QString path)
{
    if (!m_Heic.m_HeicInFile)
        return {};
    RawSource source(m_Heic.m_HeicInFile);
    const QByteArray header = HeicHeader::Build(source, m_Heic, OrderOf(m_Heic), m_app.bStopFlag,
                                                m_Heic.m_nTileItemsAt, m_Heic.m_nTileItems);
    if (header.isEmpty())
        return {};
    return CreateHeicOutput(QFileInfo(path).completeBaseName() + ".heic", header);
}

void jpg_repair::HeicRef(QString sample)
{
    m_Heic.scanHeader_Iphone = 0;
    m_Heic.scanHeader_Android = 0;
    const FileHandle file(OpenRead(sample));
    if (!file)
        return;
    RawSource source(file.get());
    SetOrder(m_Heic, HeicBoxOrder::Check(source, m_app.bStopFlag));
}

void jpg_repair::scanAgainForiLocation(QString damaged)
{
    m_Heic.CloseInput();
    m_Heic.tileCount = 0;
    std::fill(std::begin(m_Heic.m_nTileSize), std::end(m_Heic.m_nTileSize), 0u);
    m_Heic.m_nOffset = 0;
    m_Heic.m_HeicInFile = OpenRead(damaged);
    if (!m_Heic.m_HeicInFile)
        return;
    m_Heic.m_strFileName = QFileInfo(damaged).fileName();
    RawSource source(m_Heic.m_HeicInFile);
    m_Heic.m_nFileSize = SizeOf(source);
    HeicTiles::Census(source, m_Heic, m_app.bStopFlag);
}

// The category comes from the damaged photo's own tiles, counted here, so
// that a photo classified in between for the window cannot change it.
QString jpg_repair::writeFileWithRef(QString damaged, QString sample)
{
    m_Heic.Clear();
    HeicRef(sample);
    const FileHandle sampleFile(OpenRead(sample));
    if (!sampleFile)
        return {};
    scanAgainForiLocation(damaged);
    if (!m_Heic.m_HeicInFile)
        return {};
    HeicTiles::Classify(m_Heic);
    RawSource boxes(sampleFile.get());
    const QByteArray header = HeicHeader::Build(boxes, m_Heic, OrderOf(m_Heic), m_app.bStopFlag,
                                                m_Heic.m_nTileItemsAt, m_Heic.m_nTileItems);
    if (header.isEmpty())
        return {};
    return CreateHeicOutput(QFileInfo(damaged).fileName(), header);
}

bool jpg_repair::WriteFileData(QString name)
{
    bool wrote = false;
    if (m_Heic.m_HeicInFile && m_Heic.m_HeicOutFile) {
        RawSource source(m_Heic.m_HeicInFile);
        FILE* out = m_Heic.m_HeicOutFile;
        const off_t tileData = ::ftello(out);
        std::vector<HeicTileCopy::Extent> tiles;
        const uint64_t copied = HeicTileCopy::Append(source, m_Heic, out, m_app.bStopFlag, tiles, m_Heic.m_nTileItems);
        wrote = copied > 0 && tileData > 0 && SetTileExtents(out, m_Heic.m_nTileItemsAt, uint64_t(tileData), tiles)
                && SetMdatSize(out, HeicHeader::MdatHeadSize + copied) && std::fflush(out) == 0 && !std::ferror(out);
    }
    m_Heic.tileCount = 0;
    m_Heic.scanHeader_Iphone = m_Heic.scanHeader_Android = 0;
    m_Heic.CloseInput();
    const bool closed = m_Heic.m_HeicOutFile && std::fclose(m_Heic.m_HeicOutFile) == 0;
    m_Heic.m_HeicOutFile = nullptr;
    // A header without tiles, or tiles without a header, is no repair.
    if (!wrote || !closed) {
        if (!m_Heic.m_strOutPath.isEmpty())
            QFile::remove(m_Heic.m_strOutPath);
        m_Heic.m_strOutPath.clear();
        return false;
    }
    m_Heic.m_strOutPath.clear();
    m_app.m_RepairedPathList.append(name);
    return true;
}

// A new file in "HEIC_Repaired" of the run's folder (the folder itself when
// the sub-folder cannot be made), holding the header; the name a file of an
// earlier input already has takes the clash rule. Created exclusively, so a
// link planted under the name is never followed. Returns the file name.
QString jpg_repair::CreateHeicOutput(const QString& name, const QByteArray& header)
{
    EnsureRepairedFolder();
    QDir folder(m_app.m_TempFolderPath);
    if (folder.mkdir("HEIC_Repaired") || folder.exists("HEIC_Repaired"))
        folder.cd("HEIC_Repaired");
    const QString path = OutputNames::UniquePath(folder.absolutePath() + "/" + name);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    FILE* out = ::fdopen(fd, "w+b");
    if (!out) {
        ::close(fd);
        QFile::remove(path);
        return {};
    }
    if (std::fwrite(header.constData(), 1, size_t(header.size()), out) != size_t(header.size())) {
        std::fclose(out);
        QFile::remove(path);
        return {};
    }
    m_Heic.CloseOutput();
    m_Heic.m_HeicOutFile = out;
    m_Heic.m_strOutPath = path;
    return QFileInfo(path).fileName();
}
