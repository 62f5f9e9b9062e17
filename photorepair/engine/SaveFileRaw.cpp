// The damaged-mode image writer: the images of a photo whose walk found
// several image starts, rebuilt and written one by one.

#include "photorepair/engine/SaveFile.h"

#include "photorepair/engine/OutputNames.h"
#include "photorepair/engine/PictureData.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/WipeFolder.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFile>

namespace {

FILE* OpenWrite(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "wb+");
}

} // namespace

// Copies image `skip` of the segment list into "temp.jpg" and walks that file
// into the RAW list. False when a skip answer is in force after the copy.
bool SaveFile::WalkTempImageRaw(int skip)
{
    // The same temp.jpg serves every image; opening it for writing empties it, so nothing of a
    // longer earlier image stays behind.
    m_app.m_TempJpegPath = WorkFolder() + "temp.jpg";
    if (FILE* temp = OpenWrite(m_app.m_TempJpegPath)) {
        // From here on Rebuild takes its bytes from temp.jpg, which the offsets in the RAW list
        // refer to after the walk.
        m_app.bReopenTempJpeg = 1;
        ReadForSave_thumb_Raw(temp, skip);
        std::fclose(temp);
    }
    if (m_app.bSkipAllFiles || m_app.bSkipFile)
        return false;
    m_app.m_JpegFile = std::fopen(QFile::encodeName(m_app.m_TempJpegPath).constData(), "rb");
    if (m_app.m_JpegFile) {
        // The size of temp.jpg, not of the photo: Rebuild uses it as the end of a scan that has no
        // end marker.
        m_app.m_CurrentFileSize = jpg_repair::GetFileSize(m_app.m_JpegFile);
        m_app.m_SourceFileSize = m_app.m_CurrentFileSize;
        jpg_repair(m_app).TraverseTempThumbFileRaw(m_app.m_TempJpegPath, m_app.m_JpegFile, 0);
        std::fclose(m_app.m_JpegFile);
        m_app.m_JpegFile = nullptr;
    }
    // True tells only that no skip answer is in force, not that an image was copied or walked.
    return true;
}

// Rebuilds the image the RAW list describes into `work`; true when it decodes.
bool SaveFile::RebuildMainRaw()
{
    if (FILE* work = OpenWrite(m_app.m_WorkFilePath)) {
        // A skip leaves the work file empty, so both callers look at the skip flags after a false
        // result before they offer a failure row.
        if (!m_app.bSkipFile)
            SaveStart_newFormatRaw(work);
        std::fclose(work);
    }
    return JpegDecodes(m_app.m_WorkFilePath);
}

