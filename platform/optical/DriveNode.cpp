/*
 * Implements the drive node over a file descriptor that the factory opens and the node object
 * owns, so the descriptor is closed together with the object. Ioctls and reads pass straight to
 * the system calls and hand back their results unchanged.
 */
#include "platform/optical/DriveNode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

DriveNode::~DriveNode() = default;

namespace {

class FileDriveNode : public DriveNode
{
public:
    explicit FileDriveNode(int fd) : m_fd(fd) {}
    ~FileDriveNode() override { ::close(m_fd); }

    int Ioctl(unsigned long request, void* argument) override { return ::ioctl(m_fd, request, argument); }
    long long ReadAt(void* out, size_t bytes, uint64_t offset) override
    {
        return ::pread(m_fd, out, bytes, off_t(offset));
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<DriveNode> DriveNode::Open(const QString& path)
{
    // O_NONBLOCK: a drive without a disc still opens, and answers that it has none.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FileDriveNode>(fd);
}
