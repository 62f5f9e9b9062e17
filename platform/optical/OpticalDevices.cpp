/*
 * Keeps the process-wide table of open optical devices behind small integers, and picks what
 * serves a path. Open resolves the name, then uses an override, a real drive or an image, and
 * passes the result to Adopt, which stores it; Get looks it up and Close drops it. One mutex
 * guards the table, but it is not held while a device is being opened.
 */
#include "platform/optical/OpticalDevice.h"

#include "platform/disk/DeviceNames.h"
#include "platform/optical/LinuxOpticalDevice.h"
#include "platform/optical/OpticalImageDevice.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

OpticalDevice::~OpticalDevice() = default;

bool OpticalDevice::ReadUserData(uint64_t, uint32_t, uint8_t*)
{
    return false;
}

namespace OpticalDevices {
namespace {

struct Table
{
    QMutex lock;
    QHash<int, std::shared_ptr<OpticalDevice>> open;
    QHash<QString, std::function<std::unique_ptr<OpticalDevice>()>> overrides;
    // Counts up from 1 and does not reuse closed numbers, so a stale descriptor finds nothing in
    // the table.
    int next = 1;
};

Table& State()
{
    // Built on the first call; the language runs this initialisation once even when several
    // threads arrive together.
    static Table table;
    return table;
}

} // namespace

bool IsOpticalPath(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".iso")) || lower.endsWith(QLatin1String(".bin"))
           || path.startsWith(QLatin1String("/dev/sr"));
}

int Adopt(std::unique_ptr<OpticalDevice> device)
{
    // Lets Open pass on the result of a failed opening directly: null becomes -1.
    if (!device)
        return -1;
    Table& t = State();
    QMutexLocker locker(&t.lock);
    const int descriptor = t.next++;
    t.open.insert(descriptor, std::shared_ptr<OpticalDevice>(std::move(device)));
    return descriptor;
}

int Open(const QString& path)
{
    const QString node = DeviceNames::Resolve(path);
    // The maker is copied out under the lock and run after its release, since Adopt locks the same
    // non-recursive mutex and would wait for itself. An override for the path as given goes before
    // one for the resolved node.
    std::function<std::unique_ptr<OpticalDevice>()> maker;
    {
        Table& t = State();
        QMutexLocker locker(&t.lock);
        maker = t.overrides.value(path);
        if (!maker)
            maker = t.overrides.value(node);
    }
    if (maker)
        return Adopt(maker());
    // A loop device answers no drive commands: it is read as the image it holds.
    if (node.startsWith(QLatin1String("/dev/")) && !node.startsWith(QLatin1String("/dev/loop")))
        return Adopt(LinuxOpticalDevice::Open(node));
    return Adopt(OpticalImageDevice::Open(node));
}

OpticalDevice* Get(int descriptor)
{
    Table& t = State();
    QMutexLocker locker(&t.lock);
    // An unknown descriptor yields an empty pointer, hence null.
    return t.open.value(descriptor).get();
}

void Close(int descriptor)
{
    Table& t = State();
    QMutexLocker locker(&t.lock);
    t.open.remove(descriptor);
}

void Override(const QString& path, std::function<std::unique_ptr<OpticalDevice>()> maker)
{
    Table& t = State();
    QMutexLocker locker(&t.lock);
    if (maker)
        t.overrides.insert(path, std::move(maker));
    else
        t.overrides.remove(path);
}

} // namespace OpticalDevices
