/*
 * Verifies a downloaded archive, unpacks it and exchanges the installed bundle for the new one.
 * The three public functions share no state and are meant to be called in that order, each only
 * after the one before returned true, because none of them repeats an earlier check. Each reports
 * failure by returning false with a translated message in error, which must not be null. Unpacking
 * relies on the unzip program, and the work is done on the calling thread.
 */
#include "recovery/update/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

#include <unistd.h>

namespace UpdateInstaller {

namespace {

// These are free functions without a QObject's tr(), so the messages are looked up in the
// QDownloadApp context, whose dialog shows them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("QDownloadApp", text);
}

// Waits up to 600000 ms, ten minutes, for unzip to end. A program that can't start, runs too long,
// crashes or returns a nonzero code counts as failure, and output is then left untouched.
bool RunUnzip(const QStringList& args, QByteArray* output)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), args);
    if (!unzip.waitForFinished(600000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return false;
    *output = unzip.readAllStandardOutput();
    return true;
}

// The slash keeps neighbours with a common beginning apart: /s/unpacked2/a is not inside
// /s/unpacked. Both paths must already be canonical, as only their text is compared.
bool InsideFolder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Copies a file, link or folder with all it holds. The destination should not exist yet, since
// neither symlink nor QFile::copy replaces an existing file. The first failure stops the copy and
// leaves the part made so far, which SwapInBundle removes.
bool CopyTree(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    // Tested before isDir, which follows links: a link to a folder would otherwise be copied as a
    // full folder, and the bundle would lose its link.
    if (source.isSymLink()) {
        // The link's own text, so a relative link stays relative.
        char target[4096];
        const ssize_t length = readlink(QFile::encodeName(from).constData(), target, sizeof target - 1);
        // readlink adds no terminating zero, so the text is cut at the returned length. A length
        // of 0 or -1 counts as failure.
        return length > 0 && symlink(std::string(target, size_t(length)).c_str(), QFile::encodeName(to).constData()) == 0;
    }
    if (source.isDir()) {
        if (!QDir().mkpath(to))
            return false;
        QFile::setPermissions(to, source.permissions());
        const QDir dir(from);
        // Hidden and System bring in dot files and broken links, which the plain listing would
        // leave out of the copy without a word.
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!CopyTree(dir.filePath(name), to + QLatin1Char('/') + name))
                return false;
        return true;
    }
    return QFile::copy(from, to);
}

}  // namespace

bool VerifyArchiveSignature(const QString& archivePath, const QString& signaturePath, const QString& publicKeyPem,
                            QString* error)
{
    if (publicKeyPem.trimmed().isEmpty()) {
        *error = Tr("The update cannot be verified: no update key is configured.");
        return false;
    }
    QFile archive(archivePath);
    QFile signature(signaturePath);
    if (!archive.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly)) {
        *error = Tr("The update or its signature could not be read.");
        return false;
    }
    const QByteArray sig = signature.readAll();
    const QByteArray pem = publicKeyPem.toLatin1();
    // The BIO reads straight from pem's memory without copying it, so pem has to outlive it; being
    // declared earlier, it does.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // Insists on the key type, so that a valid PEM key of another algorithm is refused here with
    // its own message.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        *error = Tr("The configured update key is not an Ed25519 public key.");
        return false;
    }
    const qint64 size = archive.size();
    // Ed25519 verification takes the whole message in one call, so the archive is mapped instead
    // of being read into a buffer. An empty archive leaves data null and fails below.
    const uchar* data = size > 0 ? archive.map(0, size) : nullptr;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The signature has to be the raw 64 bytes; the same signature as text would be longer and is
    // refused. No digest is named because Ed25519 does its own hashing. EVP_DigestVerify can also
    // return negative values on errors, so only exactly 1 passes.
    const bool valid = data && context && sig.size() == 64
                       && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
                       && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(sig.constData()),
                                           size_t(sig.size()), data, size_t(size))
                              == 1;
    if (!valid)
        *error = Tr("The downloaded update is not signed by the maker. It was not installed.");
    return valid;
}

