/*
 * Drives the result views with real mouse events, so a test goes through the same input handling
 * as a person's click. Each click helper scrolls its row into view, works out a point in viewport
 * coordinates and sends a left click there. The functions that take a window build on these: they
 * find rows by their text, click them, and let the event loop run after a folder click before
 * reading the contents view.
 */
#include "ViewClicks.h"

#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Walks the whole tree depth first, parents before their children, and gives nullptr when no text
// matches. The prefix match is case-sensitive.
QTreeWidgetItem* Row(QTreeWidget* tree, int column, const QString& name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(column).startsWith(name))
            return *it;
    return nullptr;
}

void ClickCheckBox(QTreeWidget* tree, QTreeWidgetItem* row)
{
    // Scrolling comes first because the rectangle taken below depends on the scroll position.
    tree->scrollToItem(row);
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(row);
    // The style reserves room for a check box only when this feature is set.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

void ClickText(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    const QRect rect = tree->visualItemRect(row);
    // 50 pixels in from the row's left edge, at half its height.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 50, rect.center().y()));
}

void ClickCheckBox(QListWidget* list, QListWidgetItem* item)
{
    list->scrollToItem(item);
    // The item laid out as the list view lays it out in its mode.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.font = item->font();
    option.text = item->text();
    option.icon = item->icon();
    option.decorationSize = list->iconSize();
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    if (!option.icon.isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    // Where the box lies depends on where icon and text go: icon above wrapped text in icon mode,
    // icon left of the text otherwise.
    if (list->viewMode() == QListView::IconMode) {
        option.decorationPosition = QStyleOptionViewItem::Top;
        option.displayAlignment = Qt::AlignCenter;
        option.features |= QStyleOptionViewItem::WrapText;
    } else {
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
    option.checkState = item->checkState();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

bool UnmarkAll(ScanResults& window)
{
    QTreeWidgetItem* top = window.m_treeLeft->topLevelItem(0);
    // Two clicks are enough for a partly marked row that the first click marks fully and the
    // second clears; an unmarked row gets none.
    for (int click = 0; top && click < 2 && top->checkState(0) != Qt::Unchecked; ++click)
        ClickCheckBox(window.m_treeLeft, top);
    return top && top->checkState(0) == Qt::Unchecked;
}

bool MarkFiles(ScanResults& window, const QString& path, const QStringList& names)
{
    QTreeWidgetItem* folder = window.m_treeLeft->topLevelItem(0);
    // An empty path has no parts, so the volume's row itself stays selected as the folder.
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!folder)
            return false;
        folder->setExpanded(true);
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < folder->childCount() && !child; ++i)
            if (folder->child(i)->text(LeftColumn::Name) == name)
                child = folder->child(i);
        folder = child;
    }
    if (!folder)
        return false;
    ClickText(window.m_treeLeft, folder);
    // Handles events still queued after the click before the contents view is searched.
    QCoreApplication::processEvents();
    for (const QString& name : names) {
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < window.m_treeRight->topLevelItemCount() && !row; ++i)
            if (window.m_treeRight->topLevelItem(i)->text(RightColumn::Name) == name)
                row = window.m_treeRight->topLevelItem(i);
        if (!row)
            return false;
        // A click toggles, so a file already marked would lose its mark. When a later name is
        // missing, the earlier clicks stay in effect.
        ClickCheckBox(window.m_treeRight, row);
    }
    return true;
}

ShownInWindow WhatTheWindowShows(ScanResults& w)
{
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    w.m_treeLeft->expandAll();
    QList<QTreeWidgetItem*> rows;
    // Rows are gathered before the first click, so no tree iterator is live while click handlers
    // run.
    for (QTreeWidgetItemIterator it(w.m_treeLeft); *it; ++it)
        rows << *it;
    ShownInWindow shown;
    for (QTreeWidgetItem* row : rows) {
        QStringList names;
        // Stops at the row without a parent, leaving the volume's name out: its own path is empty
        // and its files are keyed by bare name.
        for (const QTreeWidgetItem* at = row; at->parent(); at = at->parent())
            names.prepend(at->text(LeftColumn::Name));
        const QString path = names.join(QLatin1Char('/'));
        if (!path.isEmpty())
            ++shown.folders[path];
        ClickText(w.m_treeLeft, row);
        QCoreApplication::processEvents();
        for (QTreeWidgetItemIterator it(w.m_treeRight); *it; ++it) {
            if ((*it)->text(RightColumn::Type).trimmed().endsWith(QLatin1String("Folder")))
                continue;
            const QString file = (path.isEmpty() ? QString() : path + QLatin1Char('/')) + (*it)->text(RightColumn::Name);
            ++shown.files[file];
            // For a file shown twice under one path the count is 2 and the later row's date stays.
            shown.modified[file] = (*it)->text(RightColumn::Modified);
        }
    }
    return shown;
}

