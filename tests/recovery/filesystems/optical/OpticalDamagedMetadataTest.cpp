// The first metadata the disc engine reads, lost: copies of discs whose
// primary or Joliet volume descriptor, a view's root directory, the first UDF
// anchor or the main UDF descriptor sequence hold zeros, as a scratched disc
// or an unreadable sector leaves them. The disc holds what was lost again
// elsewhere (another view, the anchor at its end, the reserve sequence): the
// view that keeps it lists what the outside reader lists of the whole disc,
// and every file of it reads back with the bytes that were written.
#include "OpticalHarness.h"

#include "recovery/results/tagNTDIR.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

namespace {

constexpr int kSector = 2048;

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t Le32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

// The first volume descriptor of a type (1 primary, 2 supplementary) from sector 16 on.
qint64 Descriptor(const QByteArray& disc, int type)
{
    for (qint64 sector = 16; (sector + 1) * kSector <= disc.size(); ++sector) {
        const uchar kind = uchar(disc[int(sector * kSector)]);
        if (kind == type)
            return sector;
        if (kind == 255)
            break;
    }
    return -1;
}

qint64 RootExtent(const QByteArray& disc, int type)
{
    const qint64 descriptor = Descriptor(disc, type);
    return descriptor < 0 ? -1 : Le32(disc, descriptor * kSector + 156 + 2);
}

// The main descriptor sequence the first anchor points to, all of it.
QVector<qint64> MainSequence(const QByteArray& disc)
{
    const qint64 anchor = 256LL * kSector;
    QVector<qint64> sectors;
    for (qint64 i = 0; i < Le32(disc, anchor + 16) / kSector; ++i)
        sectors << Le32(disc, anchor + 20) + i;
    return sectors;
}

struct Damage
{
    const char* name;
    const char* image;
    // The sectors the copy holds zeros in, from the whole disc's bytes.
    std::function<QVector<qint64>(const QByteArray&)> lost;
    // The view that keeps what was lost: its code, and what it lists of the
    // whole disc: isoinfo's listing with these options, else the folder the
    // disc was written from or udfclient copied it into, with the boot
    // catalogue the disc adds when `boot` is set.
    int view;
    QStringList isoinfo;
    const char* folder;
    bool boot = false;
};

void PrintTo(const Damage& row, std::ostream* os)
{
    *os << row.name;
}

class DamagedDiscMetadata : public ::testing::TestWithParam<Damage>
{
};

} // namespace

TEST_P(DamagedDiscMetadata, TheViewThatHoldsItAgainIsWhole)
{
    const Damage& row = GetParam();
    const QString original = OpticalImage(QString::fromLatin1(row.image));
    QByteArray disc = Bytes(original);
    ASSERT_GT(disc.size(), 300 * kSector);
    const QVector<qint64> lost = row.lost(disc);
    ASSERT_FALSE(lost.isEmpty());
    for (const qint64 sector : lost) {
        ASSERT_LE((sector + 1) * kSector, disc.size());
        std::memset(disc.data() + sector * kSector, 0, kSector);
    }
    const QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.iso"));
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(disc), disc.size());
    }

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(damaged), nullptr) << "the damaged disc is not taken for a disc";
    const QList<OpticalItem> items = harness.Scan();
    QString root;
    for (const OpticalItem& item : items)
        if (item.record->qwEntryId >= 200 && item.record->qwEntryId < 500 && item.record->bDiscFileSystem == row.view)
            root = item.path;
    ASSERT_FALSE(root.isEmpty()) << "no view of code " << row.view;

    QMap<QString, OpticalItem> found;
    const QMap<QString, long long> view = ViewItems(items, row.view, root, &found);
    const QString written = QString::fromLatin1(row.folder);
    QMap<QString, long long> listed = row.isoinfo.isEmpty() ? ListSourceTree(written) : ListWithIsoinfo(original, row.isoinfo);
    if (row.boot)
        listed.insert(QStringLiteral("boot/boot.cat"), kSector);
    EXPECT_EQ(view, listed);
    int whole = 0;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // The boot catalogue is the disc's own, in no folder that was written.
        if (it->folder || it.key() == QLatin1String("boot/boot.cat"))
            continue;
        bool ok = false;
        const QByteArray bytes = harness.Read(*it, &ok);
        EXPECT_TRUE(ok) << it.key().toStdString();
        if (bytes == Bytes(OpticalImage(written + QLatin1Char('/') + it.key())))
            ++whole;
        else
            ADD_FAILURE() << "not the bytes written: " << it.key().toStdString();
    }
    EXPECT_GT(whole, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DamagedDiscMetadata,
    ::testing::Values(
        Damage{"PrimaryDescriptor", "jr.iso", [](const QByteArray& d) { return QVector<qint64>{Descriptor(d, 1)}; }, 2,
               {}, "tree", true},
        Damage{"JolietDescriptor", "jr.iso", [](const QByteArray& d) { return QVector<qint64>{Descriptor(d, 2)}; }, 4,
               {QStringLiteral("-R"), QStringLiteral("-l")}, "tree"},
        Damage{"IsoRootDirectory", "jr.iso", [](const QByteArray& d) { return QVector<qint64>{RootExtent(d, 1)}; }, 2,
               {}, "tree", true},
        Damage{"JolietRootDirectory", "jr.iso", [](const QByteArray& d) { return QVector<qint64>{RootExtent(d, 2)}; },
               4, {QStringLiteral("-R"), QStringLiteral("-l")}, "tree"},
        Damage{"UdfFirstAnchorOfABridgeDisc", "udftree.iso", [](const QByteArray&) { return QVector<qint64>{256}; }, 3,
               {}, "tree"},
        Damage{"UdfMainSequenceOfABridgeDisc", "udftree.iso", MainSequence, 3, {}, "tree"},
        Damage{"UdfFirstAnchor", "udf-hd-201-2048-short.img", [](const QByteArray&) { return QVector<qint64>{256}; },
               3, {}, "udf-hd-201-2048-short.img.files"},
        Damage{"UdfMainSequence", "udf-hd-201-2048-short.img", MainSequence, 3, {},
               "udf-hd-201-2048-short.img.files"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });
