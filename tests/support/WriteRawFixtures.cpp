// Writes the camera-RAW fixtures into a folder for the fixture scripts:
//   write_raw_fixtures <large preview JPEG> <small preview JPEG> <folder>
// One file per fixture and raw.list with one line per file:
//   file format extension size previewOffset previewLength thumbnailOffset thumbnailLength name text
#include "tests/support/RawFixtureBuilder.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// A file that cannot be opened and an empty one both give an empty array, and main rejects either.
QByteArray ReadAll(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Returns 2 for a wrong call, 1 when something cannot be read or written, and 0 when every file is
// complete. The folder must exist already, as opening a file does not create it. A failure
// part-way leaves the files written so far.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_raw_fixtures <large.jpg> <small.jpg> <folder>\n");
        return 2;
    }
    namespace rfb = RawFixtureBuilder;
    const rfb::Previews p{ReadAll(argv[1]), ReadAll(argv[2])};
    if (p.large.isEmpty() || p.small.isEmpty()) {
        std::fprintf(stderr, "write_raw_fixtures: cannot read the previews\n");
        return 1;
    }
    rfb::Options bigEndian;
    bigEndian.bigEndian = true;
    rfb::Options phone;
    phone.rawInIfd0 = true;
    rfb::Options behindRaw;
    behindRaw.blocksBehindRaw = true;
    // Copied from phone, so the raw image stays in IFD0 while byte order and strip count change.
    rfb::Options phoneStrips = phone;
    phoneStrips.bigEndian = true;
    phoneStrips.strips = 3;
    // One builder function can serve several files: Dng makes four here, differing only in their
    // options.
    const std::vector<std::pair<const char*, rfb::Fixture>> fixtures = {
        {"nikon.nef", rfb::Nef(p)},       {"nikon-mm.nef", rfb::Nef(p, bigEndian)}, {"canon.cr2", rfb::Cr2(p)},
        {"canon.crw", rfb::Crw(p)},       {"olympus.orf", rfb::Orf(p)},             {"sony.sr2", rfb::Sr2(p)},
        {"sony.srf", rfb::Srf(p)},        {"kodak.kdc", rfb::KodakDcr(p)},          {"kodak-ii.kdc", rfb::KodakKdc(p)},
        {"fuji.raf", rfb::Raf(p)},        {"pentax.pef", rfb::Pef(p)},              {"sigma.x3f", rfb::X3f(p)},
        {"sony.arw", rfb::Arw(p)},        {"adobe.dng", rfb::Dng(p)},               {"adobe-mm.dng", rfb::Dng(p, bigEndian)},
        {"panasonic.rw2", rfb::Rw2(p)},   {"leaf.mos", rfb::Mos(p)},                {"epson.erf", rfb::Erf(p)},
        {"mamiya.mef", rfb::Mef(p)},      {"nikon.nrw", rfb::Nrw(p)},
        {"phone.dng", rfb::Dng(p, phone)}, {"phone-mm.dng", rfb::Dng(p, phoneStrips)},
        {"nikon-note-last.nef", rfb::Nef(p, behindRaw)}, {"canon-rgb-last.cr2", rfb::Cr2(p, behindRaw)},
    };
    const QString folder = QString::fromLocal8Bit(argv[3]);
    QFile list(folder + QStringLiteral("/raw.list"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // Declared after the list file and so destroyed before it, which lets the stream flush its
    // last lines while the file is still open.
    QTextStream out(&list);
    for (const auto& [file, f] : fixtures) {
        QFile data(folder + QLatin1Char('/') + QLatin1String(file));
        // A short write counts as a failure too, so the list does not describe a fixture that was
        // only partly accepted.
        if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate) || data.write(f.bytes) != f.bytes.size())
            return 1;
        // Blanks separate the fields, so their order is what a reader depends on.
        out << file << ' ' << f.format << ' ' << f.extension << ' ' << f.size << ' ' << f.preview.offset << ' '
            << f.preview.length << ' ' << f.thumbnail.offset << ' ' << f.thumbnail.length << ' ' << f.nameText
            << '\n';
    }
    // The DV stream is written beside the fixtures but gets no line in raw.list.
    QFile dv(folder + QStringLiteral("/stream.dv"));
    const QByteArray frames = rfb::DvStream(3);
    return dv.open(QIODevice::WriteOnly | QIODevice::Truncate) && dv.write(frames) == frames.size() ? 0 : 1;
}
