// The scan panel of the results window: its two layouts, the preview switch
// and the running preview.
#include "recovery/results/ScanResults.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/preview/CoverFlowImage.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/scan/FittedText.h"
#include "recovery/widgets/ScanningGraph.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

#include <algorithm>

namespace {

const char kPreviewKey[] = "ShowPreviewDuringScanning";

QString NoPreviewPicture()
{
    const char* code = pApp.m_bGerman     ? "DE"
                       : pApp.m_bFrench   ? "FR"
                       : pApp.m_bItalian  ? "IT"
                       : pApp.m_bSpanish  ? "ES"
                       : pApp.m_bJapanese ? "JA"
                       : pApp.m_bChinese  ? "CN"
                                          : "EN";
    return QStringLiteral(":/images/WithText/img_NoPreview_%1.png").arg(QLatin1String(code));
}

void SetFont(QLabel* label, int points, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("Helvetica Neue"), points);
    font.setWeight(weight);
    label->setFont(font);
}

}

// The switch strip's own parts, which follow the switch in every state.
static void ApplySwitchState(ScanResults* w, bool on)
{
    w->m_lblTurnOnPreview->setText(on ? ScanResults::tr("Turn Off Preview") : ScanResults::tr("Turn On Preview"));
    FitWidthToText(w->m_lblTurnOnPreview);
    DressSwitch(w->m_lblPreviewSwitchBase, w->m_swPreview, on);
    w->m_swPreview->setValue(on ? 100 : 0);
    pApp.m_bPreviewSwitchOn = on ? 1 : 0;
}

// Beside the folder tree the pane is narrower: where this screen's font makes
// the captions wider than the layout foresaw, the values give up the width
// they would otherwise take past the window's edge (their texts are elided
// to what they keep).
int ScanResults::DetailsValueRoom() const
{
    const int left = m_frmLeftPane->isVisible() ? m_frmLeftPane->width() : m_frmLeftPane->minimumWidth();
    int captions = 0;
    for (const QLabel* caption : {m_lblLookingInCaption, m_lblScanStatusCaption, m_lblFilesFoundCaption,
                                  m_lblTimeElapsedCaption, m_lblTimeLeftCaption})
        captions = std::max(captions, caption->sizeHint().width());
    // The gaps of the progress frame and of the details grid, and a margin
    // at the window's edge.
    const int gaps = 20 + 20 + 10 + 10;
    return width() - left - m_splitter->handleWidth() - m_frmSmallGraph->width() - captions - gaps;
}

void ScanResults::ApplyPreviewLayout(bool on)
{
    m_frmLeftPane->setVisible(on);
    m_treeLeft->setVisible(on);
    for (QPushButton* button : {m_btnClassicList, m_btnFileList, m_btnDeletedList})
        button->setVisible(on);
    m_frmPreviewArea->setVisible(on);
    m_lblScanning->setVisible(!on);
    m_frmSmallGraph->setVisible(on);
    m_frmGraph->setVisible(!on);
    for (QLabel* separator : {m_lblSeparatorStatus, m_lblSeparatorRight})
        separator->setVisible(on);
    m_frmPreviewBar->setVisible(true);
    m_frmScanProgress->setVisible(true);
    m_layPreviewBar->setColumnStretch(0, on ? 0 : 1);
    m_layPreviewBar->setColumnStretch(4, on ? 1 : 0);
    SetFont(m_lblScanProgress, on ? 13 : 14);
    SetFont(m_lblPhase, on ? 12 : 13);
    // Captions and values of the details keep one size, so that each caption
    // stays on the line of its value in both layouts.
    const int points = on ? 12 : 14;
    for (QLabel* caption : {m_lblLookingInCaption, m_lblScanStatusCaption, m_lblFilesFoundCaption,
                            m_lblTimeElapsedCaption, m_lblTimeLeftCaption})
        SetFont(caption, points, QFont::Bold);
    m_lblLookingInCaption->setFixedHeight(on ? 20 : 30);
    const int valueWidth = on ? std::min(300, DetailsValueRoom()) : 350;
    for (QLabel* value : {m_lblLookingIn, m_lblScanStatus, m_lblFilesFound, m_lblTimeElapsed, m_lblTimeLeft}) {
        SetFont(value, points);
        value->setFixedSize(valueWidth, on ? 20 : 30);
    }
    // English and Chinese headings fit in two short lines.
    const bool wideLanguage = !pApp.m_bChinese && (pApp.m_bGerman || pApp.m_bFrench || pApp.m_bItalian
                                                   || pApp.m_bSpanish || pApp.m_bJapanese);
    if (on)
        m_lblHeading->setFixedSize(wideLanguage ? 620 : 580, wideLanguage ? 60 : 40);
    else
        m_lblHeading->setFixedSize(710, wideLanguage ? 60 : 40);
    // The new width may wrap the heading into more lines than that height holds.
    FitHeightToText(m_lblHeading);
    ApplySwitchState(this, on);
}

