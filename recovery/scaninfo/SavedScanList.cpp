/*
 * Keeps two lists of saved scan paths in the options store, each as a settings array with a
 * separate counter of saves. The public functions only choose the list; Record and ReadArray do
 * the work and open the store on each call, so no state is held between calls. Paths come back in
 * place order, which is not age order once places are reused.
 */
#include "recovery/scaninfo/SavedScanList.h"

#include "recovery/core/SettingsStores.h"

#include <QSettings>

namespace {

const QString kSaveArray = QStringLiteral("SaveScanInformation");
const QString kSaveCount = QStringLiteral("SaveScanInformationCount");
const QString kLostArray = QStringLiteral("LostVolumeSaveScan");
const QString kLostCount = QStringLiteral("LostVolumeSaveScanCount");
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

void Record(const QString& array, const QString& countKey, const QString& path)
{
    const auto store = OpenOptionsStore();
    const int count = store->value(countKey, 0).toInt();
    // Read before beginWriteArray, which removes the stored size and puts later keys under the
    // array's group.
    const int size = store->value(array + QStringLiteral("/size"), 0).toInt();
    store->beginWriteArray(array);
    if (size >= kMaxSaved) {
        // The counter keeps growing past ten: at 10 the next path takes place 0, the oldest, and
        // at 12 place 2.
        store->setArrayIndex(count % kMaxSaved);
        store->setValue(array, path);
        // Touching the last place keeps the size at ten.
        store->setArrayIndex(kMaxSaved - 1);
    } else {
        store->setArrayIndex(size);
        store->setValue(array, path);
    }
    store->endArray();
    // Written after endArray, or the key would land inside the array.
    store->setValue(countKey, count + 1);
    store->sync();
}

}  // namespace

void RecordSavedScan(const QString& path)
{
    Record(kSaveArray, kSaveCount, path);
}

void RecordLostVolumeScan(const QString& path)
{
    Record(kLostArray, kLostCount, path);
}

QStringList SavedScanPaths()
{
    return ReadArray(kSaveArray);
}

QStringList LostVolumeScanPaths()
{
    return ReadArray(kLostArray);
}
