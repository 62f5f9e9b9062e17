#include "recovery/filesystems/optical/UnreadableDiscFolders.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ResultsSink.h"

#include <QMutexLocker>

void NameUnreadableDiscFolder(const QString& view, const QStringList& path)
{
    const QString named = QLatin1Char('/') + (QStringList{view} + path).join(QLatin1Char('/'));
    // Read by the window once the scan has ended.
    QMutexLocker held(&FoundEntryLock());
    if (!pApp.m_unreadableFolders.contains(named))
        pApp.m_unreadableFolders << named;
}
