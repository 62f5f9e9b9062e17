/*
 * Drives the lost-volume window through its own widgets to search a lone disk, then reads the
 * found volumes back from the same drive tree, so the search has to end before the rows are
 * collected.
 */
#include "tests/recovery/pages/LostVolumeSearchClicks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/support/WaitFor.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

bool SearchTheOneDisk(SearchLostVolume* window, QString* end)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->ShowDriveList();
    QTreeWidget* tree = window->m_pDriveTree;
    // This and the other early returns come before `end` is handed on, so it still holds what the
    // caller put there.
    if (tree->topLevelItemCount() != 1)
        return false;
    ClickTreeRow(tree, tree->topLevelItem(0));
    if (!window->m_pSearchButton->isEnabled())
        return false;
    // Set up ahead of the click, so a notice raised while the click is being handled is not
    // missed.
    CatchNextMessage(end);
    QTest::mouseClick(window->m_pSearchButton, Qt::LeftButton);
    // The notice's wording is tested only after the wait, so a search that ends with another
    // notice fails without using up the two minutes, and `end` tells why.
    return WaitFor([&] { return !end->isEmpty() && window->PageState() == 2 && !pApp.m_bThreadBusy; }, 120000)
           && end->contains(QStringLiteral("Process Completed."));
}

QList<QTreeWidgetItem*> LostVolumeRows(SearchLostVolume* window)
{
    QList<QTreeWidgetItem*> rows;
    QTreeWidgetItem* disk = window->m_pDriveTree->topLevelItem(0);
    // An empty tree gives a null `disk`, which ends the loop at once and returns no rows.
    for (int i = 0; disk && i < disk->childCount(); ++i)
        if (disk->child(i)->text(SearchLostVolume::IdTypeColumn) == QString::number(SearchLostVolume::LostVolume))
            rows << disk->child(i);
    return rows;
}

QStringList RowTexts(const QList<QTreeWidgetItem*>& rows)
{
    QStringList texts;
    // A row with "HFS+" and a start of " 2048" becomes "HFS+@2048".
    for (const QTreeWidgetItem* row : rows)
        texts << row->text(SearchLostVolume::FileSystemColumn) + QLatin1Char('@')
                     + row->text(SearchLostVolume::StartColumn).trimmed();
    return texts;
}
