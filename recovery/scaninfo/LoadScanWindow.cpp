#include "recovery/scaninfo/LoadScanWindow.h"

#include "recovery/widgets/ScanAnimation.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/SavedScanList.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/core/UnitText.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

const char* const kContext = "LoadScanWindow";

QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QFont HelveticaNeue(int points)
{
    return QFont(QStringLiteral("Helvetica Neue"), points);
}

// A UTF-16 text field: the units before the first zero unit, at most 255.
QString FieldText(const void* field, int units)
{
    // The packed block gives no alignment: the units are copied out first.
    char16_t text[255];
    const int limit = qMin(units, 255);
    std::memcpy(text, field, static_cast<size_t>(limit) * 2);
    int n = 0;
    while (n < limit && text[n] != 0)
        ++n;
    return UnitText(text, n);
}

const char* const kListStyle =
    "QHeaderView::down-arrow { image: url(:/images/Resources/img_down_arrow.png); }"
    "QHeaderView::up-arrow { image: url(:/images/Resources/img_up_arrow.png);}"
    "QHeaderView::section{background-color: rgb(66,66,76);border: 1px solid #74748D;height:26px;margin: 0px;"
    "background:rgb(66,66,76);bold}";

const char* const kSmallButtonStyle =
    "QPushButton{border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:hover { border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:pressed { border-image: url(:/images/Resources/img_NotActiveSmall.png);}";

const char* const kRecoverStyle =
    "QPushButton{border-image: url(:/images/SearchLostVolume/img_Search.png)}"
    "QPushButton:hover { border-image: url(:/images/SearchLostVolume/img_Search.png)}"
    "QPushButton:pressed { border-image: url(:/images/SearchLostVolume/img_Search.png);}"
    "QPushButton:disabled { border-image: url(:/images/SearchLostVolume/img_SearchDisable.png);}";

QPushButton* PageButton(const QString& name, QSize size, int points)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFont(HelveticaNeue(points));
    button->setFocusPolicy(Qt::NoFocus);
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    return button;
}

}  // namespace

LoadScanWindow::LoadScanWindow(QWidget* parent) : TaskWindowFrame("LoadScanWindow", "LoadScanWin", "Load Scan", parent)
{
    setWindowTitle(pApp.m_nEdition == 32   ? Tr("Zuderaz Photo Recovery")
                   : pApp.m_nEdition == 16 ? Tr("Zuderaz Data Recovery")
                                           : QString());
    BuildPage();
    RetranslatePage();
    connect(this, &TaskWindowFrame::OnGoBack, this, [this] { m_bGoingBack = true; });
    connect(m_pAddButton, &QPushButton::clicked, this, &LoadScanWindow::OnAdd);
    connect(m_pRemoveButton, &QPushButton::clicked, this, &LoadScanWindow::OnRemove);
    connect(m_pResetButton, &QPushButton::clicked, this, &LoadScanWindow::OnDefault);
    connect(m_pRecoverButton, &QPushButton::clicked, this, &LoadScanWindow::OnContinue);
    connect(m_pForwardButton, &QPushButton::clicked, this, &LoadScanWindow::OnContinue);
    connect(m_pSavedScanList, &QTreeWidget::itemDoubleClicked, this, &LoadScanWindow::OnItemDoubleClicked);
    connect(m_pSavedScanList, &QTreeWidget::itemClicked, this, &LoadScanWindow::OnSaveScanClicked);
    connect(&m_threadLoad, &QThreadLoad::OnLoading, this, &LoadScanWindow::OnRefreshedShow);
    connect(&m_threadLoad, &QThreadLoad::OnRefreshing, this, &LoadScanWindow::OnRefreshingList);
    connect(this, &LoadScanWindow::HintOfDrive, this, &LoadScanWindow::OnHintForConnectDrive);
    if (pApp.m_pWaitDlg) {
        connect(pApp.m_pWaitDlg, &QWaitClass::WidgetDisable, this, &LoadScanWindow::OnWidgetDisable);
        connect(pApp.m_pWaitDlg, &QWaitClass::IntimateToRefreshDrives, this, &LoadScanWindow::OnLoadingDrive);
    }
    // Saving belongs to a results window, and this window is the Load Scan one.
    m_pSaveScanAction->setEnabled(false);
    m_pLoadScanAction->setEnabled(false);
}

