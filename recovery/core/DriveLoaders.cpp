#include "recovery/core/DriveLoaders.h"

#include "recovery/DiskManager/DriveListBuild.h"

#include <QMutexLocker>

namespace {

QAtomicInt g_startDelayMs(2000);

} // namespace

QThreadDevicesLoad::QThreadDevicesLoad(QObject* parent) : QThread(parent) {}

QThreadDevicesLoad::~QThreadDevicesLoad()
{
    m_condition.wakeOne();
    wait();
}

void QThreadDevicesLoad::SetStartDelay(int milliseconds)
{
    g_startDelayMs.storeRelaxed(milliseconds);
}

void QThreadDevicesLoad::run()
{
    QMutexLocker lock(&m_mutex);
    // The pause lets a medium that has just been attached settle. The first
    // list, which the splash waits for at start, has nothing arriving.
    if (DriveListGeneration() > 0)
        msleep(static_cast<unsigned long>(g_startDelayMs.loadRelaxed()));
    m_building.storeRelaxed(1);
    BuildDriveList();
    m_building.storeRelaxed(0);
    emit OnLoadingDevices();
}

bool QThreadDevicesLoad::Building() const
{
    return m_building.loadRelaxed() != 0;
}

QThreadLoad::QThreadLoad(QObject* parent) : QThread(parent) {}

QThreadLoad::~QThreadLoad()
{
    m_condition.wakeOne();
    wait();
}

void QThreadLoad::run()
{
    QMutexLocker lock(&m_mutex);
    emit OnRefreshing();
    BuildDriveList();
    emit OnLoading();
}
