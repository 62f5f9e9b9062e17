#pragma once
// Scrambles short texts into self-describing base64 lines and back. This is
// no protection: it only keeps the scan log from being read as plain text.
#include <QByteArray>
#include <QString>
#include <functional>

class QSimpleEncrypt {
public:
    enum CompressionMode { CompressWhenSmaller = 0, CompressForced = 1, CompressOff = 2 };
    enum IntegrityProtectionMode { IntegrityOff = 0, IntegrityCrc16 = 1, IntegritySha1 = 2 };
    enum Error { ScrambleOk = 0, ScrambleNoKey = 1, ScrambleBadVersion = 2, ScrambleBadIntegrity = 3 };

    QSimpleEncrypt();
    explicit QSimpleEncrypt(quint64 key);

    void setKey(quint64 key);

    QByteArray encryptToByteArray(QByteArray plain);
    QByteArray encryptToByteArray(const QString& plain);
    QString encryptToString(const QString& plain);
    QString encryptToString(QByteArray plain);

    QByteArray decryptToByteArray(QByteArray message);
    QByteArray decryptToByteArray(const QString& line);
    QString decryptToString(const QString& line);
    QString decryptToString(QByteArray message);

    int compressMode() const { return m_compressMode; }
    void setCompressMode(int mode) { m_compressMode = mode; }
    int integrityMode() const { return m_integrityMode; }
    void setIntegrityMode(int mode) { m_integrityMode = mode; }
    int lastError() const { return errorState; }

    // Source of the random first body byte; tests replace it to get exact lines.
    void setRandomSource(std::function<quint8()> source) { m_random = std::move(source); }

private:
    void splitKey();

    quint64 key = 0;
    QByteArray keyBytes;
    int m_compressMode = CompressWhenSmaller;
    int m_integrityMode = IntegrityCrc16;
    int errorState = ScrambleOk;
    std::function<quint8()> m_random;
};
