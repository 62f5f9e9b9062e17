#pragma once

#include <QString>

class QWidget;

// A child widget with the object name the dialogs' style sheets and tests
// look it up by.
template <typename W>
W* Make(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}
