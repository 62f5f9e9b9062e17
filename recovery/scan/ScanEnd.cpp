// The end of a scan job: the scan panel gives way to the result views, the
// root folder is listed and the user learns how the scan ended.
#include "recovery/results/ScanResults.h"

#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/Switches.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

int CountItems(QTreeWidget* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

// A heading and the first of `parts` below it, one a line; empty without parts.
QString UnreadablePartsNotice(const QString& heading, const QStringList& parts)
{
    if (parts.isEmpty())
        return QString();
    constexpr int kNamed = 10;
    QString notice = QStringLiteral("\n\n") + heading;
    for (int i = 0; i < parts.size() && i < kNamed; ++i)
        notice += QLatin1Char('\n') + parts.at(i);
    if (parts.size() > kNamed)
        notice += QLatin1Char('\n') + ScanResults::tr("and %n more", nullptr, parts.size() - kNamed);
    return notice;
}

// Sectors of the volume the scan could not read: the entries and data they
// held may be missing.
QString UnreadableSectorsNotice()
{
    return UnreadablePartsNotice(
        ScanResults::tr("These sectors of the volume could not be read; files they held may be missing:"),
        ScanUnreadableSectors());
}

bool PhotoWholeDisk(const tagDriveInfo* drive)
{
    if (pApp.m_nEdition != 32 || pApp.m_bCDMode || !drive || drive->dwParentId != 0)
        return false;
    const uint32_t kind = drive->dwDiskType;
    return kind == 1 || kind == 5 || kind == 8 || kind == 9;
}

}

void ScanResults::OnHideMacFileSysWidget(const QString&)
{
    ApplyPendingTreeChanges();
    m_treeLeft->setFocusPolicy(Qt::StrongFocus);
    m_treeRight->setFocusPolicy(Qt::StrongFocus);
    m_treeLeft->header()->resizeSection(0, 700);
    pApp.m_nPhaseCode = 2;

    m_lblScanning->hide();
    m_lblHeading->hide();
    m_frmPreviewBar->setFixedHeight(27);
    m_frmPreviewBar->hide();
    m_frmScanProgress->hide();
    m_frmPreviewArea->hide();
    // The spacer rows around the panel give their room to the result views.
    m_layRightPane->setRowStretch(4, 0);
    m_layRightPane->setRowStretch(7, 0);
    m_treeRight->show();
    if (m_swPreview->value() <= 49) {
        m_frmLeftPane->show();
        m_treeLeft->show();
        for (QPushButton* button : {m_btnClassicList, m_btnFileList, m_btnDeletedList})
            button->show();
    }
    m_searchBox->show();
    m_btnStop->hide();

    if (pApp.m_bScanInfoLoaded || pApp.m_bDeepScan) {
        DeepScanButton->hide();
        m_lblDeepScanIcon->hide();
        m_lblDeepScanPrompt->hide();
    } else {
        DeepScanButton->setEnabled(true);
        DeepScanButton->show();
        m_lblDeepScanIcon->hide();
        m_lblDeepScanPrompt->show();
    }
    RecoverButton->show();
    m_btnForward->setEnabled(true);

    for (QTreeWidgetItemIterator it(m_treeLeft); *it; ++it) {
        if ((*it)->text(4) == QLatin1String("0")) {
            (*it)->setExpanded(true);
            break;
        }
    }
    CreateNormalDupTree();
    pApp.m_nActiveParentHash = 1;
    const bool listsOff = PhotoWholeDisk(DriveRecord());
    m_btnFileList->setEnabled(!listsOff);
    m_btnDeletedList->setEnabled(!listsOff);
    m_btnClassicList->setEnabled(true);
    m_btnClassicList->setChecked(true);
    for (QPushButton* view : {m_btnIconView, m_btnDetailsView, m_btnListView, m_btnCoverFlowView}) {
        view->setEnabled(true);
        view->show();
        view->setChecked(view == m_btnDetailsView);
    }
    pApp.m_bDetailsView = 1;
    pApp.m_bColumnView = 0;
    pApp.m_bThumbView = 0;
    pApp.m_bCoverFlowView = 0;
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ClickToPreview.png")));
    SetDefaultSelectedData(static_cast<unsigned long>(CountItems(m_treeLeft)));
    SetStatusMsgForDrive();
}

