#pragma once

#include "recovery/core/DriveLoaders.h"
#include "recovery/imaging/ImagingWidgets.h"
#include "recovery/imaging/ImagingWindowFrame.h"
#include "recovery/imaging/RefreshOverlay.h"

#include <memory>

class DeepScanSwitch;
class QFrame;
class QLabel;
class QMovie;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the Image Created and Load Image windows share: the tree of images and
// the volumes inside them, the Deep Scan toggle and the Scan button that hands
// the chosen record to a scan.
class ImageScanPage : public ImagingWindowFrame
{
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, FileSystemColumn, DateColumn };

    // Deep Scan off (the shared flag and the toggle), its caption settled and
    // its frame hidden.
    void OnSetSliderInit();
    void OnSetSliderImage();
    void OnSliderFrameInit();

    QTreeWidget* m_pImageTree = nullptr;
    QFrame* m_pDeepScanFrame = nullptr;
    QLabel* m_pDeepScanBase = nullptr;
    DeepScanSwitch* m_pDeepScanSwitch = nullptr;
    QLabel* m_pDeepScanLabel = nullptr;
    QPushButton* m_pScanButton = nullptr;
    // Rebuilds the machine's drive list when Back leaves a list that holds
    // this window's image records.
    QThreadLoad m_threadLoad;

public slots:
    // Starts the scan of the current record: a volume (or an image of one
    // volume) quick or deep by the toggle, a whole-disk image as a whole.
    void OnScan();
    // Data edition, image of a whole disk: the lost-volume search on it.
    void OnSearchLostVolume();
    // Load Scan and Create Image work on the machine's disks: while the drive
    // list holds this page's image records, they open once it is rebuilt,
    // and the page lets go of the list (neither comes back to it).
    void OnLoadScanWindow() override;
    void OnCreateImageWindow() override;
    // Back from a window the page handed its record to: the row shown chosen
    // is chosen again, in the list as it is now, with its Deep Scan setting.
    void OnThisPage() override;

protected:
    // `description` is untranslated, in the window's translation context.
    ImageScanPage(const char* context, const char* formName, const char* heading, const char* description,
                  QWidget* parent);

    void changeEvent(QEvent* event) override;
    // The window's own texts, in the interface language.
    virtual void RetranslatePage();

    // A row was chosen: makes its record current; false when nothing can be
    // scanned from it.
    virtual bool ChooseRow(QTreeWidgetItem* row) = 0;
    // The page's records in the drive list again after the list changed
    // under them (rebuilt or replaced by another page); the row that stands
    // for `shown` afterwards (the same one where the rows did not change).
    virtual QTreeWidgetItem* TakeRecordsAgain(QTreeWidgetItem* shown) { return shown; }
    // The rows of one image (and its volumes below it).
    QTreeWidgetItem* AddImageRow(const QString& path, const QString& sizeText, const QString& date);
    QTreeWidgetItem* AddVolumeRow(QTreeWidgetItem* image, const QString& name, const QString& sizeText,
                                  const QString& fileSystem);
    ~ImageScanPage() override;
    // Whether the drive list holds this window's image records, so that Back
    // rebuilds the machine's list first.
    virtual bool ListHoldsImage() const = 0;
    // Controls off, the refresh overlay shown, while the list is rebuilt.
    virtual void SetBusy(bool busy);
    // The title bar's close waits for the rebuild.
    bool IsBusy() const override;
    // Back: through the rebuild of the machine's drive list when needed.
    void OnBackWithRefresh();
    // Where the page goes once the machine's drive list is rebuilt.
    enum class AfterRebuild { Back, CreateImage, LoadScan };
    // Gives the machine's drive list back to it, then goes on to `next`.
    void RebuildDriveListThen(AfterRebuild next);
    // This page's image records are in the drive list: a disk coming or
    // going only marks the list for the rebuild that Back makes.
    void HoldDriveList();
    // Button row below the tree, for the window's own buttons.
    QLayout* m_pButtonRow = nullptr;
    // The refresh overlay over the tree with a new animation, or hidden.
    void ShowRefreshing(bool busy);
    std::unique_ptr<RefreshOverlay> m_pRefreshOverlay;
    QMovie* m_pRefreshMovie = nullptr;

    // A row clicked: its record becomes current and the Scan button fits it.
    void OnRowClicked(QTreeWidgetItem* row);
    // Selects `row` and makes its record current, as a click does.
    void ChooseListedRow(QTreeWidgetItem* row);
    // Nothing chosen: Scan shown but disabled, Forward disabled.
    void ShowIdleButtons();

private:
    AfterRebuild m_afterRebuild = AfterRebuild::Back;
    // The drive-list generation of the last choice: a list changed since
    // then no longer holds the records the rows were chosen from.
    unsigned long long m_nRecordsGeneration = 0;
    bool SearchesLostVolumes() const;
    // "Search" for a chosen image that is searched for lost volumes, else "Scan".
    QString ScanButtonText(bool chosen) const;
};
