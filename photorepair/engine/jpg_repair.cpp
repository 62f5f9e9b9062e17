// The engine object and its three repair jobs.

#include "photorepair/engine/jpg_repair.h"

#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/JpegRead.h"
#include "photorepair/engine/OutputNames.h"
#include "photorepair/engine/PictureData.h"
#include "photorepair/engine/SaveFile.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

using namespace JpegMarker;

namespace {

FILE* OpenRead(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

FILE* OpenWrite(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "wb+");
}

// Appends `count` bytes of `source` from `from` to the output.
void CopyRange(FILE* source, long long from, long long count, FILE* out)
{
    unsigned char buffer[1024];
    if (fseeko(source, static_cast<off_t>(from), SEEK_SET) != 0)
        return;
    while (count > 0) {
        const size_t piece = count < 1024 ? static_cast<size_t>(count) : 1024u;
        const size_t got = std::fread(buffer, 1, piece, source);
        if (got == 0)
            break;
        std::fwrite(buffer, 1, got, out);
        count -= static_cast<long long>(got);
    }
}

} // namespace

jpg_repair::jpg_repair() : jpg_repair(_pApp) {}

jpg_repair::jpg_repair(ZuderazTalwickApp& app) : QObject(nullptr), m_app(app) {}

jpg_repair::~jpg_repair() = default;

void jpg_repair::jpgSlot(QString text)
{
    emit JpgSlotCall(text);
}

// Outputs go only to the repaired-files folder: when the window has not named
// one, it is the folder "RepairedFiles" of the private run folder.
void jpg_repair::EnsureRepairedFolder()
{
    if (m_app.m_TempFolderPath.isEmpty())
        m_app.m_TempFolderPath = m_app.RunSubfolder("RepairedFiles");
    else
        QDir().mkpath(m_app.m_TempFolderPath);
}

void jpg_repair::repairing(QString)
{
    EnsureRepairedFolder();
    EmptyMemoryAllocation();
    m_app.bMarkerMatch = 0;

    m_app.m_JpegFile = OpenRead(m_app.m_CurrentFilePath);
    if (!m_app.m_JpegFile) {
        qDebug() << "error";
    } else {
        m_app.m_CurrentFileSize = GetFileSize(m_app.m_JpegFile);
        m_app.m_CurrentSuffix = QFileInfo(m_app.m_CurrentFilePath).suffix();
        const QString kind = m_app.m_CurrentSuffix.toUpper();
        const QString path = m_app.m_CurrentFilePath;
        if (kind == "JPG" || kind == "JPEG") {
            TraverseExistingJpgFile(path, m_app.m_JpegFile, 0);
            std::fclose(m_app.m_JpegFile);
            m_app.m_JpegFile = nullptr;
            SaveFile writer(m_app);
            connect(&writer, &SaveFile::showMsg, this, &jpg_repair::jpgSlot);
            writer.Save();
        } else if (kind == "CR2") ScanCR2(path);
        else if (kind == "NRW") ScanNRW(path);
        else if (kind == "ARW") ScanARW(path);
        else if (kind == "NEF") ScanNEF(path);
        else if (kind == "SR2") ScanSR2(path);
        else if (kind == "SRF") ScanSRF(path);
        else if (kind == "TIFF" || kind == "TIF") ScanTIFF(path);
        else if (kind == "CRW") ScanCRW(path);
        else if (kind == "PEF") ScanPEF(path);
        else if (kind == "ORF") ScanORF(path);
        else if (kind == "RAF") ScanRAF(path);
        else if (kind == "RW2") ScanRW2(path);
        else if (kind == "DNG") ScanDNG(path);
        else if (kind == "ERF") ScanERF(path);
        else if (kind == "MRW") ScanMRW(path);
        else if (kind == "CR3") ScanCR3Size(path);
        else if (kind == "HEIC" || kind == "HEIF") Heic(path);
    }

    EmptyMemoryAllocation();
    m_app.bThumbFound = 0;
    m_app.bReopenTempJpeg = 0;
    m_app.m_CurrentFileName.clear();
    m_app.m_CurrentFilePath.clear();
    m_app.m_RepairedFilePath.clear();
    m_app.m_Thumb1Path.clear();
    m_app.m_Thumb1Name.clear();
    m_app.m_TempJpegPath.clear();
}

