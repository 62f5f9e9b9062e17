#pragma once

#include "CarvingTestSupport.h"

#include "recovery/carving/RawFileSys.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <vector>

// A file the document fixture script placed in documents.img.
struct PlacedDocument
{
    QString name;
    QString detector;          // key of DocumentDetector
    QString extension;         // of the carved file
    long long offset = 0;      // byte offset in documents.img
    long long size = 0;        // the file's byte count
    long long measured = -1;   // the size its detector gives; -1: the record's limit
    bool exact = false;
};

std::vector<PlacedDocument> ReadDocumentManifest();
// The manifest of another placed-file image: `folder`/`folder`.manifest,
// its image `folder`/`folder`.img and its files in `folder`/files.
std::vector<PlacedDocument> ReadPlacedManifest(const QString& folder);
QString PlacedImage(const QString& folder);
QByteArray PlacedFile(const QString& folder, const QString& name);
// Whether the carving name text matches `pattern` whole, "#" standing for
// the start sector.
bool NameMatches(const QString& pattern, long long sector);
QString DocumentImage();
QByteArray DocumentFile(const QString& name);

// Calls the detector named by a manifest key; `maxKiB` is the record's limit
// for the detectors that take it.
using DocumentDetectorCall =
    std::function<bool(RawFileSys&, CandidateRecord&, const QString& path, long long sector, bool* exact)>;
DocumentDetectorCall DocumentDetector(const QString& key, long long maxKiB);

// Detector tests on single files placed behind 4096 bytes of filler, with
// filler behind them.
class PlacedFileTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    QString Place(const QByteArray& file);

    TestTree m_tree;
    RawFileSys m_fs;
};
