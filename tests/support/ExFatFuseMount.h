#pragma once

#include <QString>

// An exFAT image mounted for writing through exfat-fuse, as a system writes
// the volume: the image is attached as a loop device of its own (the FUSE
// driver takes block devices only) and mounted at a folder beside it. The
// volume is unmounted and the loop device detached at the end, or by
// Unmount(), so that what was written has reached the image.
class ExFatFuseMount
{
public:
    explicit ExFatFuseMount(const QString& image);
    ~ExFatFuseMount();
    ExFatFuseMount(const ExFatFuseMount&) = delete;
    ExFatFuseMount& operator=(const ExFatFuseMount&) = delete;

    // Where the volume is mounted; empty when it could not be (not root,
    // no FUSE, no loop device, the driver refused), Why() then says why.
    QString Path() const { return m_mount; }
    QString Why() const { return m_why; }
    // Unmounts and detaches; false when either fails.
    bool Unmount();

private:
    QString m_mount;
    QString m_loop;
    QString m_why;
};
