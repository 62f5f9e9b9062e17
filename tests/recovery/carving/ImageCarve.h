#pragma once

#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <vector>

// A whole-disk carve of an image file, and what it hands to the results.

struct SinkEntry
{
    tagNTDIR record;
    QString name;
    tagExtentInfo extent{};
};

// Keeps what the scan hands to the results.
class RecordingSink : public RawTreeSink
{
public:
    void AddDirTreeRootItem(unsigned int code) override
    {
        ++roots;
        rootCode = code;
    }
    void SetDirToTree(tagNTDIR* record, QChar* name, unsigned int) override
    {
        SinkEntry e{*record, QString(name, NameUnits(name))};
        if (record->pCarveExtra)
            e.extent = *record->pCarveExtra;
        e.record.pCarveExtra = nullptr;
        (record->bAttributes & 0x20 ? files : folders).push_back(e);
        if ((record->bAttributes & 0x20) && onFile)
            onFile();
    }
    void ProcessInfo(const QString& text) override { infos << text; }
    void SetStatusMsg(bool) override {}
    void FileFoundForPID() override { ++fileFoundSignals; }
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}

    const SinkEntry* FolderById(unsigned long long id) const
    {
        for (const SinkEntry& f : folders)
            if (f.record.qwEntryId == id)
                return &f;
        return nullptr;
    }

    int roots = 0;
    unsigned int rootCode = 0;
    std::vector<SinkEntry> folders;
    std::vector<SinkEntry> files;
    QStringList infos;
    int fileFoundSignals = 0;
    std::function<void()> onFile;
};

// Carves `image` with the signatures loaded into pApp, in sectors of
// 512 × `multiplier` bytes, read as an image file or as a device; `sectors`
// below 0 reads it all.
inline void CarveImage(SignatureCarver& carver, RawFileSys& detectors, RawTreeSink& sink, const QString& image,
                       unsigned int multiplier = 1, bool fromImage = true, long long sectors = -1)
{
    pApp.m_strSourcePath = image;
    detectors.SetPhysicalSectorSize(multiplier, false);
    carver.m_pRawFileSys = &detectors;
    carver.m_nSectorMultiplier = multiplier;
    carver.m_bFromImage = fromImage;
    WholeDiskScan scan(carver, sink);
    scan.m_nStartSector = 0;
    scan.m_nSectorCount = sectors >= 0 ? sectors : QFile(image).size() / (512 * multiplier);
    scan.SearchPhysicalDiskForKnownFileTypes();
}
