#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class SearchLostVolume;

// A row of a tree clicked where a person clicks it.
void ClickTreeRow(QTreeWidget* tree, QTreeWidgetItem* row);

// The lost-volume window `window` over the drive list: its one disk chosen
// and searched as a person does. Whether the search ended with its notice
// (kept in `end`) and the disk the only one listed.
bool SearchTheOneDisk(SearchLostVolume* window, QString* end);

// A search still running is stopped, and the window goes (none: nothing).
void CloseSearch(SearchLostVolume* window);

// The lost-volume rows the search put under the disk's row, and each as
// "file system@start" for a failure's message.
QList<QTreeWidgetItem*> LostVolumeRows(SearchLostVolume* window);
QStringList RowTexts(const QList<QTreeWidgetItem*>& rows);
