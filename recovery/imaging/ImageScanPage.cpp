#include "recovery/imaging/ImageScanPage.h"

#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/LanguageChangeTitle.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/Switches.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The image page whose records the drive list holds.
const ImageScanPage* g_pDriveListHolder = nullptr;

} // namespace

ImageScanPage::ImageScanPage(const char* context, const char* formName, const char* heading,
                             const char* description, QWidget* parent)
    : ImagingWindowFrame(context, formName, heading, parent)
{
    SetDescription(description);
    // At least two lines high, more where the language needs them.
    m_pNoticeLabel->setMinimumHeight(60);
    auto* pageLayout = static_cast<QVBoxLayout*>(m_pNoticeLabel->parentWidget()->layout());

    m_pDeepScanFrame = new QFrame;
    m_pDeepScanFrame->setObjectName(QStringLiteral("m_pDeepScanFrame"));
    // Shown only for a chosen volume, and only where the toggle is in use.
    m_pDeepScanFrame->hide();
    // The switch lies on its base picture, as on the drive page.
    m_pDeepScanBase = new QLabel(m_pDeepScanFrame);
    m_pDeepScanBase->setFixedSize(29, 16);
    m_pDeepScanSwitch = new DeepScanSwitch(m_pDeepScanBase);
    m_pDeepScanSwitch->setObjectName(QStringLiteral("m_pDeepScanSwitch"));
    DressSwitch(m_pDeepScanBase, m_pDeepScanSwitch, false);
    m_pDeepScanLabel = new QLabel(m_pDeepScanFrame);
    DressWhiteText(m_pDeepScanLabel, 13);
    auto* deepRow = new QHBoxLayout(m_pDeepScanFrame);
    deepRow->addStretch(1);
    deepRow->addWidget(m_pDeepScanBase);
    deepRow->addSpacing(5);
    deepRow->addWidget(m_pDeepScanLabel);

    m_pImageTree = ImagingTree(QStringLiteral("m_pImageTree"), {QString(), QString(), QString(), QString()});
    m_pImageTree->setColumnWidth(SizeColumn, 100);
    m_pImageTree->setColumnWidth(FileSystemColumn, 100);
    m_pRefreshOverlay = std::make_unique<RefreshOverlay>(m_pImageTree, context);

    m_pScanButton = ImagingActionButton(QStringLiteral("m_pScanButton"));
    m_pScanButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(50, 0, 50, 0);
    m_pButtonRow = buttons;
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(m_pDeepScanFrame, 1);
    scanRow->addWidget(m_pScanButton);
    scanRow->addSpacing(10);

    auto* block = new QVBoxLayout;
    block->setContentsMargins(50, 0, 50, 0);
    block->addWidget(m_pImageTree, 1);
    pageLayout->setStretchFactor(m_pNoticeLabel, 0);
    pageLayout->addLayout(block, 1);
    pageLayout->addLayout(buttons);
    pageLayout->addSpacing(10);
    pageLayout->addLayout(scanRow);

    connect(m_pImageTree, &QTreeWidget::itemClicked, this, &ImageScanPage::OnRowClicked);
    connect(m_pScanButton, &QPushButton::clicked, this, &ImageScanPage::OnScan);
    connect(m_pDeepScanSwitch, &DeepScanSwitch::toggled, this, &ImageScanPage::OnSetSliderImage);
    connect(m_pForwardButton, &QPushButton::clicked, this, &ImageScanPage::OnScan);
    m_pForwardButton->setEnabled(false);
    disconnect(m_pBackButton, &QPushButton::clicked, nullptr, nullptr);
    connect(m_pBackButton, &QPushButton::clicked, this, &ImageScanPage::OnBackWithRefresh);
    connect(&m_threadLoad, &QThreadLoad::OnLoading, this, [this] {
        SetBusy(false);
        switch (m_afterRebuild) {
        case AfterRebuild::Back: OnBack(); break;
        case AfterRebuild::CreateImage: MainWindowFrame::OnCreateImageWindow(); break;
        case AfterRebuild::LoadScan: MainWindowFrame::OnLoadScanWindow(); break;
        }
    });
    ImageScanPage::RetranslatePage();
}

ImageScanPage::~ImageScanPage()
{
    m_threadLoad.wait();
    // The hold is the whole program's: a page of an earlier image that goes
    // while a later page holds the list leaves that hold alone.
    if (g_pDriveListHolder == this) {
        g_pDriveListHolder = nullptr;
        pApp.m_bImagePageOpen = 0;
    }
}

