#pragma once

#include "platform/desktop/PreviewPanel.h"

#include <QString>

class QWidget;

// Keeps minimise and full-screen behaviour for a window that draws its own title bar.
void AllowMinimizeForFramelessWindow(QWidget* window);

// Shows the file at pApp.m_strQuickLookFilePath in the preview window and
// returns when the window is closed (0). The window is titled with `title`,
// the name the results list shows (the temporary file's own name is not one
// the user knows); a file that is no picture is described by its kind and
// by `facts`. The other arguments are not used.
int SetWindowLevel(QWidget* window, int argc, char** argv, const QString& title = QString(),
                   const PreviewFacts& facts = {});

// Seconds after which the previewed temporary file is removed, by its size.
double QuickLookRemoveDelay(qint64 fileSize);
