#pragma once

#include <QStringList>

// Sectors of the last scan's volume that could not be read, as runs ("40",
// "96-103") counted from the volume's start, for the scan's end notice. The
// scan thread sets them as it hands its tree over, the window reads them once
// the scan has ended, and a new scan clears them.
QStringList& ScanUnreadableSectors();