void ImageScanPage::HoldDriveList()
{
    g_pDriveListHolder = this;
    pApp.m_bImagePageOpen = 1;
}

void ImageScanPage::SetBusy(bool busy)
{
    // Forward and the task entries would act on the records the rebuild is
    // freeing; the page leaves once it ends.
    for (QWidget* widget : {static_cast<QWidget*>(m_pImageTree), static_cast<QWidget*>(m_pScanButton),
                            static_cast<QWidget*>(m_pBackButton), static_cast<QWidget*>(m_pForwardButton),
                            static_cast<QWidget*>(m_pSettingsButton), static_cast<QWidget*>(m_pResumeButton)})
        widget->setEnabled(!busy);
    ShowRefreshing(busy);
}

bool ImageScanPage::IsBusy() const
{
    return m_threadLoad.isRunning();
}

void ImageScanPage::OnBackWithRefresh()
{
    if (m_threadLoad.isRunning())
        return;
    if (!ListHoldsImage()) {
        OnBack();
        return;
    }
    RebuildDriveListThen(AfterRebuild::Back);
}

void ImageScanPage::RebuildDriveListThen(AfterRebuild next)
{
    if (m_threadLoad.isRunning())
        return;
    m_afterRebuild = next;
    SetBusy(true);
    pApp.m_pCurrentDrive = nullptr;
    // The rebuild frees the image records and takes in any disk change met
    // while they held the list.
    g_pDriveListHolder = nullptr;
    pApp.m_bImagePageOpen = 0;
    pApp.m_bDriveChangePending = 0;
    m_threadLoad.start();
}

void ImageScanPage::RetranslatePage()
{
    m_pImageTree->setHeaderLabels({tr("Name"), tr("Size"), tr("File System"), tr("Date & Time")});
    m_pDeepScanLabel->setText(tr("Deep Scan"));
    m_pDeepScanFrame->setToolTip(tr("Enable in case of a severe corruption for a thorough scan"));
    m_pScanButton->setText(ScanButtonText(m_pScanButton->isEnabled()));
    m_pRefreshOverlay->Retranslate();
}

void ImageScanPage::ShowRefreshing(bool busy)
{
    if (busy)
        m_pRefreshOverlay->Show(m_pRefreshMovie, this);
    else
        m_pRefreshOverlay->Hide(m_pRefreshMovie);
}

void ImageScanPage::changeEvent(QEvent* event)
{
    ImagingWindowFrame::changeEvent(event);
    if (EmptyTitleOnLanguageChange(this, event) && m_pScanButton)
        RetranslatePage();
}

QString ImageScanPage::ScanButtonText(bool chosen) const
{
    return chosen && SearchesLostVolumes() ? tr("Search") : tr("Scan");
}

void ImageScanPage::OnSetSliderInit()
{
    pApp.m_bDeepScanDrivePage = 0;
    m_pDeepScanSwitch->setValue(0);
}

void ImageScanPage::OnSetSliderImage()
{
    // The caption is lit while the toggle stands on.
    const bool on = m_pDeepScanSwitch->value() >= 50;
    m_pDeepScanLabel->setEnabled(on);
    DressSwitch(m_pDeepScanBase, m_pDeepScanSwitch, on);
}

void ImageScanPage::OnSliderFrameInit()
{
    m_pDeepScanFrame->hide();
}

QTreeWidgetItem* ImageScanPage::AddImageRow(const QString& path, const QString& sizeText, const QString& date)
{
    auto* row = new QTreeWidgetItem(m_pImageTree);
    row->setText(NameColumn, QFileInfo(path).fileName());
    row->setToolTip(NameColumn, path);
    row->setText(SizeColumn, sizeText);
    row->setText(DateColumn, date);
    row->setExpanded(true);
    return row;
}

QTreeWidgetItem* ImageScanPage::AddVolumeRow(QTreeWidgetItem* image, const QString& name, const QString& sizeText,
                                             const QString& fileSystem)
{
    auto* row = new QTreeWidgetItem(image);
    row->setText(NameColumn, name);
    row->setText(SizeColumn, sizeText);
    row->setText(FileSystemColumn, fileSystem);
    image->setExpanded(true);
    return row;
}

