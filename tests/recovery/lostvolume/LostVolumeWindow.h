#pragma once

#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

class QTreeWidget;
class QTreeWidgetItem;
class SearchLostVolume;
struct tagDriveInfo;

// Clicks a row of the tree where a person would.
void ClickRow(QTreeWidget* tree, QTreeWidgetItem* row);

// A file's bytes; empty when it cannot be read.
QByteArray Bytes(const QString& path);

// Answers the modal dialogs of the search, the scan and the save as a person
// does: Yes to a question (No to one that says `declined`, when set), OK to a
// notice (its text kept), the destination folder and Start in the destination
// dialog. The scan's completion dialog is left for the case.
class LostVolumePerson : public QObject
{
public:
    LostVolumePerson();
    ~LostVolumePerson() override;

    QString destination;
    QString declined;
    QStringList notices;

private:
    void Look();

    QTimer m_timer;
};

// The lost-volume window of the data edition over one disk image served as
// the machine's only disk.
class LostVolumeWindow : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Lists the disk image `image` (a path) as the machine's only disk and
    // opens the window on it; `deepScanSwitch` offers the Deep Scan switch.
    void Open(const QString& image, bool hideSmall, bool deepScanSwitch = false);
    // The scan engines the program makes at its start.
    static void MakeEngines();
    // The disk's row.
    QTreeWidgetItem* DiskRow(const QString& image) const;
    // Picks the disk's row, presses Search and waits for the end notice: the
    // lost-volume rows under the disk's row.
    QList<QTreeWidgetItem*> Search(const QString& image);
    const tagDriveInfo* RecordOf(const QTreeWidgetItem* row) const;

    WidgetTestState m_state;
    QString m_disks;
    SearchLostVolume* m_window = nullptr;
    LostVolumePerson m_person;
};
