/*
 * Reads the synthetic card image and its manifest for the camcorder saving tests and builds the
 * entry that carving one movie header yields. Tests take a movie's offsets from the manifest,
 * carve at its header's sector, and compare what was saved with raw card bytes or ffprobe's facts.
 * Failures come back as empty values.
 */
#include "CamcorderCardFixture.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"

#include <QFile>
#include <QTextStream>

QString CamcorderCardFile(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/camcorder/") + name;
}

std::vector<CamcorderCardMovie> ReadCamcorderCard()
{
    std::vector<CamcorderCardMovie> movies;
    QFile file(CamcorderCardFile(QStringLiteral("card.manifest")));
    if (!file.open(QIODevice::ReadOnly))
        return movies;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Runs of spaces count as one separator, and a line without exactly five fields is
        // skipped.
        if (f.size() != 5)
            continue;
        movies.push_back({f[0], f[1].toInt(), f[2].toLongLong(), f[3].toLongLong(), f[4].toUInt()});
    }
    return movies;
}

QByteArray CardBytes(long long offset, long long size)
{
    QFile file(CamcorderCardFile(QStringLiteral("card.img")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.read(size);
}

tagNTDIR CarveCamcorderHeader(long long sector)
{
    alignas(8) tagNTDIR entry{};
    alignas(8) tagExtentInfo extent{};
    entry.pCarveExtra = &extent;
    RawFileSys fs;
    fs.SetPhysicalSectorSize(1, false);
    bool exact = false;
    pApp.m_strCarvingName.clear();
    if (!fs.GetMOVFileSize(&entry, CamcorderCardFile(QStringLiteral("card.img")), sector, &exact))
        return tagNTDIR{};
    // entry points at the local extent, so the result is copied field by field into a fresh entry;
    // returning entry itself would leave pCarveExtra dangling.
    tagNTDIR found{};
    found.bAttributes = 0x20;
    found.bEntryFlags = EntryFlag::SecondarySource;
    found.bFileSystem = 1;
    found.qwStartLocation = static_cast<uint64_t>(sector);
    found.llFileSize = entry.llFileSize;
    found.bTypeFlags = entry.bTypeFlags & 0x10;
    found.bCameraModel = entry.bCameraModel;
    return found;
}

QString MovieFacts(const QString& path)
{
    const ToolOutput out = ToolRunner::Run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_type,duration,nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
         path});
    return out.exitCode == 0 ? QString::fromUtf8(out.text).trimmed() : QString();
}

QByteArray SkipAtom()
{
    // The big-endian size 0xC8 is 200: these 8 bytes plus the 192 appended below. The explicit
    // length keeps the leading zero bytes.
    QByteArray atom("\x00\x00\x00\xC8skip", 8);
    for (int i = 0; i < 192; ++i)
        atom.append(static_cast<char>(i));
    return atom;
}
