#include "platform/disk/DevicesHeldOpen.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

struct Held
{
    std::mutex mutex;
    int holders = 0;
    QHash<QString, int> descriptors;   // by node; -1 for a node that would not open
};

Held& TheHeld()
{
    static Held held;
    return held;
}

} // namespace

DevicesHeldOpen::DevicesHeldOpen()
{
    Held& held = TheHeld();
    const std::lock_guard<std::mutex> lock(held.mutex);
    ++held.holders;
}

DevicesHeldOpen::~DevicesHeldOpen()
{
    Held& held = TheHeld();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (--held.holders > 0)
        return;
    for (const int fd : qAsConst(held.descriptors)) {
        if (fd >= 0)
            ::close(fd);
    }
    held.descriptors.clear();
}

void DevicesHeldOpen::Hold(const QString& node)
{
    Held& held = TheHeld();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (held.holders == 0 || held.descriptors.contains(node))
        return;
    // Without waiting on a medium: a drive without one is not kept waiting.
    held.descriptors.insert(node, ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}
