#pragma once

#include <QStringList>

class PreviewPanel;
struct PreviewFacts;

// The preview helper's window: the helper program is started with the path
// of the one file it shows, then, each as one argument, what the lists say
// of it ("--name=", "--size=", "--created=", "--modified=", any of them left
// out), and ends when its window is closed. Returns the shown window (deleted
// when closed), or nullptr when the arguments are not one existing file and
// such facts.
PreviewPanel* OpenQuickLookViewer(const QStringList& arguments);

// The arguments that hand `file`, its listed name and facts to the helper.
QStringList QuickLookViewerArguments(const QString& file, const QString& name, const PreviewFacts& facts);
