/*
 * Pins the byte layout and error states of the scrambled messages. A message is a version byte, a
 * flag byte and a masked body: one random byte, the integrity bytes, then the text, packed or
 * plain. Most tests fix the random byte so that the output can be predicted, then decrypt with the
 * same key and read lastError(), which belongs to the object and carries over between calls.
 */
#include "videorepair/engine/QSimpleEncrypt.h"

#include <gtest/gtest.h>

namespace {

// Eight distinct bytes, used from the low end: 0xEF masks the first body byte, 0xCD the second.
constexpr quint64 Key = 0x0123456789ABCDEFULL;

QSimpleEncrypt fixedRandom(quint8 value, quint64 key = Key)
{
    QSimpleEncrypt scrambler(key);
    // Captured by copy, since the source is called after this function has returned.
    scrambler.setRandomSource([value] { return value; });
    return scrambler;
}

} // namespace

TEST(QSimpleEncrypt, ChecksumIsCrc16X25)
{
    // 0x906E is the published check value of CRC-16/X-25 for these nine digits.
    EXPECT_EQ(qChecksum("123456789", 9), 0x906E);
}

TEST(QSimpleEncrypt, ScanLogLineLayout)
{
    QSimpleEncrypt scrambler = fixedRandom(0x5A);
    const QString text = "AVCFF4096FFSizeFF7000";
    const QByteArray message = QByteArray::fromBase64(scrambler.encryptToString(text).toLatin1());
    // Five bytes over the text: version, flags, random byte and a two-byte CRC.
    ASSERT_EQ(message.size(), text.size() + 5);
    EXPECT_EQ(quint8(message[0]), 3);
    EXPECT_EQ(quint8(message[1]), 0x02);
    // The first body byte is the random byte under the first key byte.
    EXPECT_EQ(quint8(message[2]), 0x5A ^ 0xEF);
    // The CRC follows, chained to it.
    const quint16 crc = qChecksum(text.toLatin1().constData(), uint(text.size()));
    // High byte of the CRC first. Here message[2] is 0x5A ^ 0xEF = 0xB5, so the stored byte is
    // (crc >> 8) ^ 0xCD ^ 0xB5.
    EXPECT_EQ(quint8(message[3]), quint8((crc >> 8) ^ 0xCD ^ quint8(message[2])));
    EXPECT_EQ(scrambler.decryptToString(scrambler.encryptToString(text)), text);
}

TEST(QSimpleEncrypt, RandomByteChangesEveryBodyByte)
{
    QSimpleEncrypt a = fixedRandom(1);
    QSimpleEncrypt b = fixedRandom(2);
    const QByteArray first = a.encryptToByteArray(QString("AACFF100FFSizeFF371"));
    const QByteArray second = b.encryptToByteArray(QString("AACFF100FFSizeFF371"));
    ASSERT_EQ(first.size(), second.size());
    // Starts at 2 because version and flags are the same in both messages.
    for (int i = 2; i < first.size(); ++i)
        EXPECT_NE(first[i], second[i]) << i;
    // The random byte travels in the message, so any object with the same key can read it.
    EXPECT_EQ(a.decryptToString(second), "AACFF100FFSizeFF371");
}

TEST(QSimpleEncrypt, EmptyTextAndShortMessages)
{
    QSimpleEncrypt scrambler = fixedRandom(9);
    const QByteArray empty = scrambler.encryptToByteArray(QByteArray());
    EXPECT_EQ(empty.size(), 5);
    EXPECT_TRUE(scrambler.decryptToByteArray(empty).isEmpty());
    EXPECT_EQ(scrambler.lastError(), QSimpleEncrypt::ScrambleOk);

    // Three bytes without integrity bytes: empty data, no error.
    QByteArray bare("\x03\x00\x00", 3);
    // Flags of 0 leave just the random byte in the body; 0x77 is stored as 0x98.
    bare[2] = char(0x77 ^ 0xEF);
    EXPECT_TRUE(scrambler.decryptToByteArray(bare).isEmpty());
    EXPECT_EQ(scrambler.lastError(), QSimpleEncrypt::ScrambleOk);

    // Fewer than three bytes leave the error state as it was.
    scrambler.decryptToByteArray(QByteArray("\x02\x02\x00\x00", 4));
    EXPECT_EQ(scrambler.lastError(), QSimpleEncrypt::ScrambleBadVersion);
    // "AAA=" decodes to two bytes. The error set just before makes an untouched state
    // distinguishable from a reset one.
    EXPECT_TRUE(scrambler.decryptToString(QString("AAA=")).isEmpty());
    EXPECT_EQ(scrambler.lastError(), QSimpleEncrypt::ScrambleBadVersion);
}

TEST(QSimpleEncrypt, DamageIsRefused)
{
    QSimpleEncrypt scrambler = fixedRandom(0x33);
    QByteArray message = scrambler.encryptToByteArray(QString("AVCFF48FFSizeFF3958"));
    message[8] = char(message[8] ^ 0x10);
    EXPECT_TRUE(scrambler.decryptToByteArray(message).isEmpty());
    EXPECT_EQ(scrambler.lastError(), QSimpleEncrypt::ScrambleBadIntegrity);

    // The flipped byte is still there, so ScrambleBadVersion shows that the version is checked
    // before the integrity.
    message[0] = 4;
    EXPECT_TRUE(scrambler.decryptToByteArray(message).isEmpty());
    EXPECT_EQ(scrambler.lastError(), QSimpleEncrypt::ScrambleBadVersion);

    QSimpleEncrypt other(Key + 1);
    EXPECT_TRUE(other.decryptToString(scrambler.encryptToString(QString("AVCFF1FFSizeFF2"))).isEmpty());
}

TEST(QSimpleEncrypt, KeysModesAndCompression)
{
    QSimpleEncrypt none;
    EXPECT_TRUE(none.encryptToString(QString("x")).isEmpty());
    EXPECT_EQ(none.lastError(), QSimpleEncrypt::ScrambleNoKey);
    none.setKey(0);
    EXPECT_EQ(none.decryptToString(none.encryptToString(QString("x"))), "x");
    EXPECT_EQ(none.lastError(), QSimpleEncrypt::ScrambleOk);

    QSimpleEncrypt scrambler(Key);
    const QString longText(400, QChar('A'));
    const QByteArray packed = scrambler.encryptToByteArray(longText);
    // 0x02 marks the CRC and 0x01 the compression, which the default mode left out for the short
    // scan log line.
    EXPECT_EQ(quint8(packed[1]), 0x03);
    EXPECT_LT(packed.size(), 100);
    EXPECT_EQ(scrambler.decryptToString(packed), longText);

    scrambler.setIntegrityMode(QSimpleEncrypt::IntegritySha1);
    scrambler.setCompressMode(QSimpleEncrypt::CompressOff);
    const QByteArray sha = scrambler.encryptToByteArray(QString("abc"));
    EXPECT_EQ(quint8(sha[1]), 0x04);
    // Header, random byte, 20-byte SHA-1 digest in place of the CRC, and three uncompressed
    // letters: 26 bytes.
    EXPECT_EQ(sha.size(), 2 + 1 + 20 + 3);
    EXPECT_EQ(scrambler.decryptToString(sha), "abc");
}
