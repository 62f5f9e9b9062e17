/*
 * Feeds SafeName names that a file system could refuse or misread and compares what comes back
 * with literal expectations. The tables move from separators, NUL and dot names, through the limit
 * kMaxSavedNameBytes, which counts UTF-8 bytes and not QString units, to UTF-16 units that have no
 * UTF-8 form. The cases share no state and touch no disk, so a row can be added or moved freely.
 */
#include "recovery/saving/SafeName.h"

#include <gtest/gtest.h>

TEST(SafeName, HostileNamesBecomeOneHarmlessComponent)
{
    // Dots are replaced only when they are the whole name: ".." gives "__", while "../../x" keeps
    // its dots and loses its slashes. The NUL row passes its length, 3 + 1 + 4 = 8 units, because
    // fromUtf16 would otherwise stop at the NUL.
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
    // One byte a character, so the limit is met exactly: the 305 bytes lose 50 of the n's and none
    // of ".jpeg".
    EXPECT_EQ(cut.toUtf8().size(), kMaxSavedNameBytes);
    EXPECT_TRUE(cut.endsWith(QLatin1String(".jpeg")));

    // Three bytes a character: cut at a character, never inside one.
    const QString wide = QString(255, QChar(0x4E2D));
    const QByteArray utf8 = SafeName(wide).toUtf8();
    EXPECT_LE(utf8.size(), kMaxSavedNameBytes);
    EXPECT_EQ(utf8.size() % 3, 0);
    EXPECT_EQ(QString::fromUtf8(utf8), SafeName(wide));
}

TEST(SafeName, NamesAtTheByteLimitAreCutOnlyPastIt)
{
    // Characters of one to four UTF-8 bytes, just within and just past the
    // limit: what fits is kept whole, what does not loses whole characters.
    const QString four = QString::fromUtf16(u"\U0001F600");
    const struct
    {
        QString in;
        // Counts UTF-16 units, as QString::left does. 64 emoji are 256 bytes in 128 units;
        // dropping one leaves 252 bytes in 126 units.
        int keptUnits;
    } cases[] = {
        {QString(255, QLatin1Char('a')), 255},
        {QString(256, QLatin1Char('a')), 255},
        {QString(127, QChar(0xE9)), 127},
        {QString(128, QChar(0xE9)), 127},
        {QString(85, QChar(0x4E2D)), 85},
        {QString(86, QChar(0x4E2D)), 85},
        {four.repeated(63), 126},
        {four.repeated(64), 126},
    };
    for (const auto& c : cases) {
        const QString safe = SafeName(c.in);
        EXPECT_EQ(safe, c.in.left(c.keptUnits)) << c.in.size();
        EXPECT_LE(safe.toUtf8().size(), kMaxSavedNameBytes);
    }
}

TEST(SafeName, LoneSurrogatesBecomeTheirValueAndPairsStay)
{
    const QString pair = QString::fromUtf16(u"\U0001F600");
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QString(QChar(0xD800)), QStringLiteral("\uFFFDD800")},
        {QStringLiteral("a") + QChar(0xDFFF) + QStringLiteral(".txt"), QStringLiteral("a\uFFFDDFFF.txt")},
        // A high unit before anything but a low one, and a low one first.
        {QString(QChar(0xDBFF)) + QStringLiteral("x"), QStringLiteral("\uFFFDDBFFx")},
        {QString(QChar(0xDC00)) + pair, QStringLiteral("\uFFFDDC00") + pair},
        {pair + QChar(0xD83D), pair + QStringLiteral("\uFFFDD83D")},
        {pair, pair},
    };
    for (const auto& c : cases) {
        const QString safe = SafeName(c.in);
        EXPECT_EQ(safe, c.out);
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe) << "every unit has a UTF-8 form";
    }
}
