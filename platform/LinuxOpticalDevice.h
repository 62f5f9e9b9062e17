#pragma once

#include "platform/OpticalDevice.h"

// A CD/DVD/BD drive of the machine (/dev/srN), opened read-only. Commands go
// through the SCSI generic interface; CD sectors are read raw with READ CD,
// other media as 2048-byte sectors.
class LinuxOpticalDevice : public OpticalDevice
{
public:
    static std::unique_ptr<OpticalDevice> Open(const QString& node);
    ~LinuxOpticalDevice() override;

    int Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense) override;
    uint32_t BlockSize() const override;
    bool ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out) override;

private:
    explicit LinuxOpticalDevice(int fd);
    bool IsCD();

    int m_fd;
    int m_profile = -1;
};
