#include "platform/desktop/QuickLookViewer.h"

#include "platform/desktop/PreviewPanel.h"

#include <QFileInfo>

PreviewPanel* OpenQuickLookViewer(const QStringList& arguments)
{
    if (arguments.size() != 1 || !QFileInfo(arguments.first()).isFile())
        return nullptr;
    auto* panel = new PreviewPanel;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->ShowFile(arguments.first());
    panel->show();
    panel->raise();
    panel->activateWindow();
    return panel;
}
