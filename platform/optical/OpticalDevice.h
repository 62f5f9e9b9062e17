#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// One optical drive, or something that answers like one: MMC commands with a
// command block, data, status and sense, and sector reads. Devices are always
// opened read-only.
class OpticalDevice
{
public:
    enum Status : int { Good = 0, CheckCondition = 2, InterfaceError = -1 };

    virtual ~OpticalDevice();

    // Runs one data-in MMC command; `data` receives at most `length` bytes.
    // Returns a SCSI status (Good, CheckCondition, ...) or InterfaceError when
    // the command could not be sent. `sense` (18 bytes) is filled on a check
    // condition.
    virtual int Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense) = 0;

    // Bytes per sector of ReadBlocks: 2352 when CD sectors are read raw, else 2048.
    virtual uint32_t BlockSize() const = 0;

    // Reads `count` whole sectors from `lba` (count x BlockSize bytes). False
    // when any of them could not be read.
    virtual bool ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out) = 0;

    // Reads only the 2048 bytes of user data of `count` sectors from `lba`
    // (count x 2048 bytes) where the device holds nothing else of them, as
    // an image of 2048-byte sectors does: false when it cannot, and the
    // caller reads whole sectors.
    virtual bool ReadUserData(uint64_t lba, uint32_t count, uint8_t* out);
};

// Bytes of a sector's user data, and of a whole CD frame read raw.
constexpr uint32_t kCookedSectorBytes = 2048;
constexpr uint32_t kRawSectorBytes = 2352;

// Big-endian helpers of the MMC layouts.
inline uint32_t MmcBig32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void MmcPut32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void MmcPut16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Open optical devices by a small integer, so that a drive record keeps a
// plain descriptor (as an open file would).
namespace OpticalDevices {

// Opens the device at a path: a "/dev/rdiskN" form of a registered BSD name
// or a real path; a CD/DVD node (/dev/srN), or an image file (.iso of
// 2048-byte sectors, .bin of 2352-byte sectors). Returns a descriptor > 0,
// or -1.
int Open(const QString& path);

// Takes an already made device; returns its descriptor.
int Adopt(std::unique_ptr<OpticalDevice> device);

// The device of a descriptor, or null. The pointer stays valid until Close.
OpticalDevice* Get(int descriptor);
void Close(int descriptor);

// Tests: a maker used instead of the usual opening for one path (an empty
// function removes it).
void Override(const QString& path, std::function<std::unique_ptr<OpticalDevice>()> maker);

// Whether a path names an optical device or an optical image by its form.
bool IsOpticalPath(const QString& path);

} // namespace OpticalDevices
