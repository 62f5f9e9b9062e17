#pragma once

#include <QString>
#include <QStringList>

// Images attached read-only as loop devices, as a person attaches them. While
// it lives, the disk facts are the system's own (sysfs, udev, the partition
// tables) but list only these loop devices: a test sees the devices it made
// and never a disk of the machine. Detaches them at its end.
class TestLoopDisks
{
public:
    TestLoopDisks();
    ~TestLoopDisks();
    TestLoopDisks(const TestLoopDisks&) = delete;
    TestLoopDisks& operator=(const TestLoopDisks&) = delete;

    // The loop device now holding `image` ("/dev/loop3"); empty when this
    // machine lets no loop device be made (the caller then skips).
    // A `sectorSize` other than 0 gives the device sectors of that many bytes;
    // `writable` attaches it for writing, as a disk that is written meanwhile.
    QString Attach(const QString& image, unsigned int sectorSize = 0, bool writable = false);

private:
    QStringList m_devices;
};
