// Damaged and hostile saved scans, read under AddressSanitizer with a low
// allocation limit: every file gives the clear refusal or a bounded partial
// tree, and a refused file leaves the shown result as it was.
#include "ScanInfoTestSupport.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/ScanInfoFormat.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

using Mutation = std::function<QByteArray(QByteArray)>;

QByteArray Put32(QByteArray data, int at, quint32 value)
{
    if (data.size() >= at + 4)
        std::memcpy(data.data() + at, &value, 4);
    return data;
}

// Offsets where a reader moves from one part of the file to the next.
QList<int> BlockEdges(const QString& file, const QByteArray& data)
{
    QList<int> edges{0, 100, 2559, 2560, 2560 + 2531, ScanInfoFormat::kBodyAt - 1, ScanInfoFormat::kBodyAt};
    const QJsonObject decoded = DecodeWithPython(file);
    int at = ScanInfoFormat::kBodyAt;
    const QJsonObject lists = decoded.value("lists").toObject();
    for (const char* key : {"extents", "catalog", "deep29", "deep32", "fat", "clustermap", "records24",
                               "records18", "extententries", "compressionentries", "keptentries"}) {
        at += lists.value(QLatin1String(key)).toInt();
        edges << at - 1 << at;
    }
    // Inside the first nodes: the length byte, the record, the name.
    for (int k : {1, 100, 152, 160, 330, 500})
        edges << at + k;
    edges << data.size() - 1;
    return edges;
}

QList<QPair<QString, Mutation>> Mutations(const QString& file, const QByteArray& data)
{
    QList<QPair<QString, Mutation>> out;
    for (int edge : BlockEdges(file, data))
        if (edge >= 0 && edge < data.size())
            out.append({QStringLiteral("cut at %1").arg(edge), [edge](QByteArray d) { return d.left(edge); }});
    for (int field : {0, 8, 12, 16, 20, 24, 28, 32, 36, 40, 273, 277, 281, 285, 289, 293, 297, 301}) {
        for (quint32 value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u}) {
            out.append({QStringLiteral("field %1 = %2").arg(field).arg(value),
                        [field, value](QByteArray d) { return Put32(d, field, value); }});
        }
    }
    out.append({QStringLiteral("engine codes"), [](QByteArray d) { d[84] = 1; return d; }});
    out.append({QStringLiteral("mode byte"), [](QByteArray d) { d[89] = static_cast<char>(d.at(89) == 2 ? 0 : 2); return d; }});
    out.append({QStringLiteral("18-byte flag"), [](QByteArray d) { d[90] = 1; return d; }});
    out.append({QStringLiteral("name of 255 on a short tail"),
                [](QByteArray d) { return d + QByteArray(1, '\xff') + QByteArray(151, '\0') + QByteArray(40, 'A'); }});
    out.append({QStringLiteral("folder bit cleared on every node"),
                [](QByteArray d) {
                    for (int at = ScanInfoFormat::kBodyAt; at + 106 < d.size(); at += 97)
                        d[at] = static_cast<char>(d[at] ^ 0x10);
                    return d;
                }});
    out.append({QStringLiteral("kind 12"), [](QByteArray d) { d[2560 + 2531 + 584] = 12; return d; }});
    out.append({QStringLiteral("photo identity"), [](QByteArray d) { std::memcpy(d.data() + 305 + 23, "Phto", 4); return d; }});
    out.append({QStringLiteral("company line"), [](QByteArray d) { d[433] = 'X'; return d; }});
    out.append({QStringLiteral("no terminator"), [](QByteArray d) { d[305 + 45] = 'x'; return d; }});
    return out;
}

// The saved files the mutations start from: one real save of a FAT scan and
// the files written by the independent writer.
QStringList Corpus(FatScanHarness& harness, ThreadForSavingScanInfo& thread)
{
    const QString image = FatImage(QStringLiteral("fat12.img"));
    harness.Scan(image, false);
    DescribeImage(harness.drive, image);
    pApp.m_pDosPartition = &harness.engine;
    const QString saved = ScratchPath(QStringLiteral("mutation-base.scan"));
    thread.SetInitialSettings(reinterpret_cast<const QChar*>(saved.utf16()), true, 3);
    thread.wait();
    QStringList corpus{saved};
    const QDir seeds(QStringLiteral(SUITE_FIXTURE_DIR "/scaninfo-seeds"));
    for (const QString& name : seeds.entryList({QStringLiteral("*.scan")}, QDir::Files, QDir::Name))
        corpus << seeds.filePath(name);
    return corpus;
}

TEST(ScanInfoMutation, EveryDamagedFileIsRefusedOrReadWithinBounds)
{
    pApp.m_nEdition = 16;
    FatScanHarness harness;
    // The program-wide engine must not outlive the harness that owns it.
    struct Release
    {
        ~Release() { pApp.m_pDosPartition = nullptr; }
    } release;
    ThreadForSavingScanInfo thread(nullptr, harness.Window());
    const QStringList corpus = Corpus(harness, thread);
    ASSERT_EQ(corpus.size(), 9);
    // The shown result the refused files must leave alone.
    harness.Scan(FatImage(QStringLiteral("fat12.img")), false);
    tagDriveInfo* shownDrive = pApp.m_pCurrentDrive;
    const QList<SavedEntry> shown = SavedEntries();
    ASSERT_FALSE(shown.isEmpty());

    int refused = 0, read = 0;
    for (const QString& base : corpus) {
        QFile in(base);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray original = in.readAll();
        for (const auto& mutation : Mutations(base, original)) {
            const QByteArray damaged = mutation.second(original);
            // The drive record names its image by an absolute path, so the
            // damaged copy may lie anywhere.
            const QString path = ScratchPath(QStringLiteral("mutated.scan"));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damaged);
            out.close();
            SCOPED_TRACE((QFileInfo(base).fileName() + QStringLiteral(": ") + mutation.first).toStdString());

            if (!thread.CheckIfDriveConnected(path)) {
                ++refused;
                QSignalSpy ended(&thread, &ThreadForSavingScanInfo::ShowRootChildItems);
                thread.SetInitialSettings(reinterpret_cast<const QChar*>(path.utf16()), false, 0);
                thread.wait();
                EXPECT_EQ(ended.count(), 0);
                EXPECT_EQ(pApp.m_pCurrentDrive, shownDrive);
                EXPECT_TRUE(SavedEntries() == shown);
                continue;
            }
            ++read;
            harness.Window()->CleanList();
            harness.Window()->OnInit();
            thread.SetInitialSettings(reinterpret_cast<const QChar*>(path.utf16()), false, 0);
            thread.wait();
            // Each node takes at least 152 bytes of the file.
            EXPECT_LE(pApp.m_nEntriesFound, static_cast<unsigned long long>(damaged.size() / 152 + 2));
            // Back to the shown result for the next file.
            harness.Scan(FatImage(QStringLiteral("fat12.img")), false);
            shownDrive = pApp.m_pCurrentDrive;
        }
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(read, 10);
    pApp.m_pCurrentDrive = nullptr;
}

}  // namespace
