#include "recovery/scaninfo/SavedScanList.h"

#include "recovery/core/SettingsStores.h"

#include <QSettings>

namespace {

const QString kSaveArray = QStringLiteral("SaveScanInformation");
const QString kSaveCount = QStringLiteral("SaveScanInformationCount");
const QString kLostArray = QStringLiteral("LostVolumeSaveScan");
constexpr int kMaxSaved = 10;

QStringList ReadArray(const QString& name)
{
    const auto store = OpenOptionsStore();
    QStringList paths;
    const int size = store->beginReadArray(name);
    for (int i = 0; i < size; ++i) {
        store->setArrayIndex(i);
        paths << store->value(name).toString();
    }
    store->endArray();
    return paths;
}

}  // namespace

void RecordSavedScan(const QString& path)
{
    const auto store = OpenOptionsStore();
    const int count = store->value(kSaveCount, 0).toInt();
    const int size = store->value(kSaveArray + QStringLiteral("/size"), 0).toInt();
    store->beginWriteArray(kSaveArray);
    if (size >= kMaxSaved) {
        store->setArrayIndex(count % kMaxSaved);
        store->setValue(kSaveArray, path);
        // Touching the last place keeps the size at ten.
        store->setArrayIndex(kMaxSaved - 1);
    } else {
        store->setArrayIndex(size);
        store->setValue(kSaveArray, path);
    }
    store->endArray();
    store->setValue(kSaveCount, count + 1);
    store->sync();
}

QStringList SavedScanPaths()
{
    return ReadArray(kSaveArray);
}

QStringList LostVolumeScanPaths()
{
    return ReadArray(kLostArray);
}
