// The writer object, the repaired-file list and the exact copies.

#include "photorepair/engine/SaveFile.h"

#include "photorepair/engine/SaveNames.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SaveFile::SaveFile() : SaveFile(_pApp) {}

SaveFile::SaveFile(ZuderazTalwickApp& app) : QObject(nullptr), m_app(app) {}

QString SaveFile::WorkFolder()
{
    return m_app.RunSubfolder("Zuderaz");
}

// Both copies move the whole working file: a rebuilt image may be longer
// than the image it was rebuilt from, and cutting it would lose its end.
bool SaveFile::CopyWhole(FILE* out)
{
    FILE* source = std::fopen(QFile::encodeName(m_app.m_WorkFilePath).constData(), "rb");
    if (!source)
        return false;
    const long long total = jpg_repair::GetFileSize(source);
    unsigned char buffer[1024];
    long long copied = 0;
    long long piece = total % 1024;
    if (piece == 0)
        piece = 1024;
    bool whole = true;
    while (copied < total) {
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(piece), source);
        if (fseeko(out, static_cast<off_t>(copied), SEEK_SET) != 0 || std::fwrite(buffer, 1, got, out) != got) {
            whole = false;
            break;
        }
        if (got < static_cast<size_t>(piece)) {
            whole = false;
            break;
        }
        copied += piece;
        piece = 1024;
    }
    std::fclose(source);
    // What the stream still holds reaches the file only here.
    return std::fflush(out) == 0 && whole;
}

bool SaveFile::SaveExactCopy_new(FILE* out)
{
    return CopyWhole(out);
}

bool SaveFile::SaveExactCopy_new_org(FILE* out)
{
    return CopyWhole(out);
}

bool SaveFile::CloseCopy(FILE* out, bool copied, const QString& path)
{
    const bool closed = std::fclose(out) == 0;
    if (copied && closed)
        return true;
    QFile::remove(path);
    m_app.m_bOutputWriteFailed = 1;
    return false;
}

void SaveFile::AddRepairedFileList(RepairedFileList** head, RepairedFileList** tail,
                                   QString path, QString rowText, uint32_t rowNumber,
                                   uint16_t rowInFile, uint16_t thumbNumber, uint16_t status,
                                   bool rawRow)
{
    m_pNewFirstRow = m_pNewRow = m_pPrevTail = nullptr;
    // A failure row names an output that was not written: it is kept in the
    // record list, but only written files become result rows of the window.
    const bool failure = status == m_wMarkerMissingCode || status == m_wInvalidFileCode;
    if (!failure && !QFileInfo::exists(path))
        return;
    if (*head) {
        m_pPrevTail = *tail;
        if (m_pPrevTail->pNext)
            return;
    }
    auto* row = new RepairedFileList;
    row->strPath = path;
    row->strRowText = rowText;
    row->nRowNumber = rowNumber;
    row->wRowInFile = rowInFile;
    row->wThumbNumber = thumbNumber;
    row->wStatus = status;
    row->wRawRow = rawRow ? 1 : 0;
    if (!failure) {
        m_app.m_RepairedPathList.append(rowText);
        if (QDir::cleanPath(QFileInfo(path).path()) ==
            QDir::cleanPath(m_app.m_TempFolderPath + QLatin1String(SaveNames::kThumbFolder)))
            m_app.m_RepairedThumbList.append(rowText);
    }
    if (!*head) {
        m_pNewFirstRow = row;
        *head = row;
    } else {
        m_pNewRow = row;
        m_pPrevTail->pNext = row;
    }
    *tail = row;
}

// Offers one row: the run's and the photo's row counters advance, and the
// row carries its own status.
void SaveFile::OfferRow(const QString& path, const QString& text, uint16_t status)
{
    m_wStatus = status;
    ++m_app.m_OutputFileCount;
    ++m_nRowsAdded;
    AddRepairedFileList(&m_app.m_RepairedFileListHead, &m_app.m_RepairedFileListTail, path,
                        text, m_app.m_OutputFileCount, static_cast<uint16_t>(m_nRowsAdded),
                        static_cast<uint16_t>(m_nThumbNumber), m_wStatus, m_bRawRows != 0);
}