LoadScanWindow::~LoadScanWindow()
{
    m_threadLoad.wait();
}

QString LoadScanWindow::HelpPageFile() const
{
    return QStringLiteral("Save_Scan_Information.htm");
}

void LoadScanWindow::BuildPage()
{
    auto* page = findChild<QLabel*>(QStringLiteral("OptionPage"));
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    m_pNoticeLabel->hide();
    m_pHeadingLabel->setFont(HelveticaNeue(30));
    m_pHeadingLabel->setFixedHeight(40);
    m_pHeadingLabel->setFocusPolicy(Qt::NoFocus);

    m_pDescriptionLabel = new QLabel;
    m_pDescriptionLabel->setObjectName(QStringLiteral("m_pDescriptionLabel"));
    m_pDescriptionLabel->setAlignment(Qt::AlignCenter);
    m_pDescriptionLabel->setWordWrap(true);
    m_pDescriptionLabel->setFixedHeight(50);
    DressWhiteText(m_pDescriptionLabel, 13);

    m_pSavedScanList = new QTreeWidget;
    m_pSavedScanList->setObjectName(QStringLiteral("m_pSavedScanList"));
    m_pSavedScanList->setColumnCount(6);
    m_pSavedScanList->setFrameShape(QFrame::NoFrame);
    m_pSavedScanList->setAlternatingRowColors(true);
    m_pSavedScanList->setAutoFillBackground(true);
    m_pSavedScanList->setRootIsDecorated(false);
    m_pSavedScanList->setFont(HelveticaNeue(10));
    m_pSavedScanList->setTextElideMode(Qt::ElideMiddle);
    m_pSavedScanList->setMinimumWidth(255);
    m_pSavedScanList->setFocusPolicy(Qt::StrongFocus);
    m_pSavedScanList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pSavedScanList->setColumnHidden(TypeColumn, true);
    m_pSavedScanList->setColumnHidden(PathColumn, true);
    m_pSavedScanList->setColumnWidth(NameColumn, 400);
    m_pSavedScanList->setColumnWidth(DateColumn, 200);
    m_pSavedScanList->setColumnWidth(SizeColumn, 100);
    m_pSavedScanList->header()->setStretchLastSection(true);
    m_pSavedScanList->header()->setCascadingSectionResizes(false);
    m_pSavedScanList->setStyleSheet(QLatin1String(kListStyle));
    QPalette list = m_pSavedScanList->palette();
    list.setColor(QPalette::Active, QPalette::WindowText, QColor(116, 116, 141));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        list.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        list.setColor(group, QPalette::Base, QColor(225, 225, 239));
        list.setColor(group, QPalette::Window, QColor(225, 225, 239));
        list.setColor(group, QPalette::AlternateBase, QColor(206, 206, 223));
    }
    m_pSavedScanList->setPalette(list);

    m_pAddButton = PageButton(QStringLiteral("m_pAddButton"), {103, 20}, 13);
    m_pRemoveButton = PageButton(QStringLiteral("m_pRemoveButton"), {103, 20}, 13);
    m_pResetButton = PageButton(QStringLiteral("m_pResetButton"), {103, 20}, 13);
    for (QPushButton* b : {m_pAddButton, m_pRemoveButton, m_pResetButton})
        b->setStyleSheet(QLatin1String(kSmallButtonStyle));
    m_pRecoverButton = PageButton(QStringLiteral("m_pRecoverButton"), {118, 45}, 16);
    m_pRecoverButton->setStyleSheet(QLatin1String(kRecoverStyle));
    m_pRemoveButton->setEnabled(false);

    m_pAnimationLabel = new QLabel;
    m_pAnimationLabel->setObjectName(QStringLiteral("m_pAnimationLabel"));
    m_pAnimationLabel->setFixedSize(50, 32);
    m_pAnimationLabel->hide();
    m_pStatusLabel = new QLabel;
    m_pStatusLabel->setObjectName(QStringLiteral("m_pStatusLabel"));
    m_pStatusLabel->setFixedHeight(20);
    m_pStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DressWhiteText(m_pStatusLabel, 12);
    m_pStatusLabel->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAddButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_pRemoveButton);
    buttons->addStretch();
    buttons->addWidget(m_pAnimationLabel);
    buttons->addWidget(m_pStatusLabel);
    buttons->addStretch();
    buttons->addWidget(m_pResetButton, 0, Qt::AlignRight);

    auto* block = new QVBoxLayout;
    block->setContentsMargins(50, 0, 50, 0);
    block->addWidget(m_pDescriptionLabel);
    block->addWidget(m_pSavedScanList, 1);
    block->addSpacing(10);
    block->addLayout(buttons);

    auto* recover = new QHBoxLayout;
    recover->addStretch();
    recover->addWidget(m_pRecoverButton);
    recover->addSpacing(10);

    pageLayout->setContentsMargins(0, 20, 0, 8);
    pageLayout->addSpacing(10);
    pageLayout->addLayout(block, 1);
    pageLayout->addSpacing(20);
    pageLayout->addLayout(recover);
}

