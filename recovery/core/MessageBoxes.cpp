/*
 * Shows a text through ShowSmallMessage, or a heading with text in a local dialog whose exec()
 * blocks until it closes.
 */
#include "recovery/core/GlobalApp.h"

#include "recovery/widgets/ExtendedMessageDlg.h"

void GlobalApp::ShowMessage(unsigned int kind, QString text, int layout)
{
    ShowSmallMessage(kind, text, layout);
}

void GlobalApp::ShowMessage(unsigned int kind, QString heading, QString text)
{
    ExtendedMediumMessageDlg dialog(kind, nullptr);
    WriteHeadedMessage(dialog.textEdit, heading, text);
    dialog.exec();
}
