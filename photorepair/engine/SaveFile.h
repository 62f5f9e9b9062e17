#pragma once

#include "photorepair/engine/RepairedFileList.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>

class ZuderazTalwickApp;
struct tagMainList;

// The writers of repaired photos: the repaired-JPEG writer, the damaged-mode
// image writer, their thumbnail reading and marker checks, and the header
// rebuild. Made on the repair job's stack for one photo.
class SaveFile : public QObject
{
    Q_OBJECT

public:
    SaveFile();
    explicit SaveFile(ZuderazTalwickApp& app);

    // Repaired-JPEG writer
    void Save();
    int SaveFile_new();
    // Damaged-mode image writer
    int SaveFile_new_raw();

    // Thumbnail reading and marker-sequence checks
    void ReadForSave_thumb(FILE* out, int index);
    void ReadForSave_thumb_Raw(FILE* out, int skip);
    bool CheckMarkerSequence(unsigned int mode);
    bool CheckMarkerSequence_Raw(unsigned int);

    // Header rebuilding
    void SaveStart_newFormat(FILE* out, unsigned int mode);
    void SaveStart_newFormatRaw(FILE* out);

    // Saving into a chosen folder: make the save folder, asking when it
    // exists, and find where a clashing file goes ("" = leave it out).
    int SaveTree(const char* path);
    QString CheckForFile_FolderNAME(const char* path);

    // Exact copies and the repaired-file list
    // False when a byte did not reach `out`.
    bool SaveExactCopy_new(FILE* out);
    bool SaveExactCopy_new_org(FILE* out);
    void AddRepairedFileList(RepairedFileList** head, RepairedFileList** tail, QString path,
                             QString rowText, uint32_t rowNumber, uint16_t rowInFile,
                             uint16_t thumbNumber, uint16_t status, bool rawRow);

    RepairedFileList* m_pNewFirstRow = nullptr;
    RepairedFileList* m_pNewRow = nullptr;
    RepairedFileList* m_pPrevTail = nullptr;
    uint32_t m_nApp1Markers = 0;
    uint32_t m_nApp13Markers = 0;
    uint32_t m_nApp2Markers = 0;
    uint32_t m_nSoiMarkers = 0;
    int32_t m_nApp1Images = 0;
    int32_t m_nApp13Images = 0;
    int32_t m_nApp2Images = 0;
    int32_t m_nSoiImages = 0;
    int32_t m_nRowsAdded = 0;
    int32_t m_nThumbNumber = 0;
    int32_t m_nThumbsLeft = 0;
    uint16_t m_wStatus = 0;
    uint16_t m_wMarkerMissingCode = 101;
    uint16_t m_wInvalidFileCode = 102;
    unsigned char m_bRawRows = 0;
    // Where the records of the thumbnail being rebuilt in the first slot
    // begin: after this record of the main image (null: at the list head).
    bool m_bThumbStartKnown = false;
    tagMainList* m_pMainImageEnd = nullptr;

signals:
    void showMsg(QString text);

private:
    template <typename Rec>
    void Rebuild(FILE* out, Rec* start);
    bool CopyWhole(FILE* out);
    // Closes an output copied to `path`; a copy or close that failed leaves
    // no cut file behind, and the photo is told that an output was lost.
    bool CloseCopy(FILE* out, bool copied, const QString& path);
    void OfferRow(const QString& path, const QString& text, uint16_t status);
    QString WorkFolder();
    bool RebuildMainRaw();
    bool WalkTempImageRaw(int skip);

    ZuderazTalwickApp& m_app;
};
