#pragma once

#include "recovery/results/tagNTDIR.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The synthetic memory card of make_camcorder_card.sh: camcorder movies
// whose header and media data lie apart, and each movie as it should come
// back.
struct CamcorderCardMovie
{
    QString name;
    int model = 0;
    long long headerOffset = 0;
    long long mediaOffset = 0;
    uint32_t recorded = 0;
};

QString CamcorderCardFile(const QString& name);
std::vector<CamcorderCardMovie> ReadCamcorderCard();
// `size` bytes of the card from `offset`.
QByteArray CardBytes(long long offset, long long size);
// The found entry the whole-disk carving makes of the movie header at
// `sector`: measured and marked by the MOV detector.
tagNTDIR CarveCamcorderHeader(long long sector);
// What ffprobe reads of a movie: each stream's type, duration and frame count.
QString MovieFacts(const QString& path);
// The 200-byte skip atom the card puts behind the media data of "found".
QByteArray SkipAtom();
