#pragma once

#include <QStringList>

class PreviewPanel;

// The preview helper's window: the helper program is started with the path
// of the one file it shows and ends when its window is closed. Returns the
// shown window (deleted when closed), or nullptr when the arguments are not
// exactly one existing file.
PreviewPanel* OpenQuickLookViewer(const QStringList& arguments);
