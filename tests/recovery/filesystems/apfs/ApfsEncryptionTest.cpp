#include "ApfsScanHarness.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsCrypto.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/results/tagNTDIR.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

QString EncryptedImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/apfs-encrypted/") + name;
}

QJsonObject EncryptedManifest()
{
    QFile file(EncryptedImage(QStringLiteral("encrypted.json")));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString Text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

uint64_t VolumeBlock()
{
    return static_cast<uint64_t>(EncryptedManifest().value(QStringLiteral("volume_block")).toInt());
}

QByteArray Password()
{
    return Text(EncryptedManifest(), "password").toUtf8();
}

QString KeyHex(const ApfsCrypto& crypto, const QByteArray& password, const QJsonObject& manifest)
{
    uint8_t key[32] = {};
    const QByteArray uuid = QByteArray::fromHex(Text(manifest, "volume_uuid").toLatin1());
    if (!crypto.GetVolumeKey(key, reinterpret_cast<const uint8_t*>(uuid.constData()), password.constData()))
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), 32).toHex());
}

// The keybag variants: which password opens which volume, with what key,
// hint and failure.
TEST(ApfsEncryption, KeybagVariantsOpenAsTheirKeysAllow)
{
    const QJsonObject manifest = EncryptedManifest();
    ASSERT_FALSE(manifest.isEmpty());
    const QJsonObject variants = manifest.value(QStringLiteral("variants")).toObject();
    const struct
    {
        const char* variant;   // null: the main fixture
        bool opens;
        ApfsUnlockFailure failure;
        bool hint;
    } cases[] = {
        {nullptr, true, ApfsUnlockFailure::None, true},
        {"two-keks", true, ApfsUnlockFailure::None, true},
        {"kek-flags-2", true, ApfsUnlockFailure::None, true},
        {"vek-flags-2", true, ApfsUnlockFailure::None, true},
        {"no-hint", true, ApfsUnlockFailure::None, false},
        {"bad-hmac", false, ApfsUnlockFailure::DamagedKeybag, true},
        {"two-volumes", true, ApfsUnlockFailure::None, true},
        {"long-location", false, ApfsUnlockFailure::DamagedKeybag, false},
    };
    for (const auto& c : cases) {
        const QJsonObject v = c.variant ? variants.value(QLatin1String(c.variant)).toObject() : manifest;
        const QString image = EncryptedImage(Text(v, "image"));
        SCOPED_TRACE(image.toStdString());
        ApfsCrypto crypto;
        ASSERT_TRUE(crypto.NXSBInit(1, image, 0));
        EXPECT_EQ(crypto.APSBInit(image, 0, VolumeBlock(), Password()), c.opens);
        EXPECT_EQ(crypto.LastFailure(), c.failure);
        EXPECT_EQ(crypto.HasKey(), c.opens);
        EXPECT_EQ(KeyHex(crypto, Password(), v), c.opens ? Text(v, "vek") : QString());
        std::string hint;
        EXPECT_EQ(crypto.GetPasswordHint(hint), c.hint);
        if (c.hint) {
            EXPECT_EQ(QString::fromStdString(hint), Text(manifest, "hint"));
        }
    }
}

// Key flags the format does not know open nothing and are named, one line
// each, on the error stream.
TEST(ApfsEncryption, UnknownKeyFlagsAreNamedAndOpenNothing)
{
    const QJsonObject variants = EncryptedManifest().value(QStringLiteral("variants")).toObject();
    static QStringList lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    const struct
    {
        const char* variant;
        const char* line;
    } cases[] = {
        {"kek-flags-5", "Unknown KEK key flags 82/00 = 5. Please file a bug report."},
        {"vek-flags-5", "Unknown VEK key flags 82/00 = 5. Please file a bug report."},
    };
    for (const auto& c : cases) {
        lines.clear();
        const QString image = EncryptedImage(Text(variants.value(QLatin1String(c.variant)).toObject(), "image"));
        SCOPED_TRACE(image.toStdString());
        ApfsCrypto crypto;
        ASSERT_TRUE(crypto.NXSBInit(1, image, 0));
        EXPECT_FALSE(crypto.APSBInit(image, 0, VolumeBlock(), Password()));
        EXPECT_EQ(crypto.LastFailure(), ApfsUnlockFailure::DamagedKeybag);
        EXPECT_FALSE(crypto.HasKey());
        EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(), std::string(c.line));
    }
    qInstallMessageHandler(previous);
}

