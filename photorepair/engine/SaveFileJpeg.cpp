// The repaired-JPEG writer: the main image and up to two embedded thumbnails.

#include "photorepair/engine/SaveFile.h"

#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/OutputNames.h"
#include "photorepair/engine/PictureData.h"
#include "photorepair/engine/TableDamage.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/engine/tagMainList.h"
#include "photorepair/shell/WipeFolder.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

using namespace JpegMarker;

namespace {

// Mode "wb+" empties a file that already exists, so a final output must have its free name before
// it comes here. Null means that the open failed.
FILE* OpenWrite(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "wb+");
}

// Pictures larger than this are not decoded for the check: a damaged header
// may claim gigapixels, which would take the decoder long to walk.
constexpr long long kMostCheckedPixels = 1LL << 28;

// The size is asked for before the full decode, so the limit applies first. A size that can't be
// read is no refusal: JpegDecodes then decides.
bool Decodes(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // The cast comes before the product, which would overflow an int at 65535 by 65535. The limit
    // itself still passes: 16384 by 16384 is exactly 2^28.
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMostCheckedPixels)
        return false;
    return JpegDecodes(path);
}

} // namespace

void SaveFile::Save()
{
    m_nApp1Markers = m_nApp13Markers = m_nApp2Markers = m_nSoiMarkers = 0;
    m_nApp1Images = m_nApp13Images = m_nApp2Images = m_nSoiImages = 0;
    m_nRowsAdded = 0;
    m_nThumbNumber = 0;
    m_bRawRows = 0;
    if (m_app.bStopFlag)
        return;

    for (tagMainList* r = m_app.m_MainListHead; r; r = r->pNext) {
        const unsigned w = MarkerWord(r);
        if (w == APP1)
            m_nApp1Markers += r->wApp1Markers;
        else if (w == APP2)
            m_nApp2Markers += r->wApp2Markers;
        else if (w == APP13)
            m_nApp13Markers += r->wApp13Markers;
        else if (w == SOI && r->wSOIScanned == 1)
            m_nSoiMarkers += r->wSOIMarkers;
    }
    // Two markers count as one image and an odd one is dropped, so 5 markers give 2 images.
    m_nApp1Images = static_cast<int32_t>(m_nApp1Markers / 2);
    m_nApp2Images = static_cast<int32_t>(m_nApp2Markers / 2);
    m_nApp13Images = static_cast<int32_t>(m_nApp13Markers / 2);
    m_nSoiImages = static_cast<int32_t>(m_nSoiMarkers / 2);
    // The markers are added up before halving, so this can exceed the sum of the four counts: 3
    // APP1 and 1 APP2 markers give 2 here, but 1 and 0 above.
    m_nThumbsLeft =
        static_cast<int32_t>((m_nApp1Markers + m_nApp2Markers + m_nApp13Markers + m_nSoiMarkers) / 2);

    // SOI images alone don't keep a photo out of damaged mode. This return comes before the limit
    // of two below, so the damaged-mode writer works with the full m_nThumbsLeft.
    if (m_nApp1Images == 0 && m_nApp2Images == 0 && m_nApp13Images == 0 && m_app.bTraverseState) {
        if (!m_app.bCancelFolder)
            SaveFile_new_raw();
        return;
    }
    if (m_nThumbsLeft >= 3)
        m_nThumbsLeft = 2;

    if (!m_app.bCancelFolder) {
        // OfferRow copies this number into the photo's rows: 1 when no thumbnail was found, 2 when
        // one was, 3 when two are to be written.
        m_nThumbNumber = 1;
        if (m_app.bThumbFound) {
            m_nThumbNumber = 2;
            m_app.m_Thumb1Name = OutputNames::ThumbName(m_app.m_CurrentFileName, 1);
            m_app.m_Thumb1Path = m_app.m_TempFolderPath + "Thumbnail Repaired/" + m_app.m_Thumb1Name;
            if (m_nThumbsLeft == 2) {
                m_nThumbNumber = 3;
                m_app.m_Thumb2Name = OutputNames::ThumbName(m_app.m_CurrentFileName, 2);
                m_app.m_Thumb2Path =
                    m_app.m_TempFolderPath + "Thumbnail Repaired/" + m_app.m_Thumb2Name;
            }
            m_app.m_SaveFolderPath = m_app.m_TempFolderPath + "/Thumbnail Repaired/";
            // Opening a file for writing doesn't create its folder, so this has to come before the
            // thumbnails are written.
            QDir().mkpath(m_app.m_SaveFolderPath);
        }
    }
    m_app.m_RepairedFilePath = m_app.m_TempFolderPath + m_app.m_CurrentFileName;
    SaveFile_new();
}

