/*
 * Keeps the paths of created images in a ring inside the options store. Each function opens the
 * store anew, so the store itself is the only shared state, and the writers sync before they
 * return.
 */
#include "recovery/imaging/KnownImages.h"

#include "recovery/core/SettingsStores.h"

#include <QSettings>

namespace {

constexpr int kRingSize = 10;

} // namespace

void RememberImage(const QString& path)
{
    std::unique_ptr<QSettings> store = OpenOptionsStore();
    const int count = store->value(QStringLiteral("ImagingCount")).toInt();
    // Read before the array is opened, as keys used inside it are prefixed with its name and
    // index.
    const int size = store->value(QStringLiteral("Imaging/size")).toInt();
    store->beginWriteArray(QStringLiteral("Imaging"));
    if (size >= kRingSize) {
        // The running count picks the oldest slot: with ten entries, count 10 overwrites index 0
        // and count 23 index 3.
        store->setArrayIndex(count % kRingSize);
        store->setValue(QStringLiteral("Imaging"), path);
        // The array keeps its ten elements.
        store->setArrayIndex(kRingSize - 1);
    } else {
        store->setArrayIndex(size);
        store->setValue(QStringLiteral("Imaging"), path);
    }
    store->endArray();
    store->setValue(QStringLiteral("ImagingCount"), count + 1);
    store->sync();
}

void RenameKnownImage(const QString& from, const QString& to)
{
    std::unique_ptr<QSettings> store = OpenOptionsStore();
    const int size = store->beginReadArray(QStringLiteral("Imaging"));
    // Matches are gathered first and written in a second pass, since reading and writing an array
    // are separate modes. A path stored twice is renamed in both places.
    QList<int> places;
    for (int i = 0; i < size; ++i) {
        store->setArrayIndex(i);
        if (store->value(QStringLiteral("Imaging")).toString() == from)
            places << i;
    }
    store->endArray();
    if (places.isEmpty())
        return;
    // Passing the size keeps the array's length, though only some elements are written.
    store->beginWriteArray(QStringLiteral("Imaging"), size);
    for (const int i : qAsConst(places)) {
        store->setArrayIndex(i);
        store->setValue(QStringLiteral("Imaging"), to);
    }
    store->endArray();
    store->sync();
}

QStringList KnownImages()
{
    std::unique_ptr<QSettings> store = OpenOptionsStore();
    QStringList paths;
    const int size = store->beginReadArray(QStringLiteral("Imaging"));
    for (int i = 0; i < size; ++i) {
        store->setArrayIndex(i);
        paths << store->value(QStringLiteral("Imaging")).toString();
    }
    store->endArray();
    return paths;
}
