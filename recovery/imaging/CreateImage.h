#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/DriveLoaders.h"
#include "recovery/imaging/ImagingWindowFrame.h"
#include "recovery/imaging/RefreshOverlay.h"

#include <QPointer>

#include <memory>

class AllowKEXTLoadDialog;
class AllowKEXTPendingDialog;
class CreatingImage;
class QMovie;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SelectRegionDlg;

// The first step of disk-image creation: the source disk or volume, its
// sector range and the destination file. One window for the whole run, kept
// in pApp.m_pCreateImage.
class CreateImage : public ImagingWindowFrame
{
    Q_OBJECT
public:
    explicit CreateImage(QWidget* parent = nullptr);
    ~CreateImage() override;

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

    // The current whole disk carries an encrypted volume (a Core Storage
    // logical volume, locked or not, or a FileVault APFS volume without a
    // security chip's encryption): it is not imaged as a whole.
    bool CheckDiskSelectedOfEFSVolume() const;
    // Asks for the passphrase of a locked Core Storage logical volume and
    // unlocks it, so that a rebuilt list offers the unlocked volume.
    void UnlockEFSDrive(const QString& identifier);
    // Clears the tree's selection; the choice itself is left as it is.
    void OnNoSelection() override;
    // The page Back leads to: the one that opened this window when it is to
    // come back (the Load Scan window), else (null) the start page.
    void ReturnTo(MainWindowFrame* page);

    QTreeWidget* m_pDriveTree = nullptr;
    QPushButton* m_pAdvancedButton = nullptr;
    QPushButton* m_pCreateButton = nullptr;
    SelectRegionDlg* m_pSelectRegion = nullptr;
    // The progress window of the last copy started here.
    CreatingImage* m_pCreatingImage = nullptr;
    // Rebuilds the drive list after an unlock that found the volume open.
    QThreadLoad m_UnlockReloadThread;
    // Rebuilds the drive list once the user allowed the kernel extension.
    QThreadLoad m_KextReloadThread;
    // The chosen source while the list is rebuilt (the old records are freed).
    tagDriveInfo m_SelectedDriveCopy{};

public slots:
    void OnDriveClicked(QTreeWidgetItem* row);
    void OnAdvancedSettings();
    // Asks for the destination and starts the copy.
    void OnNext();
    void OnThisPage() override;
    // Back leads to the page set by ReturnTo, else to the start page.
    void OnBack() override;
    // The extension guidance's Continue: rebuilds the list when the
    // extension is now allowed, else says it is not.
    void OnKEXTStepsFinished();
    void DriveRefreshingStartForKEXT();
    // Finds the source in the rebuilt list and goes on to the destination.
    void DriveRefreshingEndForKEXT();
    // The automatic refresh after a disk came or went: the choice is put
    // aside before the records go, and found again in the new list.
    void OnWidgetDisable();
    void OnLoadingDrive();

protected:
    void changeEvent(QEvent* event) override;
    // A drive-list refresh or a reload of this window runs.
    bool IsBusy() const override;
    bool OffersConsultation() const override { return true; }

private:
    // The window's own texts, in the interface language.
    void RetranslatePage();
    void KeepGuidance(QDialog* guidance);
    // The save dialog for the image file, then the copy.
    void AskDestination();
    // The copy into `path` of the source chosen now, or a word that it went.
    void TakeDestination(const QString& path);
    // The kernel-extension steps a protected source needs before imaging;
    // false when the user stays on this window.
    bool PassExtensionSteps(const tagDriveInfo& source);
    void SetChoiceEnabled(bool advanced, bool next);
    // Back, Settings and the task entries, off while the drive list is rebuilt.
    void SetLeavingEnabled(bool enabled);

    QPointer<MainWindowFrame> m_pReturnPage;
    QPointer<AllowKEXTLoadDialog> m_pAllowKextDlg;
    QPointer<AllowKEXTPendingDialog> m_pPendingKextDlg;
    QMovie* m_pRefreshMovie = nullptr;
    std::unique_ptr<RefreshOverlay> m_pRefreshOverlay;
    // The chosen range and whether a source was chosen when the automatic
    // refresh began.
    bool m_bChoiceKept = false;
    // The image file named while the list was rebuilt: made once it is whole.
    QString m_strImageAfterRefresh;
    unsigned long long m_nKeptStart = 0;
    unsigned long long m_nKeptEnd = 0;
};