// Each image is rebuilt in the work folder first, and only one that decodes is copied to its
// output path; the others get just a failure row. The result is 0 only if the stop flag was set on
// entry, so 1 doesn't mean that a file was written.
int SaveFile::SaveFile_new()
{
    m_wStatus = 0;
    // AddRepairedFileList tells failure rows by comparing their status with these two codes, so
    // they must be set before the first OfferRow.
    m_wMarkerMissingCode = 101;
    m_wInvalidFileCode = 102;
    m_bRawRows = 0;
    if (m_app.bStopFlag)
        return 0;

    bool skipped = m_app.bCancelFolder != 0;
    if (!skipped) {
        const bool usable = CheckMarkerSequence(0);
        // Read after the check, so that a skip wins over a failed check and no invalid row is
        // offered.
        skipped = m_app.bSkipFile || m_app.bSkipAllFiles;
        if (!skipped && !usable) {
            if (!m_app.m_CurrentFileName.isEmpty())
                ++m_app.m_InvalidFileCount;
            OfferRow(m_app.m_RepairedFilePath, m_app.m_CurrentFileName + "    (Invalid File)",
                     m_wInvalidFileCode);
            m_app.m_DhtSegmentLength = 0;
        } else if (!skipped) {
            m_app.m_WorkFilePath = WorkFolder() + m_app.m_CurrentFileName;
            if (FILE* work = OpenWrite(m_app.m_WorkFilePath)) {
                SaveStart_newFormat(work, 0);
                // Closing writes out what the stream still buffers; the decode below opens the
                // file by its path and needs all of it.
                std::fclose(work);
            }
            if (!Decodes(m_app.m_WorkFilePath)) {
                OfferRow(m_app.m_RepairedFilePath, m_app.m_CurrentFileName, m_wMarkerMissingCode);
                // Bit 0 stands for damaged quantisation tables and bit 1 for damaged Huffman
                // tables, so 3 means both.
                const TableDamage left = JpegFileTableDamage(m_app.m_WorkFilePath);
                m_app.m_MainTablesDamaged = static_cast<unsigned char>((left.quantisation ? 1 : 0) |
                                                                       (left.huffman ? 2 : 0));
            } else {
                // The free name is chosen only once the image decodes; a failure row keeps the
                // plain name. The row of a written file takes its text from the new path.
                m_app.m_RepairedFilePath = OutputNames::UniquePath(m_app.m_RepairedFilePath);
                if (FILE* out = OpenWrite(m_app.m_RepairedFilePath)) {
                    const bool copied = SaveExactCopy_new_org(out);
                    if (CloseCopy(out, copied, m_app.m_RepairedFilePath))
                        OfferRow(m_app.m_RepairedFilePath,
                                 m_app.m_RepairedFilePath.section('/', -1), 0);
                } else {
                    m_app.m_bOutputWriteFailed = 1;
                }
            }
        }
    }

    // A main image that is invalid or doesn't decode leaves skipped false, so its thumbnails are
    // still tried.
    if (!skipped && m_app.bThumbFound && !m_app.bSkipFile && m_nThumbsLeft > 0) {
        // "Single": some segment kind holds exactly one embedded image; then
        // each pass takes index 0 of the next record with images left.
        auto one = [](uint32_t markers) { return markers == 2 || markers == 3; };
        const bool single = one(m_nApp1Markers) || one(m_nApp13Markers) || one(m_nApp2Markers)
            || one(m_nSoiMarkers);
        for (int pass = 0; m_nThumbsLeft > 0 && pass < 2; ++pass) {
            const QString work = WorkFolder();
            m_app.m_TempJpegPath = work + "temp.jpg";
            if (FILE* temp = OpenWrite(m_app.m_TempJpegPath)) {
                // Makes Rebuild read its segments from temp.jpg instead of the photo, whose
                // offsets differ.
                m_app.bReopenTempJpeg = 1;
                // The call lowers the count of the kind it takes from. With one APP1 and one APP2
                // image, pass 0 uses up APP1, so pass 1 goes past that record to APP2, again at
                // index 0.
                ReadForSave_thumb(temp, single ? 0 : pass);
                std::fclose(temp);
            }
            // Each pass has its own slot, so the second never replaces the first.
            const bool second = pass == 1;
            if (m_app.bSkipFile || m_app.bSkipAllFiles)
                break;
            {
                jpg_repair walker(m_app);
                if (second)
                    walker.EmptyMemoryAllocation();
                m_bThumbStartKnown = !second;
                // Must be noted before the walk: on the first pass the thumbnail's records follow
                // the main image's, and Rebuild starts right after this tail. The second pass uses
                // mode 2, which starts at the list head.
                m_pMainImageEnd = second ? nullptr : m_app.m_MainListTail;
                if (!m_app.m_MainListHead)
                    m_pMainImageEnd = nullptr;
                m_app.m_JpegFile = std::fopen(QFile::encodeName(m_app.m_TempJpegPath).constData(), "rb");
                if (m_app.m_JpegFile) {
                    m_app.m_SourceFileSize = jpg_repair::GetFileSize(m_app.m_JpegFile);
                    // Rebuild measures a scan without an end marker up to this size, so it has to
                    // be that of temp.jpg.
                    m_app.m_CurrentFileSize = m_app.m_SourceFileSize;
                    walker.TraverseTempThumbFile(m_app.m_TempJpegPath, m_app.m_JpegFile, 0);
                    std::fclose(m_app.m_JpegFile);
                    m_app.m_JpegFile = nullptr;
                }
            }
            const QString name = second ? m_app.m_Thumb2Name : m_app.m_Thumb1Name;
            // A reference, so the free name chosen below is stored back in the application's path
            // for this slot.
            QString& target = second ? m_app.m_Thumb2Path : m_app.m_Thumb1Path;
            m_app.m_WorkFilePath = work + name;
            if (FILE* rebuilt = OpenWrite(m_app.m_WorkFilePath)) {
                SaveStart_newFormat(rebuilt, second ? 2 : 1);
                std::fclose(rebuilt);
            }
            if (!Decodes(m_app.m_WorkFilePath)) {
                OfferRow(target, name, m_wMarkerMissingCode);
            } else {
                target = OutputNames::UniquePath(target);
                if (FILE* out = OpenWrite(target)) {
                    const bool copied = SaveExactCopy_new(out);
                    if (CloseCopy(out, copied, target))
                        OfferRow(target, target.section('/', -1), 0);
                } else {
                    m_app.m_bOutputWriteFailed = 1;
                }
            }
            --m_nThumbsLeft;
        }
    }

    // This comes last because the exact copies read their source from the subfolder of this name.
    WipeFolder(m_app).WipeFile("Zuderaz");
    return 1;
}
