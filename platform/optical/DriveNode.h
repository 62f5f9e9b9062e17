#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

// The system calls through which an optical drive's device node is used:
// ioctls (SG_IO and the kernel's CD-ROM requests) and plain reads. Tests
// put a fake node in the real one's place.
class DriveNode
{
public:
    virtual ~DriveNode();
    // As ioctl(2): 0 or more on success, -1 on failure.
    virtual int Ioctl(unsigned long request, void* argument) = 0;
    // As pread(2).
    virtual long long ReadAt(void* out, size_t bytes, uint64_t offset) = 0;

    // The node at `path`, opened read-only; null when it does not open.
    static std::unique_ptr<DriveNode> Open(const QString& path);
};
