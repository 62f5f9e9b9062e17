#include "recovery/core/GlobalApp.h"

#include "recovery/widgets/ExtendedMessageDlg.h"

void GlobalApp::ShowMessage(unsigned int kind, QString text, int layout)
{
    ExtendedSmallMessageDlg dialog(kind, nullptr);
    // Callers pass the number of text lines they expect; a short text gets
    // more space above it so it stands in the middle.
    WriteNotice(dialog.textEdit, text, layout < 2 ? 2 : 1);
    dialog.exec();
}

void GlobalApp::ShowMessage(unsigned int kind, QString heading, QString text)
{
    ExtendedMediumMessageDlg dialog(kind, nullptr);
    WriteHeadedMessage(dialog.textEdit, heading, text);
    dialog.exec();
}