void LoadScanWindow::RetranslatePage()
{
    m_pHeadingLabel->setText(Tr("Load Scan"));
    m_pDescriptionLabel->setText(
        Tr("Select a previously saved scan information and click on 'Recover' to resume recovery."));
    m_pAddButton->setText(Tr("Add"));
    m_pRemoveButton->setText(Tr("Remove"));
    m_pResetButton->setText(Tr("Reset"));
    m_pRecoverButton->setText(Tr("Recover"));
    m_pRecoverButton->setFont(HelveticaNeue(pApp.m_bGerman ? 14 : 16));
    m_pSavedScanList->setHeaderLabels({QString(16, QLatin1Char(' ')) + Tr("Name"), QStringLiteral(" ") + Tr("Date & Time"),
                                       Tr("Size") + QStringLiteral("  "), QStringLiteral("Type"), QStringLiteral("Path"),
                                       QStringLiteral(" ") + Tr("Scanned Drive")});
    QTreeWidgetItem* header = m_pSavedScanList->headerItem();
    for (int column : {NameColumn, DateColumn, SizeColumn, DriveColumn}) {
        header->setFont(column, HelveticaNeue(14));
        header->setForeground(column, Qt::white);
        header->setTextAlignment(column, column == SizeColumn ? Qt::AlignRight : Qt::AlignLeft);
    }
}

void LoadScanWindow::changeEvent(QEvent* event)
{
    TaskWindowFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_pSavedScanList)
        RetranslatePage();
}

void LoadScanWindow::OnInitialize()
{
    GetInitialInfo();
}

QString LoadScanWindow::SizeOfDrive(long long bytes)
{
    return DriveListWindow::GetSize(bytes);
}

bool LoadScanWindow::CheckIfValidScanInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ScanInfoReader reader(file);
    // The whole layout is checked, so that a listed file is one that opens.
    if (!reader.ReadHeader(ScanInfoIdentity()) || !reader.ReadDriveAndDetails()
        || reader.Details().wKind != ScanInfoFormat::kKindScanInfo || !reader.MapEngineLists())
        return false;
    const tagScanInfoDetails& details = reader.Details();
    m_strScanDrive = FieldText(details.wszDisplayName, 260);
    m_strScanDate = FieldText(details.wszSavedAt, 32);
    return true;
}

bool LoadScanWindow::CheckIfValidLostVolumeScanInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    ScanInfoReader reader(file);
    if (!reader.ReadHeader(ScanInfoIdentity()) || file.read(reinterpret_cast<char*>(&details), sizeof details)
                                                       != static_cast<qint64>(sizeof details))
        return false;
    Q_UNUSED(header)
    if (details.wKind != ScanInfoFormat::kKindLostVolume)
        return false;
    m_strScanDrive.clear();
    const QString drive = FieldText(details.wszDisplayName, 260);
    if (details.byDiskType == 1)
        m_strScanDrive = drive;
    else if (details.byDiskType == 5 || details.byDiskType == 8)
        m_strScanDrive = drive.section(QLatin1Char('/'), -1);
    m_strScanDate = FieldText(details.wszSavedAt, 32);
    return true;
}

bool LoadScanWindow::AlreadyAdded(const QString& path) const
{
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount(); ++i)
        if (m_pSavedScanList->topLevelItem(i)->text(PathColumn) == path)
            return true;
    return false;
}

