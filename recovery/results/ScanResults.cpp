#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

ScanResults::ScanResults(QWidget* parent) : QMainWindow(parent)
{
    pApp.m_pScanResults = this;
    pApp.m_listFoundExtIds.clear();
    CreateTreeWidget();
    SetTreeTarget(m_treeLeft);
}

ScanResults::~ScanResults() = default;

void ScanResults::CreateTreeWidget()
{
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_lblScanProgress = new QLabel(tr("Scan Progress"), central);
    m_lblHeading = new QLabel(central);
    m_lblHeading->setWordWrap(true);
    m_btnClassicList = new QPushButton(tr("Classic List"), central);
    m_btnClassicList->setCheckable(true);

    m_treeLeft = new QTreeWidget(central);
    m_treeLeft->setColumnCount(9);
    m_treeLeft->setHeaderHidden(true);
    for (int column = 1; column < 9; ++column)
        m_treeLeft->setColumnHidden(column, true);
    m_treeLeft->setColumnWidth(0, 280);
    m_treeLeft->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeLeft->setTextElideMode(Qt::ElideMiddle);
    m_treeLeft->setMinimumWidth(255);

    m_treeRight = new QTreeWidget(central);
    m_treeRight->setColumnCount(16);
    for (int column : {2, 3, 5, 6, 9, 10, 11, 12, 13, 14, 15})
        m_treeRight->setColumnHidden(column, true);
    m_treeRight->hide();

    layout->addWidget(m_btnClassicList, 0, 0);
    layout->addWidget(m_lblScanProgress, 0, 1);
    layout->addWidget(m_lblHeading, 1, 1);
    layout->addWidget(m_treeLeft, 2, 0);
    layout->addWidget(m_treeRight, 2, 1);
    setCentralWidget(central);
}

void ScanResults::OnInit()
{
    ResetFoundEntryState();
}

void ScanResults::CleanList()
{
    ReleaseFoundEntries();
}

void ScanResults::CleanListForDeepScan()
{
    ReleaseFoundEntries();
}

void ScanResults::SetHeadingText(QString title, QString subTitle)
{
    m_lblHeading->setText(title + QLatin1Char('\n') + subTitle);
}

void ScanResults::OnFolderProgress(unsigned long count)
{
    emit OnSetStatusMsg(true);
    emit SearchFoldersProgress(count);
}

void ScanResults::OnRootItemShown(bool creatingTree)
{
    if (creatingTree) {
        m_lblScanProgress->setText(tr("Creating Tree"));
        SetHeadingText(tr("Software is listing all recoverable data for your preview."), tr("Please wait."));
    }
    m_btnClassicList->setChecked(true);
}

void ScanResults::SetFileFoundForPID()
{
    RefreshRawFolderCounts();
}

void ScanResults::SetT2M1FileFoundForPID()
{
    RefreshT2M1FolderCounts();
}

void ScanResults::OnTreeItemExpand(unsigned long id)
{
    ApplyPendingTreeChanges();
    ExpandItemById(id);
}

void ScanResults::CollapseToFirst()
{
    ApplyPendingTreeChanges();
    m_treeLeft->collapseAll();
    if (QTreeWidgetItem* top = m_treeLeft->topLevelItem(0)) {
        top->setExpanded(true);
        m_treeLeft->scrollToItem(top);
    }
}

void ScanResults::SetExpandedCreatingTree()
{
    CollapseToFirst();
}

void ScanResults::OnExpandedTree()
{
    CollapseToFirst();
    if (QTreeWidgetItem* top = m_treeLeft->topLevelItem(0))
        m_treeLeft->setCurrentItem(top);
}

void ScanResults::OnAPFSExpandedTree()
{
    ApplyPendingTreeChanges();
    m_treeLeft->collapseAll();
    if (QTreeWidgetItem* top = m_treeLeft->topLevelItem(0))
        top->setExpanded(true);
    m_treeLeft->scrollToBottom();
}

void ScanResults::SelectItemOfRightTree()
{
    QTreeWidgetItem* match = nullptr;
    for (int row = 0; row < m_treeRight->topLevelItemCount() && !match; ++row) {
        QTreeWidgetItem* item = m_treeRight->topLevelItem(row);
        if (item->text(2).toULongLong() == pApp.m_nLastSelectionId)
            match = item;
    }
    if (!match && m_treeRight->topLevelItemCount() > 0) {
        match = m_treeRight->topLevelItem(0);
        pApp.m_nLastSelectionId = match->text(2).toULongLong();
    }
    if (match) {
        m_treeRight->setCurrentItem(match);
        m_treeRight->scrollToItem(match);
    }
}

void ScanResults::SwitchToDeepScanMode(bool show)
{
    emit ShowSwitchToDeepScanMode(show);
}

void ScanResults::SwitchToDeepScanModeClose()
{
    emit ShowSwitchToDeepScanModeClose();
}
