#pragma once

#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTreeWidgetItem>

class QCheckBox;
class QPushButton;

// The splitter between the results window's folder tree and its file list,
// with a thin shaded handle.
class MacSplitter : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override;
};

class MacSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    MacSplitterHandle(Qt::Orientation orientation, QSplitter* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The header of the results file list, with a check box over the first column.
// Its style sheet keeps the sort arrow's room in each section's padding, so a
// section is measured without the room QHeaderView adds for the arrow again.
class CustomHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit CustomHeader(QWidget* parent = nullptr);
    QCheckBox* m_pCheckBox;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// A row of the results file list with the program's sort order: sizes by the
// hidden byte count, dates by the hidden date-time columns, texts case-blind.
class MyRightTreeWidgetItem : public QTreeWidgetItem
{
public:
    explicit MyRightTreeWidgetItem(QTreeWidget* view) : QTreeWidgetItem(view) {}
    bool operator<(const QTreeWidgetItem& other) const override;
};

// The drop-down of a title-bar button: dark, shown a little left and below.
class PopupMenu : public QMenu
{
    Q_OBJECT
public:
    PopupMenu(QPushButton* button, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
};
