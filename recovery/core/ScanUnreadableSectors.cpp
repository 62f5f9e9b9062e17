/*
 * Keeps one shared list, created on the first call; nothing here locks it.
 */
#include "recovery/core/ScanUnreadableSectors.h"

QStringList& ScanUnreadableSectors()
{
    static QStringList runs;
    return runs;
}
