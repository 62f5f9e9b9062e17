/*
 * Checks which path ConvertIntoOtherExtension returns and which files it leaves on disk. Camera
 * raw cases swap the program table for a shell script that stands in for dcraw, so their result
 * depends only on a fixture picture or a forced failure. The other cases run with the tools
 * already in use. Each test works in its own temporary directory, where output names can be
 * predicted.
 */
#include "recovery/preview/ImageConversion.h"

#include "PreviewTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the conversion at stand-in programs for the time of a test.
class StandInTools
{
public:
    // The table is shared by the whole process, so a copy is kept and put back by the destructor.
    // That happens before m_dir is destroyed, so the table stops naming the script before its
    // directory goes.
    StandInTools() : m_saved(ConversionToolsInUse()) {}
    ~StandInTools() { ConversionToolsInUse() = m_saved; }

    // A dcraw that prints `file` (or fails when it is empty).
    void Dcraw(const QString& file)
    {
        // Distinct exit codes tell the failures apart: 1 is the forced failure, 2 means other
        // options than -c -e, and 3 means the third argument is not an existing file.
        const QString script = file.isEmpty() ? QStringLiteral("#!/bin/sh\nexit 1\n")
                                              : QStringLiteral("#!/bin/sh\n[ \"$1 $2\" = \"-c -e\" ] || exit 2\n"
                                                               "[ -f \"$3\" ] || exit 3\nexec cat '%1'\n")
                                                    .arg(file);
        const QString path = WriteFile(m_dir.path(), QStringLiteral("dcraw"), script.toUtf8());
        // The script can only be started as a program once its owner has execute permission.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ConversionToolsInUse().dcraw = path;
    }

private:
    ConversionTools m_saved;
    QTemporaryDir m_dir;
};

TEST(ImageConversion, PicturesQtDecodesStayAsTheyAre)
{
    QTemporaryDir dir;
    // The content is plain text, so getting the same path back cannot depend on decoding it.
    const QString jpeg = WriteFile(dir.path(), QStringLiteral("a.JPG"), "not converted");
    EXPECT_EQ(ConvertIntoOtherExtension(jpeg), jpeg);
    EXPECT_TRUE(QFileInfo::exists(jpeg));
    EXPECT_TRUE(ConvertIntoOtherExtension(QStringLiteral("  ")).isEmpty());
}

TEST(ImageConversion, CameraRawBecomesItsEmbeddedPreviewAndInputGoes)
{
    StandInTools tools;
    tools.Dcraw(PreviewFixture(QStringLiteral("pictures/photo.jpg")));
    QTemporaryDir dir;
    const QString first = WriteFile(dir.path(), QStringLiteral("a.NEF"), "raw data");
    // The space and the apostrophe must reach the script inside one argument, or its file check
    // fails.
    const QString second = WriteFile(dir.path(), QStringLiteral("b it's.CR2"), "raw data");

    const QString one = ConvertIntoOtherExtension(first);
    EXPECT_EQ(one, dir.path() + QStringLiteral("/Converted.jpeg"));
    EXPECT_FALSE(QFileInfo::exists(first));
    // A conversion that overlaps the first gets its own output.
    const QString two = ConvertIntoOtherExtension(second);
    // The first output still exists, so the second one takes a numbered name instead of
    // overwriting it.
    EXPECT_EQ(two, dir.path() + QStringLiteral("/Converted-2.jpeg"));
    EXPECT_FALSE(QFileInfo::exists(second));
    QImage expected(PreviewFixture(QStringLiteral("pictures/photo.jpg")));
    EXPECT_EQ(QImage(one), expected);
    EXPECT_EQ(QImage(two), expected);
}

TEST(ImageConversion, FailedConversionKeepsTheOriginal)
{
    StandInTools tools;
    tools.Dcraw(QString());
    QTemporaryDir dir;
    const QString raw = WriteFile(dir.path(), QStringLiteral("a.ORF"), "raw data");
    EXPECT_EQ(ConvertIntoOtherExtension(raw), raw);
    EXPECT_TRUE(QFileInfo::exists(raw));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Converted.jpeg")));
}

TEST(ImageConversion, OtherPicturesGoThroughImageMagick)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const QString ppm = dir.path() + QStringLiteral("/-odd name.ppm");
    ASSERT_TRUE(picture.save(ppm, "PPM"));
    const QString converted = ConvertIntoOtherExtension(ppm);
    ASSERT_EQ(converted, dir.path() + QStringLiteral("/Converted.jpeg"));
    const QImage result(converted);
    ASSERT_EQ(result.size(), QSize(40, 30));
    // JPEG is lossy, so a green value from 196 to 204 is accepted for the original 200.
    EXPECT_NEAR(qGreen(result.pixel(20, 15)), 200, 4);
    EXPECT_FALSE(QFileInfo::exists(ppm));
}

} // namespace