// Wrong and empty passwords are refused as wrong, and nothing is decrypted.
TEST(ApfsEncryption, AWrongPasswordOpensNothing)
{
    const QString image = EncryptedImage(QStringLiteral("encrypted.img"));
    for (const QByteArray& password : {QByteArray("correct horsE"), QByteArray()}) {
        ApfsCrypto crypto;
        ASSERT_TRUE(crypto.NXSBInit(1, image, 0));
        EXPECT_FALSE(crypto.APSBInit(image, 0, VolumeBlock(), password));
        EXPECT_EQ(crypto.LastFailure(), ApfsUnlockFailure::WrongPassword);
        EXPECT_FALSE(crypto.HasKey());
        std::vector<unsigned char> buffer(4096, 0x5A);
        crypto.Decrypt(buffer.data(), 4096, 0);
        EXPECT_EQ(buffer, std::vector<unsigned char>(4096, 0x5A));
    }
}

// A container whose block 0 cannot be read still opens: the superblock copy
// of its checkpoint area names the key locker, and the key is the same.
TEST(ApfsEncryption, AnUnreadableBlockZeroLeavesTheKeyToTheCheckpointCopy)
{
    const QJsonObject manifest = EncryptedManifest();
    const QString image = EncryptedImage(QStringLiteral("encrypted.img"));
    SetUnreadableSectors(image, {0}, UnreadableRead::FailsWhole);
    ApfsCrypto crypto;
    const bool init = crypto.NXSBInit(1, image, 0);
    const bool opened = crypto.APSBInit(image, 0, VolumeBlock(), Password());
    const QString key = KeyHex(crypto, Password(), manifest);
    SetUnreadableSectors(QString(), {});
    EXPECT_TRUE(init);
    EXPECT_TRUE(opened);
    EXPECT_EQ(crypto.LastFailure(), ApfsUnlockFailure::None);
    EXPECT_EQ(key, Text(manifest, "vek"));
}

// A container without a key locker loads no keybag and opens nothing; a
// volume that says it is unencrypted needs no key.
TEST(ApfsEncryption, PlainContainersNeedNoKey)
{
    const QString twin = EncryptedImage(QStringLiteral("plain-twin.img"));
    ApfsCrypto crypto;
    ASSERT_TRUE(crypto.NXSBInit(1, twin, 0));
    EXPECT_TRUE(crypto.APSBInit(twin, 0, VolumeBlock(), Password()));
    EXPECT_FALSE(crypto.HasKey());
    uint8_t key[32];
    const QByteArray uuid(16, '\1');
    EXPECT_FALSE(crypto.GetVolumeKey(key, reinterpret_cast<const uint8_t*>(uuid.constData()), "x"));
}

