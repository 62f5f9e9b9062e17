// The first listing of the scanned root folder in the file list.
#include "recovery/results/ScanResults.h"

#include <QTreeWidget>

void ScanResults::DisplayRootChild()
{
    if (m_bCleaning)
        return;
    QTreeWidgetItem* rootRow = m_treeLeft->topLevelItem(0);
    if (!rootRow)
        return;
    ShowRightTreeWidgetItem(rootRow);
    UpdateMasterCheckBox();
}
