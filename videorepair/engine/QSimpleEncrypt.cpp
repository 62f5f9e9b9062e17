/*
 * Packs bytes or text into a short message and unpacks it again. On the way out the data may be
 * compressed, gets an optional checksum and a random first byte, and is XORed with the eight key
 * bytes; a version byte and a flag byte stay readable in front. Decoding undoes these steps in
 * reverse order, guided by the flag byte and not by the modes set on the object. A key must be set
 * before either direction works. The string overloads add base64 or UTF-8 conversion around the
 * byte array versions, and errorState holds the result that lastError() hands out.
 */
#include "videorepair/engine/QSimpleEncrypt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtDebug>

#include <zlib.h>

namespace {

// The first three are bits of the second message byte and may be combined; FormatVersion is a
// plain number, written as the first byte.
enum : quint8 { FlagCompressed = 0x01, FlagCrc16 = 0x02, FlagSha1 = 0x04, FormatVersion = 3 };

quint16 crc16(const QByteArray& data)
{
    return qChecksum(data.constData(), uint(data.size()));
}

// Chained XOR over the body: every byte depends on the scrambled byte before it.
// The bytes are reached through data() once: QByteArray's operator[] checks
// for sharing at every byte, which made these loops a tenth of a repair.
void scramble(QByteArray& body, const QByteArray& keyBytes)
{
    // data() detaches a shared array, so writing through this pointer cannot change another copy
    // of the same bytes.
    char* bytes = body.data();
    const char* key = keyBytes.constData();
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        // With key bytes 01 02, the input 41 42 becomes 40 00: 41^01^00 = 40, then 42^02^40 = 00.
        bytes[i] = char(bytes[i] ^ key[i % 8] ^ last);
        last = bytes[i];
    }
}

void unscramble(QByteArray& body, const QByteArray& keyBytes)
{
    char* bytes = body.data();
    const char* key = keyBytes.constData();
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        // The scrambled byte is kept before it is overwritten, because the next step chains on it
        // and not on the restored one. From 40 00 with key bytes 01 02 this gives back 41 42.
        const char scrambled = bytes[i];
        bytes[i] = char(scrambled ^ key[i % 8] ^ last);
        last = scrambled;
    }
}

// qCompress(plain, 9), byte for byte (the length ahead in four big-endian
// bytes, then the zlib stream), from one deflate state a thread keeps between
// calls: the scan log scrambles one short record per sample, and setting up
// and freeing the level-9 state (a quarter of a megabyte) for each took a
// large part of a repair's processor time.
class LevelNineDeflater
{
public:
    // m_stream is zero-initialised first, which makes zlib use its own allocator. If the setup
    // fails, m_ready stays false and compress() falls back to qCompress.
    LevelNineDeflater() { m_ready = deflateInit(&m_stream, 9) == Z_OK; }
    ~LevelNineDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    // A copy would share zlib's internal state, and both destructors would then free it.
    LevelNineDeflater(const LevelNineDeflater&) = delete;
    LevelNineDeflater& operator=(const LevelNineDeflater&) = delete;

