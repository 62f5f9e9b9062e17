#pragma once

#include "tests/recovery/pages/ResultsClicks.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class SearchLostVolume;

// The lost-volume window `window` over the drive list: its one disk chosen
// and searched as a person does. Whether the search ended with its notice
// (kept in `end`) and the disk the only one listed.
bool SearchTheOneDisk(SearchLostVolume* window, QString* end);

// The lost-volume rows the search put under the disk's row, and each as
// "file system@start" for a failure's message.
QList<QTreeWidgetItem*> LostVolumeRows(SearchLostVolume* window);
QStringList RowTexts(const QList<QTreeWidgetItem*>& rows);
