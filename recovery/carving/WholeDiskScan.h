#pragma once

#include "recovery/carving/WholeDiskRawTree.h"

class SignatureCarver;
class RawTreeSink;

// The photo edition's deep scan of a whole disk or disk image: every sector
// of the range is tested for a known signature, every hit is listed at once
// in the Raw Data tree, and an exactly measured file is stepped over.
class WholeDiskScan
{
public:
    WholeDiskScan(SignatureCarver& carver, RawTreeSink& sink) : m_carver(carver), m_sink(sink), m_tree(sink) {}

    // First sector and number of sectors of the range (units of the carver's sector size).
    long long m_nStartSector = 0;
    long long m_nSectorCount = 0;

    // Runs until the range is read or pApp.m_bStopProcess is set; what was
    // found before a stop stays in the results. Chunks that cannot be read
    // are not tested: their sectors are counted in pApp.m_nBadSectorCount.
    void SearchPhysicalDiskForKnownFileTypes();

    static constexpr unsigned int kChunkSectors = 16384;

private:
    SignatureCarver& m_carver;
    RawTreeSink& m_sink;
    WholeDiskRawTree m_tree;
};
