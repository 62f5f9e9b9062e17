#include "recovery/saving/SafeName.h"

#include <gtest/gtest.h>

TEST(SafeName, HostileNamesBecomeOneHarmlessComponent)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("report.doc"), QStringLiteral("report.doc")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {QStringLiteral("../../x"), QStringLiteral(".._.._x")},
        {QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QString(), QStringLiteral("_")},
        {QString::fromUtf16(u"nul\0here", 8), QStringLiteral("nul_here")},
        {QStringLiteral("Ünïcödé ✓.txt"), QStringLiteral("Ünïcödé ✓.txt")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeName(c.in), c.out) << c.in.toStdString();
}

TEST(SafeName, LongNamesFitTheFileSystemAndKeepTheirExtension)
{
    const QString ascii = QString(300, QLatin1Char('n')) + QStringLiteral(".jpeg");
    const QString cut = SafeName(ascii);
    EXPECT_EQ(cut.toUtf8().size(), kMaxSavedNameBytes);
    EXPECT_TRUE(cut.endsWith(QLatin1String(".jpeg")));

    // Three bytes a character: cut at a character, never inside one.
    const QString wide = QString(255, QChar(0x4E2D));
    const QByteArray utf8 = SafeName(wide).toUtf8();
    EXPECT_LE(utf8.size(), kMaxSavedNameBytes);
    EXPECT_EQ(utf8.size() % 3, 0);
    EXPECT_EQ(QString::fromUtf8(utf8), SafeName(wide));
}
