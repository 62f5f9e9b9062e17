#include "platform/disk/FileSystemProbe.h"

#include <QFile>

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A floppy-sized whole disk with a partition table is not searched for a
// file system, as the command does.
constexpr blkid_loff_t kFloppyBytes = 1024 * 1440;

class Probe
{
public:
    // A volume is probed over its own extent when it is known: the probes
    // that look at an area's end then read the partition's end, not the
    // disk's, as they do on the kernel's partition device. An extent that
    // runs past the disk's end (a cut image) is probed to the disk's end.
    Probe(int fd, long long offset, long long size)
    {
        if (!(size > 0 && Open(fd, offset, size)))
            Open(fd, offset, 0);
    }
    ~Probe()
    {
        if (m_probe)
            blkid_free_probe(m_probe);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    blkid_probe Get() const { return m_probe; }

    // Sets `field` to the value when the probe found one.
    void Take(const char* name, QString* field) const
    {
        const char* value = nullptr;
        if (blkid_probe_lookup_value(m_probe, name, &value, nullptr) == 0 && value)
            *field = QString::fromUtf8(value);
    }

private:
    // A new probe of `extent` bytes from `offset` (0: to the end); none when
    // the library refuses the area.
    bool Open(int fd, long long offset, long long extent)
    {
        m_probe = blkid_new_probe();
        if (m_probe && blkid_probe_set_device(m_probe, fd, offset, extent) == 0)
            return true;
        if (m_probe)
            blkid_free_probe(m_probe);
        m_probe = nullptr;
        return false;
    }

    blkid_probe m_probe = nullptr;
};

// The probe steps of `blkid -p`: partition tables and file systems, a
// result only when exactly one file system answers. Without `tables`, the
// caller has read the disk's table and found none.
bool ProbeLikeTheCommand(const Probe& probe, bool characterDevice, bool tables)
{
    blkid_probe pr = probe.Get();
    blkid_probe_enable_partitions(pr, tables ? 1 : 0);
    if (tables && !characterDevice && blkid_probe_get_size(pr) <= kFloppyBytes && blkid_probe_is_wholedisk(pr)) {
        blkid_probe_enable_superblocks(pr, 0);
        if (blkid_do_fullprobe(pr) < 0 || blkid_probe_lookup_value(pr, "PTTYPE", nullptr, nullptr) == 0)
            return false;
    }
    blkid_probe_set_partitions_flags(pr, BLKID_PARTS_ENTRY_DETAILS);
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE
                                              | BLKID_SUBLKS_SECTYPE | BLKID_SUBLKS_USAGE | BLKID_SUBLKS_VERSION);
    return blkid_do_safeprobe(pr) == 0;
}

} // namespace

void ProbeFileSystem(const QString& node, long long offset, long long size, DiskFact* fact, bool tables)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    const Probe probe(fd, offset, size);
    if (probe.Get() && ::fstat(fd, &info) == 0 && ProbeLikeTheCommand(probe, S_ISCHR(info.st_mode), tables)) {
        probe.Take("LABEL", &fact->label);
        probe.Take("TYPE", &fact->fsType);
        probe.Take("VERSION", &fact->fsVersion);
        probe.Take("UUID", &fact->uuid);
    }
    ::close(fd);
}
