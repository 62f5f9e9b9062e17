#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QPushButton;
class QTabWidget;
class QTextEdit;
struct tagDriveInfo;

// What the system knows about one disk or volume: its picture, name and size,
// a bar of used against available space and two tabs of details taken from
// `diskutil info` (asked through the tool runner).
class DriveInformationDlg : public FramelessDialog
{
    Q_OBJECT
public:
    explicit DriveInformationDlg(QWidget* parent = nullptr);

    void GetDriveDetails(void* record);
    void GetVolumeDetails(void* record);
    // An APFS volume: its container's figures from the drive list.
    void GetContainerVolumeDetails(void* record);
    static long long GetTotalReservedSize(void* record);
    static long long GetTotalSharingVolumeOccupiedSize(void* record);
    static bool SharingVolumeSelected(void* record);
    static bool ReservedVolumeSelected(void* record);
    static long long GetCurrentQuotaSize(void* record);
    static long long GetCurrentOccupiedSize(void* record);
    static long long GetCurrentReservedSize(void* record);
    // An optical drive and its disc, from the optical engine's records; the
    // caller has selected the drive's record.
    void LoadCDInfo(unsigned char driveId);
    // Free bytes as a `diskutil info` text gives them, 0 when none.
    static long long GetFreeSpaceInVolume(const QString& infoText);
    // The program's size text of a byte count (none below zero).
    static QString GetSize(long long bytes);
    // The green share of the usage bar, in stops of 320.
    int UsedStops() const { return m_nUsedStops; }

    QLabel* DriveImageLabel;
    QLabel* DriveNameLabel;
    QLabel* GraphLabel;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QTabWidget* tabWidget;
    QWidget* DeviceDetailsTab;
    QTextEdit* textEdit1;
    QWidget* OtherDetailsTab;
    QTextEdit* textEdit2;
    QPushButton* OkButton;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    // A hairline of the dialog's own light shade stays round the title strip
    // and the body: the body has the page's colour, and without an edge the
    // dialog would look painted onto the tiles below it. The name stands
    // beside the picture at its height, where its two lines fit.
    void PlaceExtras() override;
    // The tabs move up into the room of a usage bar that is not shown, so the
    // body keeps no empty band the page seems to show through.
    void FitTexts() override;

private:
    void WriteEntry(QTextEdit* edit, const QString& label, const QString& value, int breaks = 2);
    void DrawUsage(int percent);
    QString SizeValue(const QString& line) const;
    // `diskutil info` of the record's volume, empty when it names none.
    static QString DiskutilInfo(const tagDriveInfo* drive);
    void ClearDetails();
    // The "Ejectable" entry, with the drive picture it implies.
    void WriteEjectable(QTextEdit* edit, const QString& value);

    int m_nUsedStops = 0;
};