// One set-up object serves one container after another, as the engine's does
// over a run: each container opens with its own keybag only. A container
// without a key locker gives no key from the one opened before it (its
// volume has the same identifier), a plain volume leaves no key installed,
// and a failure leaves none either.
TEST(ApfsEncryption, EachContainerOpensWithItsOwnKeybagOnly)
{
    const QJsonObject manifest = EncryptedManifest();
    const QByteArray wrong("correct horsE");
    const struct
    {
        const char* image;
        const QByteArray password;
        bool opens;
        bool keyed;      // a key is installed afterwards
        bool keybag;     // the container's keybag gives the volume key
    } steps[] = {
        {"encrypted.img", Password(), true, true, true},
        {"plain-twin.img", Password(), true, false, false},
        {"encrypted.img", wrong, false, false, true},
        {"encrypted.img", Password(), true, true, true},
        {"bad-hmac.img", Password(), false, false, false},
        {"encrypted.img", Password(), true, true, true},
        {"plain-twin.img", QByteArray(), true, false, false},
    };
    ApfsCrypto crypto;
    for (const auto& step : steps) {
        const QString image = EncryptedImage(QLatin1String(step.image));
        SCOPED_TRACE(std::string(step.image) + " " + step.password.toStdString());
        ASSERT_TRUE(crypto.NXSBInit(1, image, 0));
        EXPECT_EQ(crypto.APSBInit(image, 0, VolumeBlock(), step.password), step.opens);
        EXPECT_EQ(crypto.HasKey(), step.keyed);
        EXPECT_EQ(KeyHex(crypto, Password(), manifest), step.keybag ? Text(manifest, "vek") : QString());
        if (!step.keyed) {
            std::vector<unsigned char> buffer(4096, 0x5A);
            crypto.Decrypt(buffer.data(), 4096, 0);
            EXPECT_EQ(buffer, std::vector<unsigned char>(4096, 0x5A)) << "deciphered with a key left behind";
        }
    }
}

// Every data block of every file decrypts to the writer's bytes, at 512- and
// 4096-byte sectors, in 512-byte units numbered from the container start.
TEST(ApfsEncryption, DecryptedBlocksAreTheWritersBytes)
{
    const QJsonObject manifest = EncryptedManifest();
    const QString image = EncryptedImage(QStringLiteral("encrypted.img"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (unsigned int multiplier : {1u, 8u}) {
        ApfsCrypto crypto;
        ASSERT_TRUE(crypto.NXSBInit(multiplier, image, 0));
        ASSERT_TRUE(crypto.APSBInit(image, 0, VolumeBlock(), Password()));
        for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
            const QJsonObject f = value.toObject();
            const QJsonArray extents = f.value(QStringLiteral("extents")).toArray();
            const int size = f.value(QStringLiteral("size")).toInt();
            if (size == 0 || extents.size() != 1)
                continue;
            const qint64 block = extents.at(0).toArray().at(2).toVariant().toLongLong();
            file.seek(block * 4096);
            QByteArray data = file.read((size + 4095) / 4096 * 4096);
            crypto.Decrypt(reinterpret_cast<unsigned char*>(data.data()), static_cast<unsigned long>(data.size()),
                           static_cast<unsigned long long>(block * 8 / multiplier));
            EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(data.left(size), QCryptographicHash::Md5).toHex()),
                      Text(f, "md5"))
                << Text(f, "path").toStdString() << " multiplier " << multiplier;
        }
    }
}

QByteArray ReadDecrypted(const QString& image, const _APFSExtentsOfFile* file, long long size)
{
    QByteArray data(static_cast<int>(size), '\0');
    for (const _APFSFileExtent* e = file->pExtents; e; e = e->pNext) {
        const long long length = static_cast<long long>(e->qwLengthAndFlags & 0x00FFFFFFFFFFFFFFull);
        const long long offset = static_cast<long long>(e->qwLogicalOffset);
        if (e->qwPhysicalBlock == 0 || offset >= size)
            continue;
        std::vector<unsigned char> buffer(static_cast<size_t>(length));
        if (_ReadDisk(1, true, image, static_cast<long long>(e->qwPhysicalBlock) * 8, buffer.data(),
                      static_cast<unsigned int>(length), 0)
            != length)
            return QByteArray();
        std::memcpy(data.data() + offset, buffer.data(), static_cast<size_t>(qMin(length, size - offset)));
    }
    return data;
}

