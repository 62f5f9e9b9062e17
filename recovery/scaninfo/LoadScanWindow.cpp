#include "recovery/scaninfo/LoadScanWindow.h"

LoadScanWindow::LoadScanWindow(QWidget* parent) : TaskWindowFrame("LoadScanWindow", "LoadScanWin", "Load Scan", parent)
{
}

QString LoadScanWindow::HelpPageFile() const
{
    return QStringLiteral("Save_Scan_Information.htm");
}

void LoadScanWindow::OnInitialize()
{
    // Saved scans cannot be reopened yet: the window says so instead of listing them.
    ShowNotAvailable();
}
