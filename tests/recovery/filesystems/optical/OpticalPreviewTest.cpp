// Pictures of disc files: the thumbnails, the cover-flow slides and the
// running preview extract a found file through the results window with the
// file's own size; a file whose data begins inside its first sector still
// comes out whole, with the bytes its saver reads.
#include "OpticalHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(OpticalPreview, FilesStartingInsideTheirFirstSectorComeOutWhole)
{
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 1;
    pApp.m_pCurrentDrive = nullptr;
    QStringList images = {QStringLiteral("hfs.iso"), QStringLiteral("hfsfrag.iso")};
    images += QDir(OpticalImage(QString())).entryList({QStringLiteral("udf-*.img")}, QDir::Files, QDir::Name);
    int inside = 0;
    for (const QString& name : images) {
        SCOPED_TRACE(name.toStdString());
        OpticalHarness harness;
        ASSERT_NE(harness.Probe(OpticalImage(name)), nullptr);
        const QList<OpticalItem> items = harness.Scan();
        pApp.m_pCDFileSys = harness.reader.get();
        int files = 0;
        for (const OpticalItem& item : items) {
            if (item.folder || item.size == 0)
                continue;
            ++files;
            const PreviewEntry entry = PreviewEntry::From(*item.record);
            if (entry.dataOffset != 0)
                ++inside;
            const QString written = pApp.m_pResultsWindow->ExtractForPreview(entry, entry.fileSize, entry.name);
            ASSERT_FALSE(written.isEmpty()) << item.path.toStdString();
            bool read = false;
            EXPECT_TRUE(ReadAll(written) == harness.Read(item, &read))
                << item.path.toStdString() << " offset " << entry.dataOffset;
            EXPECT_TRUE(read) << item.path.toStdString();
            QFile::remove(written);
        }
        EXPECT_GT(files, 0);
        pApp.m_pCDFileSys = nullptr;
    }
    EXPECT_GT(inside, 0) << "no file whose data begins inside its first sector";
    pApp.m_bCDMode = 0;
}
