// The sink itself: its making, the tree it fills and the hand-over of tree
// changes to the GUI thread.

#include "recovery/results/ResultsSink.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filetypes/ExtensionCatalogue.h"
#include "recovery/results/ResultsSinkTree.h"
#include "recovery/results/TreeChange.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutex>
#include <QThread>
#include <QTreeWidget>

#include <utility>
#include <vector>

using namespace ResultsSinkTree;

// The lock is a function-local static, so it is built on first use even if two threads arrive
// together, and every sink shares the same one because the entries it guards live in pApp.
QRecursiveMutex& FoundEntryLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// The poster object belongs to the thread that runs this constructor, and tree changes are
// delivered on that thread, so a sink has to be made on the GUI thread.
ResultsSink::ResultsSink() : m_pPoster(std::make_unique<QObject>())
{
    m_nUnknownExtIdFloor = ExtensionCatalogue::kDynamicFloor;
    // The last id given starts equal to the slot's top, meaning that no dynamic id has been handed
    // out yet.
    for (int slot = 0; slot < 6; ++slot) {
        m_nNextUnknownExtId[slot] = ExtensionCatalogue::kDynamicTop[slot];
        m_nUnknownExtIdBound[slot] = ExtensionCatalogue::kDynamicTop[slot];
    }
}

// The found entries belong to pApp and outlive a replaced window; only items
// that never reached a tree are this object's to free.
ResultsSink::~ResultsSink()
{
    QMutexLocker locker(&FoundEntryLock());
    // An item still queued has not been linked to its parent, so deleting queued parents and
    // children one by one frees each once. The other kinds of change point at items owned
    // elsewhere.
    for (const TreeChange& change : m_pending)
        if (change.kind == TreeChange::AddTopLevel || change.kind == TreeChange::AddChild
            || change.kind == TreeChange::InsertFirstChild)
            delete change.item;
    m_pending.clear();
    qDeleteAll(m_detachedRoots);
    qDeleteAll(m_orphanItems);
}

// The tree is borrowed, not owned. Roots already kept in the detached forest are not moved into
// it, so set the target before folders are handed over.
void ResultsSink::SetTreeTarget(QTreeWidget* tree)
{
    m_pTree = tree;
}

QList<QTreeWidgetItem*> ResultsSink::TopLevelItems() const
{
    if (!m_pTree)
        return m_detachedRoots;
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        items.append(m_pTree->topLevelItem(i));
    return items;
}

// ---- hand-over of tree changes to the GUI thread ----

void ResultsSink::Post(TreeChange change)
{
    QMutexLocker locker(&FoundEntryLock());
    // Only the change that finds the queue empty schedules a call; later ones ride along with it.
    // Ten folders posted before the GUI thread wakes cost one queued call and arrive as one batch
    // in posting order.
    const bool wasEmpty = m_pending.empty();
    m_pending.push_back(std::move(change));
    // On the GUI thread the change is applied at once, together with anything the scan thread
    // queued before it, so the order holds.
    if (QThread::currentThread() == m_pPoster->thread()) {
        ApplyPendingTreeChanges();
        return;
    }
    if (wasEmpty)
        QMetaObject::invokeMethod(m_pPoster.get(), [this] { ApplyPendingTreeChanges(); },
                                  Qt::QueuedConnection);
}

void ResultsSink::ApplyPendingTreeChanges()
{
    std::vector<TreeChange> batch;
    {
        // The queue is swapped out under the lock and worked through afterwards, so a scan thread
        // can go on posting while widgets are updated, unless the caller itself holds the lock.
        QMutexLocker locker(&FoundEntryLock());
        batch.swap(m_pending);
    }
    for (const TreeChange& change : batch)
        Apply(change);
}

void ResultsSink::Decorate(QTreeWidgetItem* item, bool deleted, int lastFontColumn)
{
    // The icons are loaded on first use, here on the GUI thread, and then shared by the folder
    // items.
    if (m_iconFolder.isNull()) {
        m_iconFolder = QIcon(QStringLiteral(":/images/Resources/img_Folder.png"));
        m_iconFolderDeleted = QIcon(QStringLiteral(":/images/Resources/img_FolderDeleted.png"));
    }
    if (item->icon(kColumnName).isNull())   // optical items bring their own
        item->setIcon(kColumnName, deleted ? m_iconFolderDeleted : m_iconFolder);
    const QFont font(QStringLiteral("Helvetica Neue"), 13);
    for (int column = 0; column <= lastFontColumn; ++column)
        item->setFont(column, font);
    item->setForeground(kColumnName, QBrush(Qt::white, Qt::SolidPattern));
}

void ResultsSink::Apply(const TreeChange& change)
{
    switch (change.kind) {
    case TreeChange::AddTopLevel:
        Decorate(change.item, change.deleted, change.lastFontColumn);
        if (m_pTree) {
            m_pTree->setIconSize(QSize(16, 16));
            m_pTree->addTopLevelItem(change.item);
        } else {
            m_detachedRoots.append(change.item);
        }
        // Expansion is a state of the view, not of the item, so it can only be set after the item
        // has been placed; for a detached root it has no effect.
        change.item->setExpanded(change.expand);
        break;
    case TreeChange::AddChild:
    case TreeChange::InsertFirstChild:
        Decorate(change.item, change.deleted, change.lastFontColumn);
        if (change.kind == TreeChange::AddChild)
            change.parent->addChild(change.item);
        else
            change.parent->insertChild(0, change.item);
        if (change.expand)
            change.item->setExpanded(true);
        break;
    case TreeChange::Expand:
        if (!change.item->isExpanded())
            change.item->setExpanded(true);
        break;
    case TreeChange::RenameById: {
        // The callback cannot end the walk, so the flag keeps later items with the same id from
        // being renamed too.
        bool done = false;
        WalkAll(TopLevelItems(), [&](QTreeWidgetItem* item) {
            if (!done && item->text(kColumnId).toUInt() == static_cast<uint32_t>(change.id)) {
                item->setText(kColumnName, change.text);
                done = true;
            }
        });
        break;
    }
    case TreeChange::RequestExpand:
        ExpandItemById(static_cast<unsigned long>(change.id));
        break;
    case TreeChange::RootShown:
        OnRootItemShown(change.expand);
        break;
    }
}

void ResultsSink::RefreshScanSettings()
{
    LoadScanSettings();
}

void ResultsSink::OnFolderProgress(unsigned long)
{
}

// SetDirToTree reaches this hook with FoundEntryLock held. An override must not wait for the GUI
// thread, which may itself be waiting for that lock.
void ResultsSink::RequestRunningPreview(void*, unsigned int, const QString&)
{
}

void ResultsSink::OnRootItemShown(bool)
{
}
