/*
 * Shows a temporary file in a modal preview and sees to its removal, by a timer while the panel is
 * open and once more when it closes. The file's path is shared through pApp.
 */
#include "recovery/core/QuickLook.h"

#include "platform/desktop/PreviewPanel.h"
#include "recovery/core/GlobalApp.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace {

// Removes the previewed temporary file; a file already gone is no error.
void RemoveTemp()
{
    QFile file(pApp.m_strQuickLookFilePath);
    if (!file.exists())
        return;
    if (!file.remove())
        qWarning() << "Cannot remove preview file" << pApp.m_strQuickLookFilePath << file.errorString();
}

} // namespace

// Setting window flags hides a visible window in Qt, so the caller has to show it again
// afterwards.
void AllowMinimizeForFramelessWindow(QWidget* window)
{
    if (!window)
        return;
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint);
}

// The first step not smaller than the size decides: 300000 bytes passes 102400, stops at 512000
// and gives 0.5 seconds, while anything above 41943040 gives 25.
double QuickLookRemoveDelay(qint64 fileSize)
{
    struct Step
    {
        qint64 upTo;
        double seconds;
    };
    static const Step steps[] = {{102400, 0.2},    {512000, 0.5},    {1048576, 1.0},
                                 {5242880, 5.0},   {20971520, 10.0}, {41943040, 20.0}};
    for (const Step& step : steps) {
        if (fileSize <= step.upTo)
            return step.seconds;
    }
    return 25.0;
}

int SetWindowLevel(QWidget*, int, char**, const QString& title, const PreviewFacts& facts)
{
    const QString path = pApp.m_strQuickLookFilePath;
    PreviewPanel panel;
    panel.ShowFile(path, title, facts);

    // The panel keeps what it loaded; the temporary file goes one interval later.
    QTimer timer;
    // The timer fires inside the panel's own event loop and is destroyed on return, so it cannot
    // fire later.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &panel, [] { RemoveTemp(); });
    timer.start(static_cast<int>(QuickLookRemoveDelay(QFileInfo(path).size()) * 1000));

    panel.exec();
    RemoveTemp();
    return 0;
}
