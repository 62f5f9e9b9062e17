/*
 * Opens a companion program through the macOS "open" tool. The drive monitor is offered to the
 * data edition alone, and a tool whose path was never filled in yields false.
 */
#include "recovery/core/GlobalApp.h"

#include "platform/tools/ToolRunner.h"

namespace {
constexpr unsigned int kMoreToolsRequest = 16;
constexpr unsigned int kDriveMonitorTool = 48;
constexpr unsigned int kVideoRepairTool = 64;
constexpr unsigned int kPhotoRepairTool = 80;
constexpr unsigned char kDataEdition = 16;
}

bool GlobalApp::showMoreTools(unsigned int request, unsigned int, unsigned int tool)
{
    if (request != kMoreToolsRequest)
        return false;
    QString bundle;
    if (tool == kDriveMonitorTool && m_nEdition == kDataEdition)
        bundle = m_strDriveMonitorAppPath;
    else if (tool == kVideoRepairTool)
        bundle = m_strVideoRepairAppPath;
    else if (tool == kPhotoRepairTool)
        bundle = m_strPhotoRepairAppPath;
    if (bundle.isEmpty())
        return false;
    const ToolOutput output = ToolRunner::Run(QStringLiteral("open"), {QStringLiteral("-a"), bundle});
    // True means that "open" ran and reported success; it says nothing of how the opened program
    // fares afterwards.
    return output.started && output.exitCode == 0;
}
