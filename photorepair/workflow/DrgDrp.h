#pragma once

#include <QFrame>
#include <QStringList>
#include <QTreeWidget>

// The drop frame inside the empty file list.
class DragWidget : public QFrame
{
    Q_OBJECT
public:
    explicit DragWidget(QWidget* parent);

signals:
    void dataDropped(QStringList paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The file list: takes dropped files (as local paths) and hands them on.
class DrgDrp : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DrgDrp(QWidget* parent);
    void OnInitialize();

    DragWidget* m_pDragWidget = nullptr;

signals:
    void setPath(QStringList paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Local paths of the URLs of a drop, in order.
QStringList DroppedPaths(const QMimeData* data);
