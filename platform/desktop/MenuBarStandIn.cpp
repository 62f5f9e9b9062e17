#include "platform/desktop/MenuBarStandIn.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

QMenuBar* MenuBarStandIn(QMenuBar* menuBar, QWidget* parent, const QString& applicationName)
{
    // A native menu bar is the desktop's own; the application adds nothing.
    if (!menuBar || menuBar->isNativeMenuBar())
        return nullptr;
    auto* standIn = new QMenuBar(parent);
    standIn->setObjectName(QStringLiteral("MenuBarStandIn"));
    standIn->setNativeMenuBar(false);
    for (QAction* entry : menuBar->actions()) {
        QMenu* menu = entry->menu();
        if (!menu)
            continue;
        QAction* opener = menu->menuAction();
        if (menu->title().isEmpty()) {
            opener = standIn->addAction(applicationName.isEmpty() ? QGuiApplication::applicationDisplayName()
                                                                  : applicationName);
            opener->setMenu(menu);
        } else {
            standIn->addMenu(menu);
        }
        // Placed by hand, the bar follows its titles' widths itself.
        QObject::connect(opener, &QAction::changed, standIn, &QWidget::adjustSize);
    }
    standIn->adjustSize();
    return standIn;
}
