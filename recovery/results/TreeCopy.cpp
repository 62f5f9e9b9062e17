/*
 * Owns a parentless QTreeWidget, created lazily, which Qt will not free by itself, hence the
 * destructor's delete.
 */
#include "recovery/results/TreeCopy.h"

#include <QTreeWidget>

TreeCopy::~TreeCopy()
{
    delete m_tree;
}

QTreeWidget* TreeCopy::Tree()
{
    if (!m_tree)
        m_tree = new QTreeWidget;
    return m_tree;
}

void TreeCopy::Clear()
{
    if (m_tree)
        m_tree->clear();
}

bool TreeCopy::Empty() const
{
    return !m_tree || m_tree->topLevelItemCount() == 0;
}
