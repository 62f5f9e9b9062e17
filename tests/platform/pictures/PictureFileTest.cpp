#include "platform/pictures/PictureFile.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return process.readAllStandardOutput();
}

// The picture djpeg makes of `file`, from its binary PPM or PGM output.
QImage DjpegPicture(const QString& file)
{
    const QByteArray pnm = RunTool(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), file});
    QList<QByteArray> fields;
    int at = 0;
    while (fields.size() < 4 && at < pnm.size()) {
        while (at < pnm.size() && isspace(static_cast<unsigned char>(pnm[at])))
            ++at;
        const int start = at;
        while (at < pnm.size() && !isspace(static_cast<unsigned char>(pnm[at])))
            ++at;
        fields << pnm.mid(start, at - start);
    }
    ++at;
    if (fields.size() != 4 || (fields[0] != "P6" && fields[0] != "P5"))
        return {};
    const int width = fields[1].toInt();
    const int height = fields[2].toInt();
    const int channels = fields[0] == "P6" ? 3 : 1;
    if (pnm.size() - at < width * height * channels)
        return {};
    QImage picture(width, height, QImage::Format_RGB32);
    const auto* p = reinterpret_cast<const unsigned char*>(pnm.constData() + at);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += channels)
            picture.setPixel(x, y, channels == 3 ? qRgb(p[0], p[1], p[2]) : qRgb(p[0], p[0], p[0]));
    }
    return picture;
}

QStringList* g_messages = nullptr;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_messages)
        *g_messages << message;
}

// What the program would print while `read` runs: Qt's messages, where
// its image readers send libjpeg's.
QStringList MessagesWhile(const std::function<void()>& read)
{
    QStringList messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    read();
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    return messages;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

struct Case
{
    const char* name;
    QStringList makeArguments;   // ImageMagick options between the source and the file
    bool cut;                    // only the first half of the file is decoded
};

// Photos as cameras and editors write them, each decoded as libjpeg's own
// tool decodes it, pixel for pixel: colour and grey, subsampled and not,
// progressive, odd sizes, and a photo cut in the middle of its data.
TEST(PictureFile, DecodesEveryPixelAsDjpegDoes)
{
    const Case cases[] = {
        {"baseline 4:2:0", {QStringLiteral("-sampling-factor"), QStringLiteral("2x2")}, false},
        {"baseline 4:4:4", {QStringLiteral("-sampling-factor"), QStringLiteral("1x1")}, false},
        {"progressive", {QStringLiteral("-interlace"), QStringLiteral("JPEG")}, false},
        {"grey", {QStringLiteral("-colorspace"), QStringLiteral("Gray")}, false},
        {"cut baseline", {QStringLiteral("-sampling-factor"), QStringLiteral("2x2")}, true},
        {"cut progressive", {QStringLiteral("-interlace"), QStringLiteral("JPEG")}, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("photo%1.jpg").arg(n++));
        QStringList arguments{QStringLiteral("-size"), QStringLiteral("203x117"), QStringLiteral("plasma:fractal"),
                              QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-quality"),
                              QStringLiteral("80")};
        arguments << c.makeArguments << file;
        RunTool(QStringLiteral("convert"), arguments);
        QFile photo(file);
        ASSERT_TRUE(photo.open(QIODevice::ReadWrite));
        QByteArray bytes = photo.readAll();
        ASSERT_GT(bytes.size(), 1000);
        if (c.cut) {
            bytes.truncate(bytes.size() / 2);
            photo.resize(0);
            photo.write(bytes);
        }
        photo.close();

        const QImage expected = DjpegPicture(file);
        ASSERT_FALSE(expected.isNull());
        const QImage decoded = DecodeJpeg(bytes);
        ASSERT_EQ(decoded.size(), expected.size());
        ASSERT_EQ(decoded.format(), QImage::Format_RGB32);
        EXPECT_EQ(DifferingPixels(decoded, expected), 0);
    }
}

// The preview of one picture turns it as Qt's reader turns it for each of
// the eight EXIF orientations, pixel for pixel; a photo cut in the middle of
// its data shows what it holds without a line on the program's output,
// where Qt's reader prints libjpeg's warning.
TEST(PictureFile, UprightPictureTurnsAsQtsReaderAndStaysQuietOnACutPhoto)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("61x23"), QStringLiteral("plasma:fractal"),
                                        QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-quality"),
                                        QStringLiteral("85"), source});
    ASSERT_TRUE(QFile::exists(source));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString file = dir.filePath(QStringLiteral("turned%1.jpg").arg(orientation));
        ASSERT_TRUE(QFile::copy(source, file));
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                             QStringLiteral("-n"), QStringLiteral("-Orientation=%1").arg(orientation), file});
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(reader.transformation() == QImageIOHandler::TransformationNone, orientation == 1);
        const QImage upright = ReadUprightPicture(file);
        ASSERT_EQ(upright.size(), expected.size());
        EXPECT_EQ(DifferingPixels(upright, expected), 0);
    }

    QFile photo(source);
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray bytes = photo.readAll();
    photo.close();
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() * 2 / 3));
    out.close();
    const QStringList printed = MessagesWhile([&] { QImageReader(cut).read(); });
    ASSERT_FALSE(printed.isEmpty()) << "Qt's reader no longer prints libjpeg's warning";
    QImage upright;
    EXPECT_EQ(MessagesWhile([&] { upright = ReadUprightPicture(cut); }), QStringList());
    EXPECT_EQ(upright.size(), QSize(61, 23));
}

} // namespace
