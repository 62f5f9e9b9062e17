/*
 * Keeps device nodes open for as long as at least one holder object exists. The objects share one
 * counted, mutex-guarded store; nodes added through one are released only when the last is
 * destroyed.
 */
#include "platform/DevicesHeldOpen.h"

#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

struct Held
{
    std::mutex mutex;
    int holders = 0;
    QSet<QString> nodes;
    std::vector<int> descriptors;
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
    for (const int fd : held.descriptors)
        ::close(fd);
    held.descriptors.clear();
    held.nodes.clear();
}

void DevicesHeldOpen::Hold(const QString& node)
{
    Held& held = TheHeld();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (held.holders == 0 || held.nodes.contains(node))
        return;
    // Without waiting on a medium: a drive without one is not kept waiting.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Recorded even when the open failed, so the node is not tried again until the last holder has
    // gone and the set is cleared.
    held.nodes.insert(node);
    if (fd >= 0)
        held.descriptors.push_back(fd);
}
