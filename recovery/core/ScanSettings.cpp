#include "recovery/core/ScanSettings.h"

#include "recovery/core/SettingsStores.h"

#include <QSettings>

#include <atomic>

namespace {

// Loaded by the scan thread and the preferences, read by every engine thread.
std::atomic<bool> g_previewDuringScanning{false};

} // namespace

void LoadScanSettings()
{
    const bool on = OpenOptionsStore()->value(QStringLiteral("ShowPreviewDuringScanning"), false).toBool();
    g_previewDuringScanning.store(on, std::memory_order_relaxed);
}

bool PreviewDuringScanning()
{
    return g_previewDuringScanning.load(std::memory_order_relaxed);
}