// Works in three stages: the plain name list is checked, then the detailed list for links, and
// only then is anything written; afterwards the links on disk are followed. A refusal in the last
// stage leaves the unpacked files in folder, and the caller has to clear them.
bool UnpackArchive(const QString& archivePath, const QString& folder, QString* error)
{
    QByteArray listing;
    if (!RunUnzip({QStringLiteral("-Z1"), archivePath}, &listing)) {
        *error = Tr("The downloaded update is not a readable archive.");
        return false;
    }
    for (const QByteArray& line : listing.split('\n')) {
        const QString name = QString::fromUtf8(line);
        if (name.isEmpty())
            continue;
        // Compares whole path parts, so "a/../b" is refused while "a..b/c" passes.
        const QStringList parts = name.split(QLatin1Char('/'));
        if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || parts.contains(QStringLiteral(".."))) {
            *error = Tr("The downloaded update holds a file outside its own folder. It was not installed.");
            return false;
        }
    }
    // A file written below a link would land wherever the link points: an
    // archive whose entries lie below one of its links is refused unopened.
    QByteArray details;
    if (!RunUnzip({QStringLiteral("-Z"), archivePath}, &details)) {
        *error = Tr("The downloaded update is not a readable archive.");
        return false;
    }
    // Eight columns come before the name: "lrwxr-xr-x 2.1 unx 10 bx stor", date and time. Group 1
    // is the mode, whose first letter l marks a link; group 2 is the rest of the line, so names
    // with blanks stay whole. Lines of another shape are skipped.
    static const QRegularExpression kEntry(QStringLiteral("^(\\S+)\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s(.*)$"));
    QStringList links;
    QStringList names;
    for (const QByteArray& line : details.split('\n')) {
        const QRegularExpressionMatch match = kEntry.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        names << match.captured(2);
        if (match.captured(1).startsWith(QLatin1Char('l')))
            links << match.captured(2);
    }
    for (const QString& link : links) {
        for (const QString& name : names) {
            // With a link A.app/lib, an entry A.app/lib/x is refused. The link alone passes, and
            // its target is judged after unpacking.
            if (name.startsWith(link + QLatin1Char('/'))) {
                *error = Tr("The downloaded update holds a link outside its own folder. It was not installed.");
                return false;
            }
        }
    }
    QByteArray ignored;
    // -o overwrites without asking; a question from unzip would go unanswered and hold the call
    // until its time limit.
    if (!QDir().mkpath(folder)
        || !RunUnzip({QStringLiteral("-q"), QStringLiteral("-o"), archivePath, QStringLiteral("-d"), folder}, &ignored)) {
        *error = Tr("The downloaded update could not be unpacked.");
        return false;
    }
    // The link targets below are canonical, so the root must be too: under a path such as macOS's
    // /var, itself a link, the texts would otherwise never match.
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.isSymLink())
            continue;
        const QString target = entry.canonicalFilePath();
        // canonicalFilePath is empty when the target doesn't exist, so a dangling link is refused
        // as well.
        if (target.isEmpty() || !InsideFolder(target, root)) {
            *error = Tr("The downloaded update holds a link outside its own folder. It was not installed.");
            return false;
        }
    }
    return true;
}

// For /Applications/P.app the new bundle is first completed as P.app.new; then P.app becomes
// P.app.old and P.app.new becomes P.app. Staying in one folder keeps both renames on one volume,
// so the slow copying is over before the installed bundle is touched.
bool SwapInBundle(const QString& stagedBundle, const QString& installedBundle, QString* error)
{
    const QString fresh = installedBundle + QStringLiteral(".new");
    const QString old = installedBundle + QStringLiteral(".old");
    // Leftovers of an earlier run would get in the way: the copy doesn't replace existing files,
    // and a rename onto a filled folder fails.
    QDir(fresh).removeRecursively();
    QDir(old).removeRecursively();
    if (!QFileInfo(stagedBundle).isDir() || !CopyTree(stagedBundle, fresh)) {
        QDir(fresh).removeRecursively();
        *error = Tr("The update could not be copied beside the installed program. Nothing was changed.");
        return false;
    }
    // With no bundle installed there is nothing to move aside or put back, and the new one is
    // simply renamed into place.
    const bool hadOld = QFileInfo::exists(installedBundle);
    if (hadOld && !QDir().rename(installedBundle, old)) {
        QDir(fresh).removeRecursively();
        *error = Tr("The installed program could not be moved aside. Nothing was changed.");
        return false;
    }
    if (!QDir().rename(fresh, installedBundle)) {
        if (hadOld)
            QDir().rename(old, installedBundle);
        QDir(fresh).removeRecursively();
        *error = Tr("The update could not be put in place. The installed program was kept.");
        return false;
    }
    QDir(old).removeRecursively();
    return true;
}

}  // namespace UpdateInstaller
