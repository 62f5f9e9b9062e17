/*
 * Sets up a save whose source is a scanned copy with every record marked, and checks what the save
 * leaves. UseCopyOf comes first: it fills `found`, which Marked, Found and ExpectNoCutFile read,
 * and points the global state at the copy. Marks are read through each item's record, so a count
 * taken after a save shows what the save changed.
 */
#include "SavingFromCopy.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/results/tagNTDIR.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void SavingFromCopy::UseCopyOf(const QString& image)
{
    ASSERT_TRUE(sourceFolder.isValid() && destination.isValid());
    source = sourceFolder.filePath(QFileInfo(image).fileName());
    ASSERT_TRUE(QFile::copy(image, source));
    found = harness.Scan(source, false);
    harness.ReadyForSaving();
    pApp.m_strSourcePath = source;
    pApp.m_strSaveSourcePath = source;
    // Folders get mark 2 as well, but Marked passes over them, so `total` counts files only.
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    total = Marked();
}

void SavingFromCopy::TearDown()
{
    // These settings and pApp live outside the fixture, so a test's faults would otherwise outlast
    // it.
    SetUnreadableSectors(source, {});
    SetShortReads(QString(), {});
    pApp.m_pDosPartition = nullptr;
    pApp.m_strSaveSourcePath.clear();
}

unsigned long long SavingFromCopy::Marked() const
{
    unsigned long long marked = 0;
    for (const FoundItem& item : found)
        marked += !item.folder && item.record->bTreeCheck == 2 ? 1 : 0;
    return marked;
}

const FoundItem* SavingFromCopy::Found(const QString& path) const
{
    for (const FoundItem& item : found)
        if (!item.folder && !item.deleted && item.path == path)
            return &item;
    return nullptr;
}

void SavingFromCopy::ExpectNoCutFile(const QString& folder) const
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        bool whole = false;
        // Only the last part of the path is compared, so a namesake in another folder can match
        // too; the size must agree as well. A 900-byte file cut to 512 fails unless a namesake has
        // 512.
        for (const FoundItem& item : found)
            whole |= !item.folder && file.size() == item.size
                     && file.fileName() == item.path.section(QLatin1Char('/'), -1);
        EXPECT_TRUE(whole) << "cut file left: " << file.filePath().toStdString();
    }
}