    QByteArray compress(const QByteArray& plain)
    {
        // qCompress writes nothing but the length for no bytes.
        if (plain.isEmpty() || !m_ready || deflateReset(&m_stream) != Z_OK)
            return qCompress(plain, 9);
        // The bound is the largest output possible for this input, so one deflate call with
        // Z_FINISH can complete the stream without a loop that grows the buffer.
        const uLong bound = deflateBound(&m_stream, uLong(plain.size()));
        QByteArray packed(int(4 + bound), Qt::Uninitialized);
        const quint32 length = quint32(plain.size());
        // A length of 300 is stored as 00 00 01 2C; qUncompress reads these four bytes as the
        // expected size.
        for (int i = 0; i < 4; ++i)
            packed.data()[i] = char(length >> (24 - 8 * i));
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
        m_stream.avail_in = uInt(plain.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(packed.data() + 4);
        m_stream.avail_out = uInt(bound);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return qCompress(plain, 9);
        // The buffer was sized for the worst case; total_out restarts at zero with each
        // deflateReset, so it counts this record's bytes alone.
        packed.resize(int(4 + m_stream.total_out));
        return packed;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

QByteArray compressLevelNine(const QByteArray& plain)
{
    // One deflater per thread means that no lock is needed around the shared state, and it is
    // freed when the thread ends.
    thread_local LevelNineDeflater deflater;
    return deflater.compress(plain);
}

} // namespace

QSimpleEncrypt::QSimpleEncrypt()
{
    // The generator is held by a shared pointer, so copies of this object draw from one common
    // sequence.
    auto generator = std::make_shared<QRandomGenerator>(
        quint32(QDateTime::currentMSecsSinceEpoch() & 0xFFFF));
    m_random = [generator] { return quint8(generator->generate() & 0xFF); };
}

// The delegated constructor runs first and sets up the random source; the key is added afterwards.
QSimpleEncrypt::QSimpleEncrypt(quint64 value) : QSimpleEncrypt()
{
    setKey(value);
}

void QSimpleEncrypt::setKey(quint64 value)
{
    key = value;
    splitKey();
}

void QSimpleEncrypt::splitKey()
{
    // An empty keyBytes is how the other methods recognise that no key was set. After this call it
    // holds eight bytes, even for key 0, lowest byte first: key 0x0102 gives 02 01 and six zeros.
    keyBytes.clear();
    keyBytes.resize(8);
    for (int j = 0; j < 8; ++j)
        keyBytes[j] = char((key >> (8 * j)) & 0xFF);
}

// Builds version, flags, then the scrambled body of random byte, checksum and data. With the
// default modes a five-byte text stays uncompressed and gives 2 + 1 + 2 + 5 = 10 bytes, or 16
// base64 characters.
QByteArray QSimpleEncrypt::encryptToByteArray(QByteArray plain)
{
    if (keyBytes.isEmpty()) {
        qWarning() << "No key set.";
        errorState = ScrambleNoKey;
        return {};
    }
    quint8 flags = 0;
    if (m_compressMode == CompressWhenSmaller) {
        const QByteArray packed = compressLevelNine(plain);
        // Equal size keeps the plain form. An empty text also stays plain, since its packed form
        // is four bytes long.
        if (packed.size() < plain.size()) {
            plain = packed;
            flags |= FlagCompressed;
        }
    } else if (m_compressMode == CompressForced) {
        plain = compressLevelNine(plain);
        flags |= FlagCompressed;
    }

    QByteArray integrity;
    if (m_integrityMode == IntegritySha1) {
        // The checksum covers the data as stored, after any compression, so decryptToByteArray can
        // check it before unpacking.
        integrity = QCryptographicHash::hash(plain, QCryptographicHash::Sha1);
        flags |= FlagSha1;
    } else if (m_integrityMode == IntegrityCrc16) {
        const quint16 crc = crc16(plain);
        // High byte first, the order in which decryptToByteArray puts the two bytes together
        // again.
        integrity.append(char(crc >> 8));
        integrity.append(char(crc & 0xFF));
        flags |= FlagCrc16;
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + plain.size());
    // Through the chained XOR this byte affects each one after it, so the same text usually gives
    // a different message each time.
    body.append(char(m_random()));
    body.append(integrity);
    body.append(plain);
    scramble(body, keyBytes);

    QByteArray message;
    message.append(char(FormatVersion));
    message.append(char(flags));
    message.append(body);
    errorState = ScrambleOk;
    return message;
}

QByteArray QSimpleEncrypt::encryptToByteArray(const QString& plain)
{
    return encryptToByteArray(plain.toUtf8());
}

QString QSimpleEncrypt::encryptToString(const QString& plain)
{
    return QString::fromLatin1(encryptToByteArray(plain.toUtf8()).toBase64());
}

QString QSimpleEncrypt::encryptToString(QByteArray plain)
{
    return QString::fromLatin1(encryptToByteArray(plain).toBase64());
}

QByteArray QSimpleEncrypt::decryptToByteArray(QByteArray message)
{
    if (keyBytes.isEmpty()) {
        qWarning() << "No key set.";
        errorState = ScrambleNoKey;
        return {};
    }
    // Version, flags and the random byte are the least a message holds; an empty text without a
    // checksum gives exactly these three bytes.
    if (message.size() < 3)
        return {};
    // The version byte is not scrambled, so a foreign format is turned away before the key is
    // applied.
    if (quint8(message[0]) != FormatVersion) {
        errorState = ScrambleBadVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return {};
    }
    const quint8 flags = quint8(message[1]);
    QByteArray body = message.mid(2);
    unscramble(body, keyBytes);
    // The random byte can be dropped only after unscrambling, because the chain for the next byte
    // starts from it.
    body.remove(0, 1);

    // encryptToByteArray sets at most one of the two checksum flags; if a message carries both, it
    // is read as CRC.
    if (flags & FlagCrc16) {
        if (body.size() < 2) {
            errorState = ScrambleBadIntegrity;
            return {};
        }
        const quint16 stored = quint16((quint8(body[0]) << 8) | quint8(body[1]));
        body.remove(0, 2);
        if (crc16(body) != stored) {
            errorState = ScrambleBadIntegrity;
            return {};
        }
    } else if (flags & FlagSha1) {
        if (body.size() < 20) {
            errorState = ScrambleBadIntegrity;
            return {};
        }
        const QByteArray stored = body.left(20);
        body.remove(0, 20);
        if (QCryptographicHash::hash(body, QCryptographicHash::Sha1) != stored) {
            errorState = ScrambleBadIntegrity;
            return {};
        }
    }
    if (flags & FlagCompressed)
        body = qUncompress(body);
    errorState = ScrambleOk;
    return body;
}

QByteArray QSimpleEncrypt::decryptToByteArray(const QString& line)
{
    return decryptToByteArray(QByteArray::fromBase64(line.toLatin1()));
}

QString QSimpleEncrypt::decryptToString(const QString& line)
{
    return QString::fromUtf8(decryptToByteArray(line));
}

QString QSimpleEncrypt::decryptToString(QByteArray message)
{
    return QString::fromUtf8(decryptToByteArray(message));
}