// The largest picture a frame header anywhere in the photo names, in pixels:
// the main picture's, where the others are thumbnails and previews kept in
// application segments. A frame marker cannot stand in coded picture data,
// so every one met is a header.
static long long LargestFrameArea(FILE* source, long long size)
{
    long long largest = 0;
    unsigned char buffer[1 << 16];
    const long long step = sizeof buffer - 9;
    for (long long at = 0; at < size; at += step) {
        JpegRead::At(source, at, buffer, sizeof buffer);
        const long long inBuffer = std::min<long long>(sizeof buffer, size - at);
        for (long long i = 0; i + 9 < inBuffer; ++i) {
            if (buffer[i] != 0xFF || !IsFrame(0xFF00u | buffer[i + 1]))
                continue;
            const unsigned length = JpegRead::Word(buffer + i + 2);
            const unsigned components = buffer[i + 9];
            if (components < 1 || components > 4 || length != 8 + 3 * components)
                continue;
            const long long height = JpegRead::Word(buffer + i + 5);
            const long long width = JpegRead::Word(buffer + i + 7);
            largest = std::max(largest, height * width);
        }
    }
    return largest;
}

// Writes FF D8 and the photo's bytes from `from` to its end into a new file
// of the repaired folder; true when that file loads as the photo's main
// picture. A cut that loads as a smaller picture the photo also holds (its
// thumbnail) is no repair of the photo: `smaller` is then set.
static bool WriteFromOffset(ZuderazTalwickApp& app, FILE* source, long long from, long long size,
                            long long mainArea, bool* smaller = nullptr)
{
    app.m_WorkFilePath = OutputNames::UniquePath(app.m_TempFolderPath + app.m_CurrentFileName);
    FILE* out = OpenWrite(app.m_WorkFilePath);
    if (!out)
        return false;
    static const unsigned char soi[2] = {0xFF, 0xD8};
    std::fwrite(soi, 1, 2, out);
    CopyRange(source, from, size - from, out);
    const bool written = !std::ferror(out);
    // A copy that did not reach the disk whole is no repair either.
    if (std::fclose(out) != 0 || !written) {
        QFile::remove(app.m_WorkFilePath);
        app.m_bOutputWriteFailed = 1;
        return false;
    }
    // A cut that does not load is no repair: nothing of it stays behind.
    if (!JpegDecodes(app.m_WorkFilePath)) {
        QFile::remove(app.m_WorkFilePath);
        return false;
    }
    const QSize picture = QImageReader(app.m_WorkFilePath).size();
    if (qint64(picture.width()) * picture.height() < mainArea) {
        QFile::remove(app.m_WorkFilePath);
        if (smaller)
            *smaller = true;
        return false;
    }
    app.m_CurrentFileName = QFileInfo(app.m_WorkFilePath).fileName();
    app.m_RepairedPathList.append(app.m_CurrentFileName);
    return true;
}

bool jpg_repair::reRepairing(QString path)
{
    EnsureRepairedFolder();
    const long long size = QFileInfo(path).size();
    m_app.m_JpegFile = OpenRead(path);
    m_app.m_CurrentFileName = QFileInfo(path).fileName();
    if (!m_app.m_JpegFile)
        return false;
    FILE* source = m_app.m_JpegFile;
    auto finish = [this](bool result) {
        if (m_app.m_JpegFile) {
            std::fclose(m_app.m_JpegFile);
            m_app.m_JpegFile = nullptr;
        }
        return result;
    };

    const long long mainArea = LargestFrameArea(source, size);

    // Front search: the segment that follows the first application segment.
    // Where the photo's own first segments are gone, the first one met may
    // be a thumbnail's inside an Exif segment: its picture is passed over,
    // and the search goes on behind it.
    bool appFound = false;
    bool thumbnailPassed = false;
    if (!Stopped() && size >= 3) {
        for (long long z = 2; z < size && !Stopped(); ++z) {
            const unsigned w = JpegRead::Word(source, z);
            if (w == APP1 || w == APP0 || w == APP2 || w == APP12 || w == APP13) {
                appFound = true;
                const long long length = JpegRead::Word(source, z + 2);
                if (length < size) {
                    z += length;
                    const unsigned next = JpegRead::Word(source, z + 2);
                    if (next == DQT || next == DHT || next == APP0) {
                        bool thumbnail = false;
                        if (WriteFromOffset(m_app, source, z + 2, size, mainArea, &thumbnail))
                            return finish(true);
                        if (!thumbnail)
                            return finish(false);
                        thumbnailPassed = true;
                    }
                }
            }
        }
    }
    if (appFound && !thumbnailPassed)
        return finish(false);

    // Back search: the image from the last run of quantisation tables on.
    // Encoders that write one table per segment leave the luminance table in
    // the segment before the last one, so the run is followed back to its
    // first segment.
    if (Stopped() || size == 0)
        return finish(false);
    for (long long z = size; z >= 1 && !Stopped(); --z) {
        if (JpegRead::Word(source, z) == DQT)
            return finish(WriteFromOffset(m_app, source, FirstOfDqtRun(source, z), size, mainArea));
    }
    return finish(false);
}

