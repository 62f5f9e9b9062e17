/*
 * Takes files dropped on the list or on the frame inside it and passes their local paths on. Both
 * widgets accept a drag that carries URLs, turn the drop into paths through DroppedPaths and emit
 * a signal. The frame's dataDropped is chained to the tree's setPath, so a receiver connects to
 * setPath alone.
 */
#include "photorepair/workflow/DrgDrp.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // A web link is skipped, so a drop of links alone gives an empty list, which is still
        // emitted.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

DragWidget::DragWidget(QWidget* parent) : QFrame(parent)
{
    setAcceptDrops(true);
}

void DragWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DragWidget::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void DragWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void DragWidget::dropEvent(QDropEvent* event)
{
    emit dataDropped(DroppedPaths(event->mimeData()));
    event->acceptProposedAction();
}

DrgDrp::DrgDrp(QWidget* parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    OnInitialize();
}

void DrgDrp::OnInitialize()
{
    // The tree owns the frame as its parent; a second call would add another frame.
    m_pDragWidget = new DragWidget(this);
    m_pDragWidget->setObjectName(QStringLiteral("DragWidget"));
    connect(m_pDragWidget, &DragWidget::dataDropped, this, &DrgDrp::setPath);
}

void DrgDrp::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DrgDrp::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void DrgDrp::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void DrgDrp::dropEvent(QDropEvent* event)
{
    emit setPath(DroppedPaths(event->mimeData()));
    event->acceptProposedAction();
}
