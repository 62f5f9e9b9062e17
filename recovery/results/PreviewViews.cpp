// The pictures of the result views: the thumbnail pass over the visible
// photos of the thumbnail view, the slides of the cover flow, and the widgets
// and threads behind them and the running preview.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/preview/CoverFlowImage.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/preview/QConvertImageThread.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/ThreadQuickLookPreview.h"
#include "recovery/preview/ThumbnailPass.h"
#include "recovery/results/EntryIcon.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Asks the options store on each call instead of keeping a copy, so a changed setting counts from
// the next pass on. A key that is not stored reads as false.
bool Option(const char* key)
{
    return OpenOptionsStore()->value(QLatin1String(key), false).toBool();
}

}  // namespace

// Works on widgets that must exist already: the right tree, its layout, the thumbnail list, the
// size slider and the view buttons are used without a null check. CreateResultViews runs this
// first and then wires the rest.
void ScanResults::CreatePreviewViews()
{
    QWidget* right = m_treeRight->parentWidget();
    m_coverFlow = new Browser(right);
    m_coverFlow->setObjectName(QStringLiteral("CoverFlow"));
    m_coverFlow->setFocusPolicy(Qt::StrongFocus);
    m_coverFlow->setGeometry(253, 0, 500, 200);
    m_coverFlow->setMinimumSize(500, 200);
    m_coverFlow->setSlideSize(QSize(120, 100));
    m_coverFlow->setBackgroundColor(Qt::black);
    // The flow gets its pictures through this callback, by entry id and file-system code; the
    // lookup, extraction and decoding stay on this side.
    m_coverFlow->setImageLoader([this](unsigned long id, unsigned int fileSystem) { return LoadImage(id, fileSystem); });
    // Stays hidden until the cover flow view is active; PrepareRightSide shows it then.
    m_coverFlow->hide();
    // The caption sits on the flow itself, centred in its bottom row above a
    // 50-pixel margin, so the slides reflect behind it as the flow draws them.
    m_lblCoverFlowCaption = new QLabel(m_coverFlow);
    m_lblCoverFlowCaption->setAlignment(Qt::AlignCenter);
    QFont captionFont = m_lblCoverFlowCaption->font();
    captionFont.setPointSize(12);
    m_lblCoverFlowCaption->setFont(captionFont);
    m_lblCoverFlowCaption->setAttribute(Qt::WA_TranslucentBackground);
    QPalette caption = m_lblCoverFlowCaption->palette();
    caption.setColor(QPalette::WindowText, Qt::white);
    caption.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    caption.setColor(QPalette::Window, Qt::transparent);
    m_lblCoverFlowCaption->setPalette(caption);
    auto* flowLayout = new QGridLayout(m_coverFlow);
    flowLayout->setContentsMargins(0, 0, 0, 50);
    // The empty label over three columns takes row 0, whose stretch pushes the caption down. The
    // two empty labels beside the caption share the spare width equally and so keep it centred.
    flowLayout->addWidget(new QLabel(m_coverFlow), 0, 0, 1, 3);
    flowLayout->setRowStretch(0, 1);
    flowLayout->addWidget(new QLabel(m_coverFlow), 1, 0);
    flowLayout->addWidget(m_lblCoverFlowCaption, 1, 1);
    flowLayout->addWidget(new QLabel(m_coverFlow), 1, 2);
    flowLayout->setColumnStretch(0, 1);
    flowLayout->setColumnStretch(2, 1);
    // The flow takes the tree's own index and the tree moves one place on, so the flow stands
    // directly before it. The 3 is the flow's stretch factor.
    const int at = m_layViews->indexOf(m_treeRight);
    m_layViews->insertWidget(at, m_coverFlow, 3);

    m_threadPreview = new QPreviewThread(this);
    // The closing true marks an extraction during a scan; ExtractForPreview hands it on in the
    // NTFS route only. The kind is not needed here, because the route is chosen from the current
    // drive.
    m_threadPreview->SetExtractor([this](const PreviewEntry& entry, unsigned int, const QString& name) {
        return ExtractForPreview(entry, entry.fileSize, name, true);
    });
    m_threadConvertImage = new QConvertImageThread(this);
    m_QuickLook = new QuickLookHelper(this);
    connect(m_QuickLook, &QuickLookHelper::ReturnedFromQuickLook, this, &ScanResults::OnQuickLookSlot);
    m_thumbnailPass = std::make_unique<ThumbnailPass>();
    // Every change of the list's contents ends a pass that walks it.
    QAbstractItemModel* model = m_listThumbs->model();
    // Both signals come before the change, while the items still exist. A signal sent after it
    // would reach the pass when the items it walks are already deleted.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_thumbnailPass->ListChanged(); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_thumbnailPass->ListChanged(); });

    // Queued, so that the slot runs in this object's own thread even when the preview thread
    // emits: widgets may be touched in the GUI thread only.
    connect(m_threadPreview, &QPreviewThread::SetPixmap, this, &ScanResults::GetRunningPreview, Qt::QueuedConnection);
    // Closes the chain of a thumbnail pass: ScheduleThumbnailPass sets a timer, the timer starts
    // this thread, and the thread's signal runs the pass itself in OnVerticalSliderChanged.
    connect(m_threadConvertImage, &QConvertImageThread::ConvertImage, this, &ScanResults::OnVerticalSliderChanged);
    // Direct: the slot has returned before the flow goes on after its emit.
    connect(m_coverFlow, qOverload<unsigned long, unsigned int>(&PictureFlow::showSlide), this,
            &ScanResults::PressedSlideIndex, Qt::DirectConnection);
    connect(m_treeRight, &QTreeWidget::currentItemChanged, this, &ScanResults::SelectFlowViewSlide);
    connect(m_listThumbs, &QListWidget::itemDoubleClicked, this, &ScanResults::OpenFolderContentsInColumnView);
    connect(m_btnCoverFlowView, &QPushButton::clicked, this, &ScanResults::OnCoverFlowViewClicked);
    connect(m_sldThumbSize, &QSlider::valueChanged, this, &ScanResults::OnThumbSliderValueUpdate);
    connect(m_listThumbs->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScanResults::OnStepChange);
}

