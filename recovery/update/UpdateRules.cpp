/*
 * Supplies the rules that an update check, its offer and the installation share: reading and
 * ranking versions, naming the edition's files, and choosing the folder to fetch from.
 * ParseVersion turns texts into the numbers CompareVersions ranks, and FillSoftwareUpdate keeps a
 * found offer in a global record. UpdateFolderUrl hands out the configured link only when
 * IsAllowedUpdateUrl accepts it.
 */
#include "recovery/update/UpdateRules.h"

#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

SoftwareUpdateRecord softwareUpdate{};
bool UpdateVersionAvailable = false;

bool ParseVersion(const QString& text, VersionNumber* version)
{
    // Five digits at most keep each number within 99999, so toUInt cannot overflow; *version is
    // written only after the whole text has matched.
    static const QRegularExpression kPattern(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})$"));
    const QRegularExpressionMatch match = kPattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 4; ++i)
        version->parts[i] = match.captured(i + 1).toUInt();
    return true;
}

UpdateKind CompareVersions(const VersionNumber& current, const VersionNumber& offered)
{
    for (int i = 0; i < 4; ++i) {
        if (offered.parts[i] != current.parts[i]) {
            if (offered.parts[i] < current.parts[i])
                return UpdateKind::None;
            return i == 0 ? UpdateKind::Major : UpdateKind::Minor;
        }
    }
    return UpdateKind::None;
}

bool FillSoftwareUpdate(const QString& kind, const QString& version, const QString& title)
{
    std::memset(&softwareUpdate, 0, sizeof softwareUpdate);
    const QByteArray texts[3] = {kind.toLatin1(), version.toLatin1(), title.toLatin1()};
    char* fields[3] = {softwareUpdate.kind, softwareUpdate.version, softwareUpdate.title};
    // All lengths are checked before any copy, so a failure leaves the record zeroed; the 32nd
    // byte stays zero as terminator.
    for (const QByteArray& text : texts)
        if (text.size() > 31)
            return false;
    for (int i = 0; i < 3; ++i)
        std::memcpy(fields[i], texts[i].constData(), size_t(texts[i].size()));
    return true;
}

QString VersionFileName()
{
    return EditionProductName(pApp.m_nEdition) + QStringLiteral(".txt");
}

QString ArchiveName()
{
    return EditionProductName(pApp.m_nEdition) + QStringLiteral(".zip");
}

QString BundleName()
{
    return EditionProductName(pApp.m_nEdition) + QStringLiteral(".app");
}

bool IsAllowedUpdateUrl(const QUrl& url)
{
    if (!url.isValid() || !url.userInfo().isEmpty() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // QHostAddress parses literal addresses and resolves no names, so plain http to the name
    // localhost is refused.
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QUrl UpdateFolderUrl(QString* error)
{
    const QString link = AppPlistText(QStringLiteral("UpdateLink_") + LanguageCode(InterfaceLanguage()));
    if (link.isEmpty()) {
        *error = QCoreApplication::translate("QCheckUpdate", "No update address is configured.");
        return QUrl();
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!IsAllowedUpdateUrl(url)) {
        // The address itself is not repeated: it may hold what it should not.
        *error = QCoreApplication::translate("QCheckUpdate", "The configured update address is not a secure address.");
        return QUrl();
    }
    return url;
}

QString UpdateStagingPath()
{
    static std::unique_ptr<QTemporaryDir> staging;
    // A folder that could not be made is tried again on the next call; until then the path is
    // empty.
    if (!staging || !staging->isValid())
        staging = std::make_unique<QTemporaryDir>();
    return staging->isValid() ? staging->path() : QString();
}

QString UpdatePublicKey()
{
    return AppPlistText(QStringLiteral("UpdatePublicKey"));
}
