#pragma once

#include "platform/optical/OpticalDevice.h"

#include <QList>

class DriveNode;

// A CD/DVD/BD drive of the machine (/dev/srN), opened read-only. Commands go
// through the SCSI generic interface; data sectors of a CD are read raw with
// READ CD, other media as 2048-byte sectors. Audio tracks are read through
// the kernel's CD-ROM audio read, and their layout comes from the kernel's
// table of contents, which every drive answers.
class LinuxOpticalDevice : public OpticalDevice
{
public:
    static std::unique_ptr<OpticalDevice> Open(const QString& node);
    explicit LinuxOpticalDevice(std::unique_ptr<DriveNode> node);
    ~LinuxOpticalDevice() override;

    int Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense) override;
    uint32_t BlockSize() const override;
    bool ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out) override;

private:
    // One track of the kernel's table of contents: sectors start to end (exclusive).
    struct TocTrack
    {
        uint8_t number = 0;
        bool audio = false;
        uint32_t start = 0;
        uint32_t end = 0;
    };

    int SendCommand(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense);
    bool IsCD();
    const QList<TocTrack>& Tracks();
    bool IsAudio(uint64_t lba);
    bool ReadAudio(uint32_t lba, uint32_t count, uint8_t* out);
    bool ReadCdFrames(uint32_t lba, uint32_t count, uint8_t* out);
    int TrackInformation(uint32_t number, uint8_t* data, uint32_t length);

    std::unique_ptr<DriveNode> m_node;
    int m_profile = -1;
    bool m_tocRead = false;
    QList<TocTrack> m_tracks;
};
