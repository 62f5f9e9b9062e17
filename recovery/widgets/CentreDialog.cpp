/*
 * Centres a dialog by its current size, so it must be sized before this call.
 */
#include "recovery/widgets/CentreDialog.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QWidget>

void MoveWindowCentre(QWidget* dialog, int rise)
{
    const QRect desktop = QApplication::desktop()->geometry();
    dialog->move((desktop.width() - dialog->width()) / 2, (desktop.height() - dialog->height()) / 2 - rise);
}