void ScanResults::ShowRootChild(bool completed)
{
    ApplyPendingTreeChanges();
    if (pApp.m_hashFoundByExt.isEmpty() || m_treeLeft->topLevelItemCount() == 0) {
        for (QPushButton* button : {m_btnLabService, m_btnSettings, m_btnResume, m_btnHelp, m_btnBack,
                                    m_btnForward, m_btnIconView, m_btnDetailsView, m_btnListView,
                                    m_btnCoverFlowView, RecoverButton})
            button->setEnabled(true);
    } else {
        DisplayRootChild();
        m_btnForward->setEnabled(true);
        RecoverButton->setEnabled(true);
        RecoverButton->show();
        for (QPushButton* view : {m_btnIconView, m_btnDetailsView, m_btnListView, m_btnCoverFlowView}) {
            view->setEnabled(true);
            view->setChecked(view == m_btnDetailsView);
        }
    }
    pApp.m_nActiveParentHash = 1;
    if (completed)
        OnCompleteProcess();
    else
        OnAbortProcess();
}

void ScanResults::OnCompleteProcess()
{
    if (m_treeLeft->topLevelItemCount() == 0) {
        if (!pApp.m_bScanFailed) {
            // What could not be read may be why nothing was found.
            const QString unreadable =
                (pApp.m_strVolumeUnread + UnreadableFoldersNotice() + UnreadableSectorsNotice()).trimmed();
            if (unreadable.isEmpty())
                pApp.ShowMessage(2, tr("No Data Found !"), 1);
            else
                pApp.ShowMessage(2, tr("No Data Found !"), unreadable);
            pApp.m_bScanSessionOpen = 0;
        }
        return;
    }
    auto* dialog = new MsgInfoDlg;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (pApp.m_bScanInfoLoaded) {
        dialog->BulbLabel->hide();
    } else if (pApp.m_bCDMode || PhotoWholeDisk(DriveRecord())) {
        // A disc, and the photo edition's whole disk, are read whole by the
        // one scan they have: no Deep Scan follows it and the results offer
        // none, so the notice advises none and claims none was made.
        dialog->BulbLabel->hide();
        dialog->DeepScanInfoLabel->hide();
    } else {
        dialog->DeepScanInfoLabel->setText(
            pApp.m_bDeepScan ? tr("Deep Scan results will report all data found.")
                             : tr("In case you do not find what you are looking for, please click on 'Deep Scan' at "
                                  "the bottom of the results window for better results."));
        QFont font(QStringLiteral("Helvetica Neue"), 11);
        font.setItalic(true);
        dialog->DeepScanInfoLabel->setFont(font);
        dialog->DeepScanInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        dialog->DeepScanInfoLabel->show();
        dialog->BulbLabel->show();
    }
    dialog->setModal(true);
    const int folders = CountItems(m_treeLeft);
    dialog->DataFoundLabel->setText(QString::number(pApp.m_nFilesFound) + QLatin1Char(' ') + tr("files found in")
                                    + QLatin1Char(' ') + QString::number(folders) + QLatin1Char(' ') + tr("folders")
                                    + QStringLiteral(". ") + GetSizeOfItem(static_cast<long long>(pApp.m_nBytesFound))
                                    + QLatin1Char(' ') + tr("of Data Recoverable.") + UnreadableFoldersNotice()
                                    + UnreadableSectorsNotice());
    // The end-of-scan handler counted the marked records after the job had
    // ended; since then only the user can have changed marks, and the live
    // counts follow every change.
    RecordDefaultSelection(static_cast<unsigned long>(folders));
    dialog->FitToTexts();
    dialog->show();
}

// Folders whose directory had unreadable sectors: what they hold may be
// missing from the results, and the person is told which they are.
QString ScanResults::UnreadableFoldersNotice() const
{
    return UnreadablePartsNotice(
        tr("Some sectors of these folders could not be read; files in them may be missing:"),
        pApp.m_unreadableFolders);
}

void ScanResults::OnAbortProcess()
{
    QSettings(QStringLiteral("Zuderaz"), GeometryStoreName()).setValue(QStringLiteral("geometry"), saveGeometry());
    if (m_treeLeft->topLevelItemCount() == 0)
        m_lblPreview->clear();
    pApp.ShowMessage(2, tr("Scan aborted."), 1);
}
