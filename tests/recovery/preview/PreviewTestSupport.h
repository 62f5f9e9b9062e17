#pragma once

#include "recovery/results/tagNTDIR.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// A found entry made in memory, with its own name buffer.
struct MadeEntry
{
    MadeEntry(const QString& name, long long size, unsigned long long id = 10, unsigned long long parent = 20,
              unsigned char fileSystem = 1);
    tagNTDIR entry{};
    std::vector<char16_t> name;
};

// The fixture folder made by make_preview_images.sh.
QString PreviewFixture(const QString& name);

// A file in `folder` holding `bytes`; returns its path.
QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes);

// The number of pixels in which `shown` differs from ImageMagick's decode of
// `original`, by ImageMagick's compare (AE metric); -1 when it cannot run.
long long PixelsDifferingFromImageMagick(const QImage& shown, const QString& original);
