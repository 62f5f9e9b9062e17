/*
 * Clears a window's system title on a language change and tells the caller about it.
 */
#include "recovery/imaging/LanguageChangeTitle.h"

#include <QEvent>
#include <QWidget>

bool EmptyTitleOnLanguageChange(QWidget* window, const QEvent* event)
{
    if (event->type() != QEvent::LanguageChange)
        return false;
    window->setWindowTitle(QString());
    return true;
}