QTreeWidgetItem* LoadScanWindow::AddRow(const QString& path, int kind)
{
    const QFileInfo info(path);
    auto* row = new QTreeWidgetItem(m_pSavedScanList);
    const QString name = info.fileName() + QLatin1Char('\n') + QLatin1Char('(') + info.absolutePath() + QLatin1Char(')');
    row->setText(NameColumn, name);
    row->setIcon(NameColumn, QIcon(QStringLiteral(":/images/Resources/img_LoadScan.png")));
    row->setToolTip(NameColumn, name);
    row->setText(PathColumn, path);
    row->setText(DriveColumn, m_strScanDrive);
    row->setToolTip(DriveColumn, m_strScanDrive);
    row->setText(DateColumn, m_strScanDate);
    row->setText(SizeColumn, SizeOfDrive(info.size()) + QLatin1Char(' '));
    row->setText(TypeColumn, QString::number(kind));
    for (int column : {NameColumn, DateColumn, SizeColumn, DriveColumn})
        row->setFont(column, HelveticaNeue(13));
    row->setSizeHint(NameColumn, QSize(44, 44));
    row->setSizeHint(DateColumn, QSize(44, 44));
    row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void LoadScanWindow::GetInitialInfo()
{
    m_pSavedScanList->clear();
    m_listedPaths.clear();
    // Recover reopens the row chosen; with none listed there is nothing to
    // reopen or remove.
    for (QPushButton* button : {m_pForwardButton, m_pRecoverButton, m_pRemoveButton})
        button->setEnabled(false);
    // The scan saved last is the one chosen: the store's places are reused
    // in turn, so the list's order is not the order of the saves. A file
    // whose date cannot be read counts by its modification time; of equal
    // times the one listed first.
    QTreeWidgetItem* newest = nullptr;
    QDateTime newestAt;
    auto list = [&](const QStringList& paths, int kind) {
        for (const QString& path : paths) {
            if (m_listedPaths.contains(path) || !QFileInfo(path).isFile())
                continue;
            const bool valid = kind == kLostVolumeScan ? CheckIfValidLostVolumeScanInfo(path) : CheckIfValidScanInfo(path);
            if (!valid)
                continue;
            QTreeWidgetItem* row = AddRow(path, kind);
            QDateTime savedAt = SavedAtTime(m_strScanDate);
            if (!savedAt.isValid())
                savedAt = QFileInfo(path).lastModified();
            if (!newest || savedAt > newestAt) {
                newest = row;
                newestAt = savedAt;
            }
            m_listedPaths << path;
            if (kind == kScanInformation)
                m_pSavedScanList->setIconSize(QSize(36, 36));
        }
    };
    list(LostVolumeScanPaths(), kLostVolumeScan);
    m_listedPaths.clear();
    list(SavedScanPaths(), kScanInformation);
    if (!newest)
        return;
    m_pSavedScanList->setCurrentItem(newest);
    m_strSelectedPath = newest->text(PathColumn);
    m_nSelectedKind = newest->text(TypeColumn).toInt();
    OnSaveScanClicked(newest, 0);
}

void LoadScanWindow::OnSaveScanClicked(QTreeWidgetItem* item, int)
{
    if (Refreshing() || !item)
        return;
    m_strSelectedPath = item->text(PathColumn);
    m_nSelectedKind = item->text(TypeColumn).toInt();
    m_pForwardButton->setEnabled(false);
    m_pRecoverButton->setEnabled(false);
    m_pRemoveButton->setEnabled(true);
    if (m_nSelectedKind == kLostVolumeScan || m_nSelectedKind == kScanInformation) {
        m_pForwardButton->setEnabled(true);
        m_pRecoverButton->setEnabled(true);
    }
}

void LoadScanWindow::OnItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (Refreshing() || !item)
        return;
    m_strSelectedPath = item->text(PathColumn);
    m_nSelectedKind = item->text(TypeColumn).toInt();
    if (m_nSelectedKind == kLostVolumeScan || m_nSelectedKind == kScanInformation) {
        OnSaveScanClicked(item, column);
        OnContinue();
    }
}