// The quick scan of the encrypted volume lists what fls lists of its
// unencrypted twin, and the reads of the device layer give the files' bytes;
// the drive record never holds the key.
TEST(ApfsEncryption, TheQuickScanListsTheUnlockedVolume)
{
    const QJsonObject manifest = EncryptedManifest();
    const QString image = EncryptedImage(QStringLiteral("encrypted.img"));
    ApfsScanHarness harness;
    ASSERT_TRUE(harness.Open(image, 1));
    harness.drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::Apfs);
    ASSERT_EQ(harness.drive->APFSVolumeEntry.bEncrypted, 1);
    pApp.m_pAPFSEngine = &harness.engine;
    const QList<ApfsItem> items = harness.Scan(false, QString::fromUtf8(Password()));
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    EXPECT_EQ(CurrentApfsSectorDecryptor(), &harness.engine.m_crypto);
    EXPECT_TRUE(harness.engine.m_strPassword.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(harness.drive->APFSVolumeEntry.abyVolumeKey), 32),
              QByteArray(32, '\0'));

    QMap<QString, ApfsItem> found;
    for (const ApfsItem& item : items)
        found.insert(item.path, item);
    const QMap<QString, bool> listed =
        ListApfsWithFls(EncryptedImage(QStringLiteral("plain-twin.img")), static_cast<long long>(VolumeBlock()));
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(QStringList(found.keys()), QStringList(listed.keys()));

    for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = value.toObject();
        const long long size = f.value(QStringLiteral("size")).toInt();
        if (size == 0)
            continue;
        const QString path = Text(f, "path");
        ASSERT_TRUE(found.contains(path)) << path.toStdString();
        const _APFSExtentsOfFile* extents =
            pApp.m_hashExtentsById.value(static_cast<unsigned int>(found.value(path).record->qwEntryId), nullptr);
        ASSERT_NE(extents, nullptr);
        const QByteArray bytes = ReadDecrypted(image, extents, size);
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()),
                  Text(f, "md5"))
            << path.toStdString();
    }

    // Set up again within the scan (the switch to the deep scan), the same
    // volume keeps its key although the password is gone.
    harness.engine.CleanUp();
    harness.engine.OnInitialize();
    EXPECT_TRUE(harness.engine.SetParameters(1));
    EXPECT_TRUE(harness.engine.m_crypto.HasKey());
    // The carving detectors read the unlocked volume's sectors deciphered.
    ASSERT_NE(harness.engine.m_pRawFileSys, nullptr);
    EXPECT_TRUE(harness.engine.m_pRawFileSys->DecryptRead());
    SetApfsSectorDecryptor(nullptr);
    pApp.m_pAPFSEngine = nullptr;
}

// The deep scan reads every block: the enciphered nodes of the unlocked
// volume are found as the plain twin's are, and its files read back with the
// bytes that were put in.
TEST(ApfsEncryption, TheDeepScanFindsWhatItFindsOnThePlainTwin)
{
    const QJsonObject manifest = EncryptedManifest();
    QMap<QString, long long> sizes[2];
    for (int encrypted = 0; encrypted < 2; ++encrypted) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain twin");
        const QString image = EncryptedImage(encrypted ? QStringLiteral("encrypted.img") : QStringLiteral("plain-twin.img"));
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(image, 1));
        harness.drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::Apfs);
        pApp.m_pAPFSEngine = &harness.engine;
        const QList<ApfsItem> items = harness.Scan(true, encrypted ? QString::fromUtf8(Password()) : QString());
        EXPECT_EQ(pApp.m_bDeepScan, 1);
        QMap<QString, const ApfsItem*> found;
        for (const ApfsItem& item : items) {
            if (!item.folder) {
                sizes[encrypted].insert(item.path, item.size);
                found.insert(item.path, &item);
            }
        }
        if (encrypted) {
            for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
                const QJsonObject f = value.toObject();
                const long long size = f.value(QStringLiteral("size")).toInt();
                if (size == 0 || !found.contains(Text(f, "path")))
                    continue;
                const _APFSExtentsOfFile* extents = pApp.m_hashExtentsById.value(
                    static_cast<unsigned int>(found.value(Text(f, "path"))->record->qwEntryId), nullptr);
                ASSERT_NE(extents, nullptr);
                EXPECT_EQ(QString::fromLatin1(
                              QCryptographicHash::hash(ReadDecrypted(image, extents, size), QCryptographicHash::Md5).toHex()),
                          Text(f, "md5"))
                    << Text(f, "path").toStdString();
            }
        }
        SetApfsSectorDecryptor(nullptr);
        pApp.m_pAPFSEngine = nullptr;
    }
    EXPECT_GE(sizes[0].size(), 10);
    EXPECT_EQ(sizes[1], sizes[0]);
}

