/*
 * Turns keys and right clicks in the result trees and list into slot calls on the results window,
 * and sets up the list's items. While ResultViewsBusy() holds, the views refuse keys; otherwise
 * the Qt base class handles the key first and Space then triggers the view's slot. The context
 * menus do not make that busy check.
 */
#include "recovery/widgets/ResultViews.h"

#include "recovery/core/GlobalApp.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The results window answers by slot name, so the views need not know its class.
void AskResultsWindow(const char* slot)
{
    // With no results window the request is dropped. The slot is looked up by name at run time, so
    // renaming it in the window still compiles but the call no longer arrives.
    if (auto* window = reinterpret_cast<QObject*>(pApp.m_pScanResults.get()))
        QMetaObject::invokeMethod(window, slot);
}

void ShowRecoverMenu(QWidget* view, const QPoint& globalPos)
{
    QMenu menu(view);
    menu.setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    QAction* recover = menu.addAction(QObject::tr("&Recover..."));
    // exec() blocks until the menu closes and returns null when it is dismissed, so only a real
    // choice starts the recovery.
    if (menu.exec(globalPos) == recover)
        AskResultsWindow("OnRecoverFilesOnRightClick");
}

} // namespace

ImageItem::ImageItem(unsigned int fileSystem, unsigned int iconWidth, unsigned int iconHeight, QString listName,
                     QString secondText, unsigned char attribute, unsigned char deleted, bool imageLoaded,
                     unsigned long id, unsigned long fId, const QIcon& icon, const QString& text,
                     QListWidget* view, int type)
    : QObject(nullptr),
      QListWidgetItem(icon, text, view, type),
      m_bImageLoaded(imageLoaded),
      m_strText(text),
      m_strSecondText(std::move(secondText)),
      m_strListName(std::move(listName)),
      m_nIconWidth(iconWidth),
      m_nIconHeight(iconHeight),
      m_nDeleted(deleted),
      m_nId(id),
      m_nFId(fId),
      m_nFileSystem(fileSystem),
      m_nAttribute(attribute)
{
    QFont itemFont = font();
    itemFont.setPointSize(10);
    setFont(itemFont);
    setData(Qt::DecorationRole, icon);
}

bool ResultViewsBusy()
{
    return pApp.m_bShowingItems || pApp.m_bThreadBusy || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren;
}

void MyLeftTreeWidget::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels on to the parent widget, so the key may still act there.
    if (ResultViewsBusy()) {
        event->ignore();
        return;
    }
    // The base class goes first so that the slot finds the current row and selection as this key
    // left them.
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Space)
        AskResultsWindow("OnRightTreeWidgetItemShow");
}

void MyRightTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (ResultViewsBusy()) {
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Space)
        AskResultsWindow("OnRightTreeClicked");
    if (!pApp.m_bDetailsView)
        return;
    QTreeWidgetItem* current = currentItem();
    if (!current)
        return;
    if (event->key() == Qt::Key_Up) {
        // On the first row there is nothing above, and the current row stays.
        if (QTreeWidgetItem* above = itemAbove(current))
            setCurrentItem(above);
    } else if (event->key() == Qt::Key_Down) {
        if (QTreeWidgetItem* below = itemBelow(current))
            setCurrentItem(below);
    }
}

void MyRightTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    // A right click on empty space or on an unselected row opens no menu.
    if (item && item->isSelected())
        ShowRecoverMenu(this, event->globalPos());
}

void MyListWidget::keyPressEvent(QKeyEvent* event)
{
    if (ResultViewsBusy()) {
        event->ignore();
        return;
    }
    QListWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Space)
        AskResultsWindow("ListItemSelectionChanged");
}

void MyListWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QListWidgetItem* item = itemAt(event->pos());
    if (item && item->isSelected())
        ShowRecoverMenu(this, event->globalPos());
}
