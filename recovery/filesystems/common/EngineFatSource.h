#pragma once

#include "recovery/filesystems/common/ForeignFatDirectories.h"

// An engine as the reader of former FAT and exFAT directories: ids from its
// own counter, sectors of its volume through its ReadSectors, found files
// to its own hand-over, the former directories' sectors kept in its
// m_formerDirectories and the volumes placed without a boot sector in its
// m_formerVolumes (the exFAT and FAT engines alike).
template <class Engine>
class EngineFatSource : public ForeignFatSource
{
public:
    explicit EngineFatSource(Engine& engine) : m_engine(engine) {}
    unsigned long long NextId() override { return m_engine.m_nNextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        return m_engine.ReadSectors(sector, count, buffer, 0);
    }
    void AddFilesEntry(tagNTDIR* entry, QChar* name) override { m_engine.AddFilesEntry(entry, name); }
    void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgressValue(maximum); }
    void SetProgressValue(unsigned long value) override { emit m_engine.SetProgressValue(value); }
    void TookDirectory(long long sector, unsigned long count) override
    {
        if (sector >= 0)
            m_engine.m_formerDirectories.Insert(static_cast<uint64_t>(sector), count);
    }
    void TookVolume(const FatBootVolume& volume) override { m_engine.m_formerVolumes.Adopt(volume); }

private:
    Engine& m_engine;
};
