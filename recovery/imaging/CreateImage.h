#pragma once

#include "recovery/chrome/TaskWindowFrame.h"

class CreatingImage;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SelectRegionDlg;
struct tagDriveInfo;

// The first step of disk-image creation: the source disk or volume, its
// sector range and the destination file. One window for the whole run, kept
// in pApp.m_pCreateImage.
class CreateImage : public TaskWindowFrame
{
    Q_OBJECT
public:
    explicit CreateImage(QWidget* parent = nullptr);

    QString HelpPageFile() const override;
    // No source chosen: no current drive, sector range 0 to 0.
    void OnInitRange();
    // Fills the source list from the drive list; called right after the window is shown.
    void ShowDriveList();

    // The proposed file name: the source's name, the date and time, ".dmg".
    static QString DefaultImageName(const tagDriveInfo& source, const QDateTime& now);
    // The sectors of a source: a whole disk from its byte size, a volume from
    // its own start and count.
    static void SourceRange(const tagDriveInfo& source, long long* first, long long* end);
    // The bytes an image of first..end needs beside the trailer's room.
    static long long RequiredBytes(long long first, long long end, unsigned int multiplier);
    // The destination checks against the source and the free space; false
    // after telling the user.
    bool GetValidDestinationVsFreeSpace(const QString& path, const tagDriveInfo* source, long long first, long long end);
    // From a chosen path to the running copy; false when refused.
    bool StartCreateImaging(QString path);

    QTreeWidget* m_pDriveTree = nullptr;
    QPushButton* m_pAdvancedButton = nullptr;
    QPushButton* m_pCreateButton = nullptr;
    SelectRegionDlg* m_pSelectRegion = nullptr;
    // The progress window of the last copy started here.
    CreatingImage* m_pCreatingImage = nullptr;

public slots:
    void OnDriveClicked(QTreeWidgetItem* row);
    void OnAdvancedSettings();
    // Asks for the destination and starts the copy.
    void OnNext();
    void OnThisPage();
};
