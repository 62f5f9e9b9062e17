/*
 * Turns fixture files into test input and gives the detectors of RawFileSys one common call shape.
 * A test reads manifest rows, looks up the detector by a row's key, runs it on the image at the
 * row's offset divided by the sector size, and compares the record and the name left in the global
 * pApp. Since that state is global, the fixture resets it around each test.
 */
#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <map>

QString DocumentImage()
{
    return FixtureFile(QStringLiteral("documents/documents.img"));
}

QByteArray DocumentFile(const QString& name)
{
    return PlacedFile(QStringLiteral("documents"), name);
}

QString PlacedImage(const QString& folder)
{
    return FixtureFile(folder + QLatin1Char('/') + folder + QStringLiteral(".img"));
}

QByteArray PlacedFile(const QString& folder, const QString& name)
{
    // A file that cannot be opened gives the same empty array as an empty one, so callers should
    // check for that before editing the bytes.
    QFile file(FixtureFile(folder + QStringLiteral("/files/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool NameMatches(const QString& pattern, long long sector)
{
    // Every "#" becomes the sector before the pattern is compiled: "Acme-#" at sector 8 matches
    // "Acme-8" but not "Acme-81". The rest stays a regular expression, so literal dots or brackets
    // need escaping.
    const QRegularExpression whole(
        QRegularExpression::anchoredPattern(QString(pattern).replace(QLatin1Char('#'), QString::number(sector))));
    return whole.match(pApp.m_strCarvingName).hasMatch();
}

std::vector<PlacedDocument> ReadDocumentManifest()
{
    return ReadPlacedManifest(QStringLiteral("documents"));
}

std::vector<PlacedDocument> ReadPlacedManifest(const QString& folder)
{
    std::vector<PlacedDocument> placed;
    QFile file(FixtureFile(folder + QLatin1Char('/') + folder + QStringLiteral(".manifest")));
    if (!file.open(QIODevice::ReadOnly))
        return placed;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Rows without exactly seven fields are dropped silently, which includes any file name
        // containing a space.
        if (f.size() != 7)
            continue;
        placed.push_back({f[0], f[1], f[2], f[3].toLongLong(), f[4].toLongLong(),
                          f[5] == QLatin1String("max") ? -1 : f[5].toLongLong(), f[6] == QLatin1String("1")});
    }
    return placed;
}

namespace {

using Plain = bool (RawFileSys::*)(void*, QString, long long);

DocumentDetectorCall Call(Plain detect)
{
    // These detectors have no exact flag to fill, so the caller's value stays as it was.
    return [detect](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector, bool*) {
        return (fs.*detect)(&c.entry, path, sector);
    };
}

} // namespace

DocumentDetectorCall DocumentDetector(const QString& key, long long maxKiB)
{
    if (key == QLatin1String("ZIP"))
        return [maxKiB](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector, bool* exact) {
            return fs.Zip(&c.entry, path, sector, maxKiB, exact);
        };
    if (key == QLatin1String("RAR"))
        return [maxKiB](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector, bool*) {
            return fs.RAR(&c.entry, path, sector, maxKiB);
        };
    if (key == QLatin1String("FP5") || key == QLatin1String("FP7")) {
        // Both keys share one detector, told apart only by this number.
        const char kind = key == QLatin1String("FP5") ? 1 : 2;
        return [kind](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector, bool*) {
            return fs.GetFileMakerSize(&c.entry, path, sector, kind);
        };
    }
    static const std::map<QString, Plain> plain = {
        {QStringLiteral("HQX"), &RawFileSys::HQX},
        {QStringLiteral("SIT"), &RawFileSys::SIT},
        {QStringLiteral("SCPT"), &RawFileSys::SCPT},
        {QStringLiteral("CWK"), &RawFileSys::CWK},
        {QStringLiteral("SWF"), &RawFileSys::SWF},
        {QStringLiteral("QBB"), &RawFileSys::QBB},
        {QStringLiteral("FLV"), &RawFileSys::FLV},
        {QStringLiteral("NBP"), &RawFileSys::NBP},
        {QStringLiteral("EMLX"), &RawFileSys::GetEMLXFileSize},
        {QStringLiteral("HTML"), &RawFileSys::HTML},
        {QStringLiteral("QBW"), &RawFileSys::QBW},
        {QStringLiteral("FLA"), &RawFileSys::AdobeFlash},
    };
    const auto it = plain.find(key);
    // An unknown key gives an empty function, which tests false; calling it would throw.
    return it == plain.end() ? DocumentDetectorCall() : Call(it->second);
}

void PlacedFileTest::SetUp()
{
    pApp.m_bStopProcess = 0;
    pApp.m_strCarvingName.clear();
    m_fs.SetPhysicalSectorSize(1, false);
}

void PlacedFileTest::TearDown()
{
    pApp.m_bStopProcess = 0;
}

QString PlacedFileTest::Place(const QByteArray& file)
{
    // The 4096 bytes in front are eight sectors of 512, so the file starts at sector 8. Each call
    // uses the same name, so finish with one placed file before placing the next.
    return m_tree.Write(QStringLiteral("source.img"), QByteArray(4096, '\x5A') + file + QByteArray(65536, '\x5A'));
}
