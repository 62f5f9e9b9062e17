#pragma once

#include "recovery/widgets/MsgInfoDlg.h"

#include <QApplication>
#include <QWidget>

// The completion dialog a scan ends with, while it is shown.
inline MsgInfoDlg* CompletionDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<MsgInfoDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
