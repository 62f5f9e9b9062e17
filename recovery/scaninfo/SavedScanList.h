#pragma once

#include <QString>
#include <QStringList>

// The saved scan files named in the edition's options store: the results
// window's saves (at most ten, reused in turn) and the lost-volume saves.

// Adds a saved scan-information file; once ten are listed the oldest place
// is reused.
void RecordSavedScan(const QString& path);
// The same for a lost-volume scan file.
void RecordLostVolumeScan(const QString& path);
QStringList SavedScanPaths();
QStringList LostVolumeScanPaths();