// The zero timer lets the current event finish first, so the list has its new sizes or scroll
// position when the pass begins. The option is tested only here; the pass itself does not ask for
// it again.
void ScanResults::ScheduleThumbnailPass()
{
    if (Option("ShowThumbPreview"))
        QTimer::singleShot(0, this, &ScanResults::OnVerticalSliderChangedThread);
}

void ScanResults::OnThumbSliderValueUpdate(int value)
{
    if (!pApp.m_bThumbView || !Option("ShowThumbPreview"))
        return;
    // Picture and cell grow together. At value 38 the picture is 100 by 100, the cell 128 high and
    // 138 wide, or as wide as the caption width if that is more.
    pApp.m_nThumbWidth = value + 62;
    pApp.m_nThumbHeight = value + 62;
    for (int i = 0; i < m_listThumbs->count(); ++i)
        m_listThumbs->item(i)->setSizeHint(QSize(qMax(value + 100, m_nThumbCaptionWidth), value + 90));
    ScheduleThumbnailPass();
}

void ScanResults::OnStepChange(int value)
{
    // Position 0 starts no pass; the bar also falls back to it when the list is emptied.
    if (pApp.m_bShowingItems || value == 0)
        return;
    ScheduleThumbnailPass();
}

void ScanResults::OnVerticalSliderChangedThread()
{
    m_threadConvertImage->Start();
}

void ScanResults::OnVerticalSliderChanged()
{
    if (pApp.m_bThumbnailsLoading || pApp.m_bShowingItems || !pApp.m_bThumbView)
        return;
    // Stays set until the pass has returned. A second pass, a double click on an entry and a list
    // switch all test it and give up, so none of them refills the list under the walk.
    pApp.m_bThumbnailsLoading = 1;
    const bool convert = Option("CovertThumbPreview");
    const auto isPhoto = [](const ImageItem& item) { return PreviewSupport(item.m_strSecondText); };
    const auto icon = [](const ImageItem& item, int size) {
        return EntryIcon::Small(item.ListItemName(), item.GetAttribute(), item.m_nDeleted, true)
            .pixmap(size, size, QIcon::Normal, QIcon::Off)
            .toImage();
    };
    // Every entry of the item's id, attribute and code is tried; the last
    // decoded picture is kept.
    const auto load = [this, convert](const ImageItem& item) -> std::optional<QImage> {
        const auto id = static_cast<unsigned long>(item.fId());
        // The key depends on the active list: the extension id in the File List, the parent id in
        // the other two. The index below is read with either.
        const unsigned long parent = GetCorrectParentID(id, item.GetAttribute(), item.GetFileSystemType());
        std::optional<QImage> picture;
        for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, parent)) {
            if (!e || e->qwEntryId != item.fId() || !(e->bAttributes & item.GetAttribute())
                || e->bFileSystem != item.GetFileSystemType())
                continue;
            // An empty picture says that an entry matched but nothing has been decoded yet; no
            // value at all says that no entry matched.
            if (!picture)
                picture = QImage();
            const PreviewEntry copy = PreviewEntry::From(*e, 512);
            const QImage decoded = DecodeExtracted(ExtractForPreview(copy, copy.fileSize, copy.name), copy.name, convert);
            if (!decoded.isNull())
                picture = decoded;
        }
        return picture;
    };
    m_thumbnailPass->Run(*m_listThumbs, pApp.m_nThumbWidth, isPhoto, icon, load);
    pApp.m_bThumbnailsLoading = 0;
}

QImage ScanResults::LoadImage(unsigned long id, unsigned int fileSystem)
{
    // The records come from the index by id, so no parent and no active list is needed, unlike in
    // the thumbnail pass. Without the leading colons the name would find this method and not the
    // free function.
    return ::LoadImage(
        MultiValues(pApp.m_hashNTDirById, id), fileSystem, Option("CovertThumbPreview"),
        [this](const PreviewEntry& entry, long long size, const QString& name) {
            return ExtractForPreview(entry, size, name);
        },
        [this](const QString& extension, unsigned char attributes, unsigned char flags) {
            return GetBigIcon(extension, attributes, flags);
        });
}
