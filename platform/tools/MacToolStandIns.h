#pragma once

#include "platform/tools/ToolRunner.h"

#include <QHash>

// Fills the runner's registry with the stand-ins for the macOS tools that
// Linux does not have.
void RegisterMacToolStandIns(QHash<QString, ToolRunner::StandIn>& standIns);

// The individual stand-ins, for tests.
ToolOutput SwVersStandIn(const QStringList& args);
ToolOutput CsrutilStandIn(const QStringList& args);
ToolOutput SysctlStandIn(const QStringList& args);
ToolOutput OpenStandIn(const QStringList& args);
ToolOutput DefaultsStandIn(const QStringList& args);
