#pragma once

#include <QListWidget>
#include <QListWidgetItem>
#include <QObject>
#include <QTreeWidget>

// An item of the results list view, carrying the identity of its found entry.
class ImageItem : public QObject, public QListWidgetItem
{
    Q_OBJECT
public:
    ImageItem(unsigned int fileSystem, unsigned int iconWidth, unsigned int iconHeight, QString listName,
              QString secondText, unsigned char attribute, unsigned char deleted, bool imageLoaded,
              unsigned long id, unsigned long fId, const QIcon& icon, const QString& text,
              QListWidget* view, int type = 0);

    unsigned char GetAttribute() const { return m_nAttribute; }
    bool IsImageLoaded() const { return m_bImageLoaded; }
    unsigned long long id() const { return m_nId; }
    unsigned long long fId() const { return m_nFId; }
    QString ListItemName() const { return m_strListName; }
    unsigned int GetFileSystemType() const { return m_nFileSystem; }

    bool m_bImageLoaded;
    int m_nCheckCode = 0;   // check state last applied: 0 unchecked, 1 checked, 2 partly
    QString m_strText;
    QString m_strSecondText;
    QString m_strListName;
    unsigned int m_nIconWidth;
    unsigned int m_nIconHeight;
    unsigned char m_nDeleted;
    unsigned long long m_nId;
    unsigned long long m_nFId;
    unsigned int m_nFileSystem;
    unsigned char m_nAttribute;
};

// True while the data behind the result views may change: the views then
// ignore keys.
bool ResultViewsBusy();

// The folder tree of the results window: Space lists the chosen folder.
class MyLeftTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The file tree: Space checks the current row; the context menu recovers.
class MyRightTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The thumbnail and list view: Space checks the current item.
class MyListWidget : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