void LoadScanWindow::OnAdd()
{
    if (Refreshing())
        return;
    QFileDialog dialog(this, Tr("Open File"),
                       pApp.m_nBootMode == 32 ? QStringLiteral("/Volumes/") : QString());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (pApp.m_nBootMode == 32) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setStyleSheet(pApp.m_strComboBoxStyle);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (path.isEmpty() || AlreadyAdded(path))
        return;
    m_pSavedScanList->clearSelection();
    if (path.endsWith(QLatin1String(".img"), Qt::CaseInsensitive))
        return;
    int kind = 0;
    if (CheckIfValidLostVolumeScanInfo(path))
        kind = kLostVolumeScan;
    else if (CheckIfValidScanInfo(path))
        kind = kScanInformation;
    if (kind == 0) {
        m_pSavedScanList->clearSelection();
        OnNotValidFile();
        return;
    }
    QTreeWidgetItem* row = AddRow(path, kind);
    m_pSavedScanList->setCurrentItem(row);
    row->setSelected(true);
    m_strSelectedPath = path;
    m_nSelectedKind = kind;
    m_pForwardButton->setEnabled(true);
    m_pRecoverButton->setEnabled(true);
    OnSaveScanClicked(row, 0);
}

void LoadScanWindow::OnNotValidFile()
{
    const QString sentence = pApp.m_nEdition == 32
                                 ? Tr("Please select a valid scan file that is created by Zuderaz Photo Recovery.")
                                 : Tr("Please select a valid scan file that is created by Zuderaz Data Recovery.");
    pApp.ShowMessage(2, Tr("It is not a valid scan file.") + QLatin1Char('\n') + sentence, 2);
}

void LoadScanWindow::OnRemove()
{
    if (Refreshing())
        return;
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount(); ++i) {
        if (m_pSavedScanList->topLevelItem(i)->isSelected()) {
            delete m_pSavedScanList->takeTopLevelItem(i);
            break;
        }
    }
    QTreeWidgetItem* selected = nullptr;
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount() && !selected; ++i)
        if (m_pSavedScanList->topLevelItem(i)->isSelected())
            selected = m_pSavedScanList->topLevelItem(i);
    if (selected) {
        OnSaveScanClicked(selected, 0);
        return;
    }
    m_pForwardButton->setEnabled(false);
    m_pRecoverButton->setEnabled(false);
}

void LoadScanWindow::OnDefault()
{
    if (Refreshing())
        return;
    GetInitialInfo();
}

void LoadScanWindow::OnContinue()
{
    if (Refreshing())
        return;
    // Only the row the list shows chosen is reopened: a choice made before
    // the list was rebuilt or its selection cleared is not the person's now.
    QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount() && !chosen; ++i) {
        if (m_pSavedScanList->topLevelItem(i)->isSelected())
            chosen = m_pSavedScanList->topLevelItem(i);
    }
    if (!chosen) {
        m_pRecoverButton->setEnabled(false);
        m_pForwardButton->setEnabled(false);
        return;
    }
    m_strSelectedPath = chosen->text(PathColumn);
    m_nSelectedKind = chosen->text(TypeColumn).toInt();
    m_bReopenPending = false;
    m_pRecoverButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    if (m_nSelectedKind == kLostVolumeScan) {
        if (!CheckIfValidLostVolumeScanInfo(m_strSelectedPath))
            return;
        OpenLostVolumeScan();
        return;
    }
    if (m_nSelectedKind == kScanInformation) {
        if (!CheckIfValidScanInfo(m_strSelectedPath))
            return;
        m_bReopenPending = true;
        m_threadLoad.start();
    }
}

bool LoadScanWindow::Refreshing() const
{
    return m_threadLoad.isRunning() || (isVisible() && pApp.m_bDriveListRefreshing);
}

