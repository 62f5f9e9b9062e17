/*
 * Locates and reads the fixtures of the carving tests and fills the signature tables. Paths start
 * from a directory fixed at compile time, and a file that can't be opened gives an empty result
 * instead of an error, so callers must check for emptiness or an expected count.
 */
#include "CarvingTestSupport.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <QFile>
#include <QTextStream>

#include <cstdlib>
#include <cstring>

QString CarvingFixtureDir()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/carving");
}

QString FixtureFile(const QString& name)
{
    return CarvingFixtureDir() + QLatin1Char('/') + name;
}

QByteArray FixturePicture(const QString& name)
{
    QFile file(FixtureFile(QStringLiteral("files/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<PlacedPicture> ReadManifest(const QString& name)
{
    std::vector<PlacedPicture> pictures;
    QFile file(FixtureFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return pictures;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Four fields are name, type, offset and size; three leave out the offset, which becomes
        // -1. Lines with another field count are skipped.
        if (f.size() == 4)
            pictures.push_back({f[0], f[1], f[2].toLongLong(), f[3].toLongLong()});
        else if (f.size() == 3)
            pictures.push_back({f[0], f[1], -1, f[2].toLongLong()});
    }
    return pictures;
}

void LoadPictureSignatures()
{
    UnloadSignatures();
    // The explicit lengths keep the zero bytes that open the MRW signature and close the
    // little-endian TIFF one.
    AddSignature("MRW", 11, 6, QByteArray("\x00MRM", 4));
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    AddSignature("TIFF, TIF", 15, 6, QByteArray("II\x2A\x00", 4));
    AddSignature("TIFF, TIF", 16, 6, QByteArray("MM\x00\x2A", 4));
    AddSignature("BMP", 17, 6, QByteArray("BM", 2));
    AddSignature("GIF", 18, 6, QByteArray("GIF8", 4));
    AddSignature("PNG", 19, 6, QByteArray("\x89PNG", 4));
    pApp.CreateHeaderHash();
}