// Start of the run of back-to-back DQT segments that ends with the one at `z`.
long long jpg_repair::FirstOfDqtRun(FILE* source, long long z)
{
    for (bool stepped = true; stepped && !Stopped();) {
        stepped = false;
        // A segment is at most 2 + 65535 bytes long.
        for (long long y = z - 4; y >= 0 && y >= z - 65537; --y) {
            if (JpegRead::Word(source, y) == DQT && y + 2 + JpegRead::Word(source, y + 2) == z) {
                z = y;
                stepped = true;
                break;
            }
        }
    }
    return z;
}

bool jpg_repair::ScanRefFile(QString reference, QString damaged)
{
    EnsureRepairedFolder();
    // Both photos belong to the user: they are only read.
    FILE* ref = OpenRead(reference);
    const long long refSize = GetFileSize(ref);
    m_app.m_JpegFile = OpenRead(damaged);
    const long long damagedSize = GetFileSize(m_app.m_JpegFile);
    m_app.m_CurrentFileName = QFileInfo(damaged).fileName();
    m_app.m_WorkFilePath =
        OutputNames::UniquePath(m_app.m_TempFolderPath + "/" + m_app.m_CurrentFileName);
    FILE* out = (ref && m_app.m_JpegFile) ? OpenWrite(m_app.m_WorkFilePath) : nullptr;
    bool scanFound = false;

    if (out) {
        // Header from the sample: its tables, frame and scan header. Every
        // application segment and comment is stepped over whole, so that the
        // tables of a thumbnail inside one are never taken for the photo's.
        static const unsigned char soi[2] = {0xFF, 0xD8};
        std::fwrite(soi, 1, 2, out);
        const unsigned first = JpegRead::Word(ref, 2);
        if (first == APP1 || first == APP0 || first == APP2) {
            long long p = 4 + JpegRead::Word(ref, 4);
            while (p < refSize && !Stopped()) {
                const unsigned w = JpegRead::Word(ref, p);
                const long long length = JpegRead::Word(ref, p + 2);
                // The restart interval goes with the tables: the damaged
                // photo's scan holds restart markers when the sample does.
                if (w == DQT || w == SOF0 || w == DHT || w == SOS || w == DRI) {
                    unsigned char marker[2] = {static_cast<unsigned char>(w >> 8),
                                               static_cast<unsigned char>(w & 0xFF)};
                    std::fwrite(marker, 1, 2, out);
                    CopyRange(ref, p + 2, length, out);
                    if (w == SOS)
                        break;
                    p += 2 + length;
                } else if (IsApp(w) || w == COM) {
                    p += 2 + length;
                } else {
                    ++p;
                }
            }
        }

        // Scan data of the damaged photo, after its last SOS segment as long
        // as that segment's own length field says.
        FILE* source = m_app.m_JpegFile;
        for (long long p = damagedSize; p >= 1 && !Stopped(); --p) {
            if (JpegRead::Word(source, p) != SOS)
                continue;
            long long length = JpegRead::Word(source, p + 2);
            if (length < 2 || p + 2 + length > damagedSize)
                length = 12;
            const long long from = p + 2 + length;
            if (from < damagedSize)
                CopyRange(source, from, damagedSize - from, out);
            scanFound = true;
            break;
        }
        const bool written = !std::ferror(out);
        if (std::fclose(out) != 0 || !written) {
            // Cut short by a full or failing disk: nothing of it stays.
            QFile::remove(m_app.m_WorkFilePath);
            m_app.m_bOutputWriteFailed = 1;
            scanFound = false;
        }
    }
    if (ref)
        std::fclose(ref);
    if (m_app.m_JpegFile) {
        std::fclose(m_app.m_JpegFile);
        m_app.m_JpegFile = nullptr;
    }
    // A file that got no scan data of the damaged photo is the sample's
    // header alone, not a repair, even though it decodes as a grey picture.
    if (out && !scanFound)
        QFile::remove(m_app.m_WorkFilePath);
    if (!out || !scanFound || !JpegDecodes(m_app.m_WorkFilePath))
        return false;
    m_app.m_CurrentFileName = QFileInfo(m_app.m_WorkFilePath).fileName();
    m_app.m_RepairedPathList.append(m_app.m_CurrentFileName);
    return true;
}