void ImageScanPage::OnRowClicked(QTreeWidgetItem* row)
{
    if (row && !m_threadLoad.isRunning() && DriveListGeneration() != m_nRecordsGeneration) {
        row = TakeRecordsAgain(row);
        m_pImageTree->setCurrentItem(row);
    }
    const bool chosen = ChooseRow(row);
    m_nRecordsGeneration = DriveListGeneration();
    m_pScanButton->setText(ScanButtonText(chosen));
    m_pScanButton->setEnabled(chosen);
    m_pForwardButton->setEnabled(chosen);
    if (!row || !AppPlistFlag(QStringLiteral("DeepScanSlider")))
        return;
    // Each choice starts with Deep Scan off; an image of a whole disk is
    // scanned whole, so the toggle has nothing to say there.
    m_pDeepScanSwitch->setValue(0);
    OnSetSliderImage();
    m_pDeepScanFrame->setVisible(!(chosen && IsWholeDiskImage(*pApp.m_pCurrentDrive)));
}

void ImageScanPage::OnThisPage()
{
    // The window handed the record on clears it on its Back, or scans its
    // own copy; another page may have replaced the list meanwhile.
    if (QTreeWidgetItem* shown = TakeRecordsAgain(m_pImageTree->currentItem())) {
        const int deepScan = m_pDeepScanSwitch->value();
        ChooseListedRow(shown);
        if (pApp.m_pCurrentDrive && !m_pDeepScanFrame->isHidden()) {
            m_pDeepScanSwitch->setValue(deepScan);
            OnSetSliderImage();
        }
    } else {
        ShowIdleButtons();
    }
    MainWindowFrame::OnThisPage();
}

void ImageScanPage::OnLoadScanWindow()
{
    if (ListHoldsImage())
        RebuildDriveListThen(AfterRebuild::LoadScan);
    else
        MainWindowFrame::OnLoadScanWindow();
}

void ImageScanPage::OnCreateImageWindow()
{
    if (ListHoldsImage())
        RebuildDriveListThen(AfterRebuild::CreateImage);
    else
        MainWindowFrame::OnCreateImageWindow();
}

void ImageScanPage::ChooseListedRow(QTreeWidgetItem* row)
{
    if (!row)
        return;
    m_pImageTree->setCurrentItem(row);
    OnRowClicked(row);
}

void ImageScanPage::ShowIdleButtons()
{
    m_pScanButton->setText(ScanButtonText(false));
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
}

void ImageScanPage::OnScan()
{
    if (m_threadLoad.isRunning())
        return;
    // The row shown chosen, in the list as it is now: a record of a list
    // that was rebuilt meanwhile would be another disk's, or freed memory.
    if (DriveListGeneration() != m_nRecordsGeneration)
        OnRowClicked(m_pImageTree->currentItem());
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive) {
        pApp.ShowMessage(2, tr("Choose the location before clicking the 'Scan' button."), 1);
        return;
    }
    if (SearchesLostVolumes()) {
        OnSearchLostVolume();
        return;
    }
    if (IsWholeDiskImage(*drive)) {
        StartImageScan(this, ImageScanKind::WholeImage);
        return;
    }
    const bool deep = m_pDeepScanFrame->isVisible() ? m_pDeepScanSwitch->value() >= 50 : pApp.m_bDeepScanDrivePage;
    StartImageScan(this, deep ? ImageScanKind::Deep : ImageScanKind::Quick);
}

bool ImageScanPage::SearchesLostVolumes() const
{
    // The data edition looks for lost volumes in an image of a whole disk;
    // the photo edition scans it as a whole.
    return pApp.m_nEdition == 16 && pApp.m_pCurrentDrive && IsWholeDiskImage(*pApp.m_pCurrentDrive);
}

void ImageScanPage::OnSearchLostVolume()
{
    if (pApp.m_bDriveListRefreshing || !SearchesLostVolumes())
        return;
    if (SearchLostVolume* old = pApp.m_pSearchLostVolume) {
        old->disconnect();
        old->deleteLater();
    }
    auto* window = new SearchLostVolume(nullptr);
    pApp.m_pSearchLostVolume = window;
    connect(window, &SearchLostVolume::OnGoBack, this, &MainWindowFrame::OnThisPage);
    pApp.m_bImageSource = 1;
    SaveWindowGeometry(this);
    hide();
    RestoreWindowGeometry(window);
    window->show();
    window->ShowDriveImage();
    window->OnSearchLostVolume();
}