void LoadScanWindow::SetListInert(bool inert)
{
    QPalette palette = m_pSavedScanList->palette();
    QColor base = palette.color(QPalette::Base);
    base.setAlpha(inert ? 0 : 255);
    palette.setColor(QPalette::Base, base);
    m_pSavedScanList->setPalette(palette);
    m_pSavedScanList->setAlternatingRowColors(!inert);
    m_pSavedScanList->setSelectionMode(inert ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    // An inert list would still move its focus frame to a clicked row, which
    // then looks chosen while Recover keeps the selected one: it takes no
    // click at all.
    m_pSavedScanList->setEnabled(!inert);
}

void LoadScanWindow::SetControlsEnabled(bool enabled)
{
    for (QPushButton* b : {m_pBackButton, m_pForwardButton, m_pRecoverButton, m_pAddButton, m_pRemoveButton,
                           m_pResetButton, m_pSettingsButton, m_pResumeButton})
        b->setEnabled(enabled);
}

void LoadScanWindow::ShowRefreshing(const QString& status)
{
    SetControlsEnabled(false);
    SetListInert(true);
    RestartScanAnimation(m_pMovie, this, m_pAnimationLabel);
    m_pAnimationLabel->show();
    m_pStatusLabel->setText(status);
    m_pStatusLabel->setFont(HelveticaNeue(13));
    m_pStatusLabel->show();
}

void LoadScanWindow::EndRefreshing()
{
    SetControlsEnabled(true);
    m_pStatusLabel->hide();
    m_pStatusLabel->clear();
    m_pAnimationLabel->hide();
    if (m_pMovie)
        m_pMovie->stop();
    SetListInert(false);
}

void LoadScanWindow::OnRefreshingList()
{
    ShowRefreshing(QStringLiteral("   ")
                   + (m_bReopenPending ? Tr("Checking connected drives...") : Tr("Refreshing list...")));
}

void LoadScanWindow::EnableWidget()
{
    EndRefreshing();
    if (!m_bReopenPending && !m_threadLoad.isRunning())
        GetInitialInfo();
}

void LoadScanWindow::OnWidgetDisable()
{
    if (!isVisible())
        return;
    pApp.m_bDriveListRefreshing = 1;
    ShowRefreshing(QStringLiteral("   ") + Tr("Refreshing Drive List, Please wait...") + QStringLiteral("   "));
}

void LoadScanWindow::OnLoadingDrive()
{
    if (!isVisible())
        return;
    EndRefreshing();
    pApp.m_bDriveListRefreshing = 0;
}

void LoadScanWindow::OnRefreshedShow()
{
    // The thread reported from its last statement: once it has ended, the
    // list and its buttons take clicks again.
    m_threadLoad.wait();
    if (!m_bReopenPending)
        EnableWidget();
    else
        OpenScanInformation();
    m_bReopenPending = false;
}

void LoadScanWindow::OpenScanInformation()
{
    ScanResults* current = pApp.m_pResultsWindow;
    ThreadForSavingScanInfo probe;
    ThreadForSavingScanInfo& check = current ? current->m_threadScanInfo : probe;
    if (!check.CheckIfDriveConnected(m_strSelectedPath)) {
        pApp.m_bCDMode = 0;
        if (current && current->isVisible()) {
            SaveWindowGeometry(this);
            RestoreWindowGeometry(current);
            current->show();
        }
        if (check.LastSourceFound() == SourceFound::Ambiguous)
            ShowDriveAmbiguous(pApp.m_strDriveHint);
        else
            OnHintForConnectDrive(pApp.m_strDriveHint);
        return;
    }
    // A saved scan of an encrypted volume holds no key: its password is
    // asked again, and the result shown stays when it is not given.
    QString password;
    const TextWiper wiper(password);
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (check.AsksForPassword(m_strSelectedPath)
        && AskApfsPassword(&password, drive ? ApfsPasswordHint(*drive) : QString()) == PasswordAnswer::Cancel) {
        EnableWidget();
        return;
    }
    ScanResults* window = ReplaceResultsWindow();
    connect(window, &ScanResults::OnGoBack, this, &LoadScanWindow::OnThisPage);
    EnableWidget();
    SaveWindowGeometry(this);
    hide();
    pApp.m_bCDMode = 0;
    window->OnInitializeScan();
    window->SetPassword(password);
    window->OnStartOpenScanProcess(m_strSelectedPath);
    RestoreWindowGeometry(window);
    window->show();
}

void LoadScanWindow::OpenLostVolumeScan()
{
    // The file chosen, taken before the list is built again.
    const QString path = m_strSelectedPath;
    EnableWidget();
    auto* window = new SearchLostVolume(nullptr);
    // A file refused on reading leaves this window where it was, as does a
    // searched disk that is not connected or cannot be told from another.
    QString drive;
    const LostVolumeFileRead read = window->OnOpenScan(path, &drive);
    if (read != LostVolumeFileRead::Loaded) {
        delete window;
        if (read == LostVolumeFileRead::DriveMissing)
            OnHintForConnectDrive(drive);
        else if (read == LostVolumeFileRead::DriveAmbiguous)
            ShowDriveAmbiguous(drive);
        return;
    }
    if (pApp.m_pSearchLostVolume) {
        QObject::disconnect(pApp.m_pSearchLostVolume, nullptr, nullptr, nullptr);
        pApp.m_pSearchLostVolume->deleteLater();
    }
    pApp.m_pSearchLostVolume = window;
    connect(window, &SearchLostVolume::OnGoBack, this, &LoadScanWindow::OnThisPage, Qt::UniqueConnection);
    SaveWindowGeometry(this);
    hide();
    RestoreWindowGeometry(window);
    window->show();
}

namespace {

// A notice about the scanned media: a bold heading, then the advice and the
// media's name.
void ShowMediaNotice(const QString& heading, const QString& advice, const QString& name)
{
    ExtendedMediumMessageDlg dialog(2);
    dialog.textEdit->clear();
    dialog.textEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QTextCursor cursor = dialog.textEdit->textCursor();
    cursor.insertBlock();
    QTextCharFormat bold;
    bold.setFont(HelveticaNeue(13));
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(heading, bold);
    cursor.insertBlock();
    QTextCharFormat plain;
    plain.setFont(HelveticaNeue(12));
    cursor.insertText(advice + QLatin1Char('\n') + Tr("Drive/Media or Image Name : ") + name, plain);
    dialog.exec();
}

}  // namespace

void LoadScanWindow::OnHintForConnectDrive(QString name)
{
    EnableWidget();
    ShowMediaNotice(
        Tr("Please make sure to connect the media whose scan information is being used for recovery."),
        Tr("If scan information is of an image file please verify that it is present at the same location."), name);
}

void LoadScanWindow::ShowDriveAmbiguous(const QString& name)
{
    // Two disks of the same size without serial numbers look alike: reading
    // the wrong one would save its bytes under the found files' names.
    EnableWidget();
    ShowMediaNotice(Tr("More than one connected drive could be the media whose scan information is being used for "
                       "recovery."),
                    Tr("Nothing can be recovered until only the scanned media is connected. Please disconnect the "
                       "others and try again."),
                    name);
}

void LoadScanWindow::OnBack()
{
    // With the what-to-recover page in use it is the way back, else the drive page.
    MainWindowFrame* page = nullptr;
    if (AppPlistFlag(QStringLiteral("EnablePage")))
        page = pApp.m_pFirstMainWindow;
    else
        page = pApp.m_pFirstDriveListWindow;
    if (!page) {
        TaskWindowFrame::OnBack();
        return;
    }
    SaveWindowGeometry(this);
    pApp.m_pCurrentDrive = nullptr;
    page->OnThisPage();
    m_bGoingBack = true;
    close();
}

void LoadScanWindow::OnCreateImageWindow()
{
    TaskWindowFrame::OnCreateImageWindow();
    pApp.m_pCreateImage->ReturnTo(this);
}

void LoadScanWindow::OnThisPage()
{
    m_bReopenPending = false;
    // The list and its buttons wait from the moment the window is back, not
    // from the thread's first report.
    OnRefreshingList();
    m_threadLoad.start();
    RestoreWindowGeometry(this);
    show();
}

void LoadScanWindow::closeEvent(QCloseEvent* event)
{
    if (m_threadLoad.isRunning() || pApp.m_bThreadBusy) {
        event->ignore();
        return;
    }
    if (m_bGoingBack) {
        m_bGoingBack = false;
        event->accept();
        return;
    }
    ExtendedMessageDlg dialog(1, this);
    dialog.textEdit->clear();
    const QString question = pApp.m_nEdition == 32 ? Tr("Do you want to close Zuderaz Photo Recovery?")
                                                   : Tr("Do you want to close Zuderaz Data Recovery?");
    WriteHeadedMessage(dialog.textEdit, QString(), question);
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    // Only Yes closes: a question dismissed without an answer keeps the
    // window, as the program would otherwise run on without one.
    if (dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked()) {
        event->accept();
        QCoreApplication::exit(0);
        return;
    }
    event->ignore();
}

void LoadScanWindow::OnClose()
{
    // Through closeEvent, as the window manager's close: the question first.
    close();
}
