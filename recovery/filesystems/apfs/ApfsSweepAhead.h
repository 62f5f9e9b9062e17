#pragma once

#include "recovery/DiskManager/MappedSource.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SignatureCarver;

// A leaf of a file-system tree, enciphered or not: a node below the root
// (flags "leaf", level 0), or the root of a small tree that is its only
// node (flags "root" and "leaf").
bool CarriesLeafHeader(const unsigned char* sector);

// What a sector of the sweep may hold, marked before the sweep reads it.
enum ApfsSectorMark : uint8_t {
    kLeafHeader = 1,  // a leaf node's header
    kMayOpenFile = 2, // the first bytes of a signature the carver knows
    kContainerHeader = 4, // a container superblock's magic
};

// Marks the 512-byte sectors [from, to) of the window at `data`, which
// starts on a sector of the disk's own size.
void MarkSweptSectors(const unsigned char* data, long long from, long long to, const SignatureCarver& carver,
                      uint8_t* marks);

// The windows of the deep scan's sweep mapped, made resident and marked on
// threads of their own a few windows ahead of it, so that the sweep itself
// reads only the sectors that hold something. A window is `windowSectors`
// of 512 bytes from its first, read with `lookAheadSectors` more (within
// `total` sectors from `startByte` of the source).
class ApfsSweepAhead
{
public:
    struct Window
    {
        long long first = 0;
        // The window's bytes where the source is mapped; null when it could
        // not be mapped (it is read by pread).
        const unsigned char* data = nullptr;
        // The parts of it kept resident: those that hold a marked sector, or
        // all of them when nothing is marked.
        std::vector<MappedSource::Window> held;
        // One mark per sector of the window, when it was mapped and marked.
        std::vector<uint8_t> marks;
        bool marked = false;
    };

    // Marks nothing without `carver` (an enciphered volume is deciphered
    // sector by sector as the sweep goes).
    ApfsSweepAhead(int fd, unsigned long long startByte, long long total, long long windowSectors,
                   long long lookAheadSectors, const SignatureCarver* carver);
    ~ApfsSweepAhead();
    ApfsSweepAhead(const ApfsSweepAhead&) = delete;
    ApfsSweepAhead& operator=(const ApfsSweepAhead&) = delete;

    // The window that starts at sector `first`, a multiple of the window's
    // sectors; waits for it. Windows before it are given up.
    std::unique_ptr<Window> Take(long long first);
    // Hands a window back; it is unmapped off the calling thread.
    void Return(std::unique_ptr<Window> window);

private:
    void Prepare();
    std::unique_ptr<Window> Made(long long index);

    const MappedSource m_source;
    const unsigned long long m_startByte;
    const long long m_total;
    const long long m_windowSectors;
    const long long m_lookAheadSectors;
    const SignatureCarver* const m_carver;

    std::mutex m_mutex;
    std::condition_variable m_made;
    std::condition_variable m_wanted;
    std::condition_variable m_read;
    long long m_next = 0;   // the next window index to prepare
    long long m_taken = 0;  // the index the sweep stands at
    long long m_readNext = 0; // the index whose turn it is to be read
    long long m_held = 0;     // windows being made or ready that hold pages
    bool m_stop = false;
    std::map<long long, std::unique_ptr<Window>> m_ready;
    std::vector<std::unique_ptr<Window>> m_returned;
    std::vector<std::thread> m_threads;
};