void ScanResults::OnInitializeScan()
{
    OnInit();
    InitialSettings();
    pApp.m_hashIconCache.clear();
    m_btnForward->setEnabled(false);
    m_btnStop->setText(tr("Stop"));
    m_btnStop->setEnabled(true);
    m_btnStop->show();
    RecoverButton->hide();
    DeepScanButton->hide();
    m_lblDeepScanIcon->hide();
    m_lblDeepScanPrompt->hide();
    m_searchBox->hide();
    pApp.m_nPhaseCode = 2;
    pApp.m_strPhaseText = tr("Phase 1 of 1");
    m_lblPhase->setText(pApp.m_strPhaseText);
    m_lblPhaseIcon->setAlignment(Qt::AlignCenter);
    m_lblPhaseIcon->setMovie(m_moviePreScan);
    m_moviePreScan->start();
    for (QScanningGraph* graph : {static_cast<QScanningGraph*>(m_graphScan),
                                  static_cast<QScanningGraph*>(m_graphScanSmall)}) {
        graph->setMaximum(100);
        graph->setValue(0.0);
    }
    m_treeRight->hide();
    m_treeClassicDup.Clear();
    m_treeFileListDup.Clear();
    m_treeDeletedDup.Clear();
    m_lblStatus->clear();
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(NoPreviewPicture()));
    ShowFitted(m_lblScanStatus, tr("Scanning under progress, please wait..."));
    ShowFitted(m_lblFilesFound, tr("Scanning for files & folders..."));
    m_lblTimeElapsed->setText(tr("Calculating..."));
    m_lblTimeLeft->setText(tr("Calculating..."));
    ApplyPreviewLayout(OpenOptionsStore()->value(QLatin1String(kPreviewKey), false).toBool());
    m_lblLookingIn->clear();
}

void ScanResults::OnSetSliderImage()
{
    const bool on = m_swPreview->value() >= 50;
    if (pApp.m_bThreadBusy) {
        ApplyPreviewLayout(on);
        if (!on)
            m_treeRight->hide();
        OpenOptionsStore()->setValue(QLatin1String(kPreviewKey), on);
        LoadScanSettings();
        ShowSourceName(m_strSourceName);
        return;
    }
    // After the scan only the preview frame follows the switch. The file
    // list belongs to the details and cover-flow views: shown over the
    // thumbnail or list view it would keep the folder listed before, and a
    // selection of its own, beside the view the person is using.
    m_frmPreviewArea->setVisible(on);
    m_treeRight->setVisible(!pApp.m_bThumbView && !pApp.m_bColumnView);
    ApplySwitchState(this, on);
    m_layPreviewBar->setColumnStretch(0, 0);
    m_layPreviewBar->setColumnStretch(4, 1);
    SetFont(m_lblScanProgress, 13);
    SetFont(m_lblPhase, 12);
    OpenOptionsStore()->setValue(QLatin1String(kPreviewKey), on);
    LoadScanSettings();
}

// After the scan, a click on a found photo with the preview turned on shows
// it in the preview frame, scaled down to fit; any other file, or a photo that
// does not decode, shows the no-preview picture. The copy made for it goes at once.
void ScanResults::PreviewInPanel(unsigned long id, unsigned int fileSystem, const QString& name)
{
    if (!m_frmPreviewArea || !m_frmPreviewArea->isVisible() || pApp.m_bThreadBusy || pApp.m_bShowingItems
        || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren)
        return;
    QImage picture;
    if (PreviewSupport(name.section(QLatin1Char('.'), -1))) {
        const bool convert = OpenOptionsStore()->value(QStringLiteral("CovertThumbPreview"), false).toBool();
        picture = DecodeExtracted(SaveFilePreview(id, 0x20, fileSystem), name, convert);
    }
    m_lblPreview->clear();
    m_lblPreview->setAlignment(Qt::AlignCenter);
    if (picture.isNull()) {
        m_lblPreview->setPixmap(QPixmap(NoPreviewPicture()));
    } else {
        // Measured once the window has laid itself out after a change of view.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QSize room = m_frmPreviewArea->contentsRect().size();
        if (picture.width() > room.width() || picture.height() > room.height())
            picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_lblPreview->setPixmap(QPixmap::fromImage(picture));
    }
    m_lblPreview->show();
}

// The running preview of a scan the engine gave up (a quick scan switching
// to the deep scan) goes: the no-preview picture of the language stands
// until the new scan shows one of its own.
void ScanResults::OnResetPixmap()
{
    m_lblPreview->clear();
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(NoPreviewPicture()));
}

void ScanResults::GetRunningPreview(QImage image)
{
    m_lblPreview->clear();
    m_lblPreview->setAlignment(Qt::AlignCenter);
    if (image.width() > 328 || image.height() > 188) {
        const QSize box = pApp.m_bThreadBusy ? QSize(328, 168) : QSize(328, 188);
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    m_lblPreview->setPixmap(QPixmap::fromImage(image));
    m_lblPreview->show();
}