// Each image goes through the same steps: copy to temp.jpg, walk into the RAW list, rebuild,
// decode, copy to the output. Only a skip answer sets `ended`; a main image that fails its check
// or decode still lets the thumbnails follow.
int SaveFile::SaveFile_new_raw()
{
    m_wStatus = 1;
    m_wMarkerMissingCode = 101;
    m_wInvalidFileCode = 102;
    // OfferRow hands this on, so that each row added here is marked as a raw row.
    m_bRawRows = 1;
    // The invalid-file row names the output the photo would have had.
    const QString entryOutput = m_app.m_TempFolderPath + m_app.m_CurrentFileName;
    const QString missing = tr("Important marker missing. File can't repaire.");
    bool ended = false;

    // The main image is the photo's first image: it is walked into the RAW
    // list so that the check looks at the image that is then rebuilt.
    if (!m_app.m_RawListHead) {
        // The copy lowers m_nSoiImages by one for the image it takes. Putting the count back keeps
        // the main image from using up a thumbnail's share: 3 drops to 2 and is 3 again for the
        // loop below.
        const int32_t imagesLeft = m_nSoiImages;
        if (!WalkTempImageRaw(0))
            ended = true;
        m_nSoiImages = imagesLeft;
    }

    if (!ended && !CheckMarkerSequence_Raw(0)) {
        // A walk or check ended by a skip is not an invalid file, so it gets neither a row nor a
        // count.
        if (m_app.bSkipAllFiles || m_app.bSkipFile) {
            ended = true;
        } else {
            m_app.m_strResultMessage = tr("(Invalid File)");
            if (!m_app.m_CurrentFileName.isEmpty())
                ++m_app.m_InvalidFileCount;
            OfferRow(entryOutput, m_app.m_CurrentFileName + "     " + m_app.m_strResultMessage,
                     m_wInvalidFileCode);
            m_app.m_DhtSegmentLength = 0;
        }
    } else if (!ended) {
        m_app.m_RepairedFilePath = m_app.m_TempFolderPath + m_app.m_CurrentFileName;
        if (m_app.bSkipFile || m_app.bSkipAllFiles) {
            ended = true;
        } else {
            m_app.m_WorkFilePath = WorkFolder() + m_app.m_CurrentFileName;
            if (RebuildMainRaw()) {
                m_app.m_RepairedFilePath = OutputNames::UniquePath(m_app.m_RepairedFilePath);
                if (FILE* out = OpenWrite(m_app.m_RepairedFilePath)) {
                    const bool copied = m_app.bSkipFile || SaveExactCopy_new_org(out);
                    // The stream is closed before the row is offered, and a failed copy is removed
                    // and gets no row. Status 1 counts as a written file, since only codes 101 and
                    // 102 mark failures.
                    if (CloseCopy(out, copied, m_app.m_RepairedFilePath))
                        OfferRow(m_app.m_RepairedFilePath, m_app.m_RepairedFilePath.section('/', -1), 1);
                } else {
                    m_app.m_bOutputWriteFailed = 1;
                }
            } else if (m_app.bSkipFile || m_app.bSkipAllFiles) {
                ended = true;
            } else {
                m_app.m_strResultMessage = missing;
                OfferRow(m_app.m_RepairedFilePath, m_app.m_CurrentFileName, m_wMarkerMissingCode);
            }
        }
    }
    // Rebuild starts at m_RawListHead, so the main image's records must be gone before a thumbnail
    // is walked.
    jpg_repair(m_app).EmptyMemoryAllocationRaw();

    if (!ended && m_app.bThumbFound && !m_app.bSkipFile) {
        m_nThumbNumber = 1;
        // Here k is the number of list records to pass over, from where the next SOI record with
        // an image is searched. With images at records 0 and 5, k = 1 starts at record 1 and takes
        // the one at 5.
        for (int k = 0; m_nThumbsLeft > 0; ++k) {
            m_app.m_Thumb1Name = OutputNames::ThumbName(m_app.m_CurrentFileName, m_nThumbNumber);
            m_app.m_SaveFolderPath = m_app.m_TempFolderPath + "Thumbnail Repaired//";
            QDir().mkpath(m_app.m_SaveFolderPath);
            m_app.m_Thumb1Path = m_app.m_SaveFolderPath + m_app.m_Thumb1Name;
            if (!WalkTempImageRaw(k))
                break;
            m_app.m_WorkFilePath = WorkFolder() + m_app.m_Thumb1Name;
            if (RebuildMainRaw()) {
                m_app.m_Thumb1Path = OutputNames::UniquePath(m_app.m_Thumb1Path);
                FILE* out = OpenWrite(m_app.m_Thumb1Path);
                if (out && !m_app.bSkipFile) {
                    const bool copied = SaveExactCopy_new(out);
                    if (CloseCopy(out, copied, m_app.m_Thumb1Path))
                        OfferRow(m_app.m_Thumb1Path, m_app.m_Thumb1Path.section('/', -1), 1);
                } else if (out) {
                    std::fclose(out);
                }
            } else if (m_app.bSkipFile || m_app.bSkipAllFiles) {
                break;
            } else {
                m_app.m_strResultMessage = missing;
                OfferRow(m_app.m_Thumb1Path, m_app.m_Thumb1Name, m_wMarkerMissingCode);
            }
            jpg_repair(m_app).EmptyMemoryAllocationRaw();
            --m_nThumbsLeft;
            // The number advances after a failure too, so a failed first thumbnail doesn't pass
            // its number on to the second.
            ++m_nThumbNumber;
        }
    }

    // The breaks above also lead here, after the last copy has read its work file.
    WipeFolder(m_app).WipeFile("Zuderaz");
    return 1;
}
