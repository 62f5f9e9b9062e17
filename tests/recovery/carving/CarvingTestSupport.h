#pragma once

#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A found-entry record with its zeroed extent block, as a carving core hands it to a detector.
// Both are aligned so that checks may bind to their packed fields.
struct CandidateRecord
{
    alignas(8) tagNTDIR entry{};
    alignas(8) tagExtentInfo extent{};
    CandidateRecord() { entry.pCarveExtra = &extent; }
};

// A picture the fixture script placed or copied.
struct PlacedPicture
{
    QString name;
    QString type;
    long long offset = 0;   // byte offset in raw.img (-1 in the FAT32 image)
    long long size = 0;
};

QString CarvingFixtureDir();
QString FixtureFile(const QString& name);
QByteArray FixturePicture(const QString& name);
std::vector<PlacedPicture> ReadManifest(const QString& name);

// The signature records of the picture types, loaded into the indexes of pApp
// the way the start-up loads HeaderFile.cfg.
void LoadPictureSignatures();