// A wrong password fails the set-up: nothing is listed, and neither the
// password nor the key shows on standard output, standard error or the log.
TEST(ApfsEncryption, AWrongPasswordFailsTheScanWithoutTellingSecrets)
{
    const QJsonObject manifest = EncryptedManifest();
    const QString image = EncryptedImage(QStringLiteral("encrypted.img"));
    static QString log;
    log.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { log += text; });
    QString out;
    for (const QString& password : {QStringLiteral("not it at all"), QString::fromUtf8(Password())}) {
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(image, 1));
        harness.drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::Apfs);
        pApp.m_pAPFSEngine = &harness.engine;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const QList<ApfsItem> items = harness.Scan(false, password);
        out += QString::fromStdString(::testing::internal::GetCapturedStdout());
        out += QString::fromStdString(::testing::internal::GetCapturedStderr());
        if (password == QLatin1String("not it at all")) {
            EXPECT_TRUE(items.isEmpty());
            EXPECT_FALSE(harness.engine.m_crypto.HasKey());
        } else {
            EXPECT_FALSE(items.isEmpty());
        }
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(harness.drive->APFSVolumeEntry.abyVolumeKey), 32),
                  QByteArray(32, '\0'));
        SetApfsSectorDecryptor(nullptr);
        pApp.m_pAPFSEngine = nullptr;
    }
    qInstallMessageHandler(previous);
    const QString vek = Text(manifest, "vek");
    for (const QString& secret : {QStringLiteral("not it at all"), Text(manifest, "password"), vek,
                                  vek.toUpper(), vek.left(32), vek.mid(32)}) {
        EXPECT_FALSE(out.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
        EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
    }
    EXPECT_FALSE(out.contains(QStringLiteral("Wrong password")));
}

// An empty password given after a volume's password clears it.
TEST(ApfsEncryption, AnEmptyPasswordClearsThePreviousOne)
{
    QAPFS engine;
    engine.SetPassword(QStringLiteral("first volume"));
    EXPECT_EQ(engine.m_strPassword, QByteArray("first volume"));
    engine.SetPassword(QString());
    EXPECT_TRUE(engine.m_strPassword.isEmpty());
    engine.SetPassword(QStringLiteral("again"));
    engine.CleanUp();
    EXPECT_TRUE(engine.m_strPassword.isEmpty());
}

} // namespace

namespace {

// The hint is read from the volume's keybag before any password is given:
// the volume's own hint, none for a volume whose keybag keeps none, and none
// for a volume that needs no password from here.
TEST(ApfsEncryption, ThePasswordHintIsReadBeforeThePasswordIsAsked)
{
    const QString hint = Text(EncryptedManifest(), "hint");
    ASSERT_FALSE(hint.isEmpty());
    QTemporaryDir links;   // a drive record holds 64 units of device path
    const struct
    {
        const char* image;
        unsigned char hardware;
        QString expected;
    } cases[] = {
        {"encrypted.img", 0, hint},
        {"no-hint.img", 0, QString()},
        {"plain-twin.img", 0, QString()},
        {"encrypted.img", 32, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " kind " + std::to_string(c.hardware));
        ApfsScanHarness harness;
        ASSERT_TRUE(harness.Open(EncryptedImage(QLatin1String(c.image)), 1));
        const QString link = links.path() + QStringLiteral("/") + QLatin1String(c.image);
        QFile::link(EncryptedImage(QLatin1String(c.image)), link);
        ASSERT_LT(link.size(), 64);
        harness.drive->dwDevicePathLength = PutUtf16(harness.drive->wszDevicePath, 64, link);
        harness.drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::Apfs);
        harness.drive->bFileVault = harness.drive->APFSVolumeEntry.bEncrypted;
        harness.drive->bHardwareEncryption = c.hardware;
        EXPECT_EQ(ApfsPasswordHint(*harness.drive), c.expected);
    }
}

} // namespace
