#pragma once

#include "FatScanHarness.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QTemporaryDir>

// Saves from a copy of a FAT fixture image, scanned and wholly marked, which
// a test may fail reads of or cut; the destination is a fresh folder.
class SavingFromCopy : public ::testing::Test
{
protected:
    // Copies `image`, scans the copy and marks every entry.
    void UseCopyOf(const QString& image);
    void TearDown() override;
    // The files still marked.
    unsigned long long Marked() const;
    // The live file found at `path`.
    const FoundItem* Found(const QString& path) const;
    // Every file the save left in `folder` is whole: a found file of that
    // name and size.
    void ExpectNoCutFile(const QString& folder) const;

    FatScanHarness harness;
    QTemporaryDir sourceFolder;
    QTemporaryDir destination;
    QString source;
    QList<FoundItem> found;
    unsigned long long total = 0;   // the files marked at first
};
