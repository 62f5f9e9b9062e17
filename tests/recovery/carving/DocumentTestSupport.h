#pragma once

#include "CarvingTestSupport.h"

#include <QString>

#include <functional>
#include <vector>

class RawFileSys;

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
QString DocumentImage();
QByteArray DocumentFile(const QString& name);

// Calls the detector named by a manifest key; `maxKiB` is the record's limit
// for the detectors that take it.
using DocumentDetectorCall =
    std::function<bool(RawFileSys&, CandidateRecord&, const QString& path, long long sector, bool* exact)>;
DocumentDetectorCall DocumentDetector(const QString& key, long long maxKiB);
