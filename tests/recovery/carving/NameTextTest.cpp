/*
 * Checks how carved files get their names from camera metadata and how such text is cleaned for
 * file names. A test feeds make, model, date or size into its own CameraPieces, and Join then
 * writes them with the start sector into a string. Sanitised is tested apart from that, on plain
 * strings.
 */
#include "recovery/carving/CarvedNameText.h"

#include <gtest/gtest.h>

namespace {

using CarvedNameText::CameraPieces;

// The counts passed with string literals include the terminating zero, so "Canon" goes in as 6.
const unsigned char* Bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

TEST(CarvedNameTextTest, CameraPiecesJoinDateCameraSizeAndSector)
{
    CameraPieces pieces;
    pieces.CaptureMake(Bytes("Canon"), 6);
    pieces.CaptureModel(Bytes("Canon EOS 5D Mark III"), 22);
    pieces.SetDate("2012:03:04 10:20:30");
    pieces.SetSize(5760, 3840);
    QString name;
    pieces.Join(name, 123456);
    EXPECT_EQ(name, QStringLiteral("(2012-03-04 10-20-30)Canon Canon EOS 5D Mark III-5760x3840-123456"));
}

TEST(CarvedNameTextTest, CameraTextLimits)
{
    CameraPieces makeOnly;
    makeOnly.CaptureMake(Bytes("Sony"), 5);
    EXPECT_EQ(makeOnly.Camera(), QByteArray("Sony "));

    const QByteArray long129(129, 'M');
    CameraPieces tooLong;
    tooLong.CaptureMake(Bytes(long129.constData()), 129);
    EXPECT_TRUE(tooLong.Camera().isEmpty());

    CameraPieces overflow;
    overflow.CaptureMake(Bytes("Make"), 5);
    // "Make " already takes 5 bytes, and 5 + 124 = 129, the length refused above: the model is
    // dropped whole, not cut.
    const QByteArray model(124, 'x');
    overflow.CaptureModel(Bytes(model.constData()), 124);
    EXPECT_EQ(overflow.Camera(), QByteArray("Make "));

    // A ':' of the camera text survives the date's replacement.
    CameraPieces colon;
    colon.CaptureMake(Bytes("A:B"), 4);
    colon.SetDate("2001:01:01 00:00:00");
    QString name;
    colon.Join(name, 1);
    EXPECT_EQ(name, QStringLiteral("(2001-01-01 00-00-00)A:B -1"));
}

TEST(CarvedNameTextTest, SizeAndSectorPieces)
{
    struct Case
    {
        uint32_t width, height;
        const char* expected;
    };
    // A zero height or a five-digit width drops the sector along with the size, leaving the name
    // empty; 9999 still passes.
    const Case cases[] = {{4000, 3000, "4000x3000-77"}, {6000, 0, ""}, {10000, 20, ""}, {9999, 1, "9999x1-77"}};
    for (const Case& c : cases) {
        CameraPieces pieces;
        pieces.SetSize(c.width, c.height);
        QString name;
        pieces.Join(name, 77);
        EXPECT_EQ(name, QString::fromLatin1(c.expected));
    }
}

TEST(CarvedNameTextTest, SanitisedNamesAreSafeFileNameParts)
{
    struct Case
    {
        QString in;
        QString out;
    };
    // The control-character literal is split because "b" would otherwise be read as another hex
    // digit of \x1f.
    const Case cases[] = {
        {QStringLiteral("Canon: EOS/5D\\x"), QStringLiteral("Canon- EOS-5D-x")},
        {QStringLiteral("..hidden"), QStringLiteral("hidden")},
        {QString::fromUtf8("a\x01\x1f" "b\tc"), QStringLiteral("abc")},
        {QStringLiteral(" . x"), QStringLiteral("x")},
        {QString::fromUtf8("Caf\xc3\xa9"), QString::fromUtf8("Caf\xc3\xa9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarvedNameText::Sanitised(c.in), c.out);
    EXPECT_EQ(CarvedNameText::Sanitised(QString(500, QLatin1Char('n'))).size(), CarvedNameText::kMaxUnits);
}

} // namespace
