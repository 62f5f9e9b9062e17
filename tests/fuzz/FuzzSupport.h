#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Helpers shared by the libFuzzer targets: the fuzzer's bytes become a
// source the program's own readers open by path, and the process is set up
// once the way the programs set themselves up, minus windows and tools.

// The bytes as an anonymous in-memory file, read through its /proc path like
// an image file: nothing is written to a disk.
class MemorySource
{
public:
    MemorySource(const uint8_t* data, size_t size);
    ~MemorySource();
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;

    // "/proc/self/fd/N"; empty when the file could not be made.
    const QString& Path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

// The bytes as records of a little-endian 32-bit block number followed by one
// block of `blockSize` bytes, each written at its place in a sparse in-memory
// image of at most `maxBlocks` blocks (numbers wrap). Structures that name far
// blocks keep their numbers while the input stays small; the image ends after
// the highest block written.
class SparseMemorySource
{
public:
    SparseMemorySource(const uint8_t* data, size_t size, uint32_t blockSize, uint32_t maxBlocks);
    ~SparseMemorySource();
    SparseMemorySource(const SparseMemorySource&) = delete;
    SparseMemorySource& operator=(const SparseMemorySource&) = delete;

    const QString& Path() const { return m_path; }
    // Bytes in the image.
    uint64_t Size() const { return m_size; }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    QString m_path;
};

// The bytes as a named file of the private in-memory folder, for readers that
// decide by a file's name; removed with the object.
class NamedMemoryFile
{
public:
    NamedMemoryFile(const QString& name, const uint8_t* data, size_t size);
    ~NamedMemoryFile();
    NamedMemoryFile(const NamedMemoryFile&) = delete;
    NamedMemoryFile& operator=(const NamedMemoryFile&) = delete;

    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// One 512-byte sector of the source at `path`, picked by the input's last
// two bytes, fails every read that touches it while the object lives, so
// that the engines' reads around an unreadable sector are reached too.
class UnreadableSector
{
public:
    UnreadableSector(const QString& path, const uint8_t* data, size_t size);
    ~UnreadableSector();
    UnreadableSector(const UnreadableSector&) = delete;
    UnreadableSector& operator=(const UnreadableSector&) = delete;
};

// Once per process, from LLVMFuzzerInitialize: an offscreen application
// object, no log output, the temporary folder in memory, and the disk-tool
// stand-ins answering nothing so that no program is ever started.
void FuzzStartUp();

// Path of the shipped signature records, made by the build.
QString ShippedHeaderFile();
