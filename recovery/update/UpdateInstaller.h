#pragma once

#include <QString>

// The steps that turn a downloaded release archive into the installed bundle.
// Nothing from the archive is unpacked before its detached signature checks
// out, nothing is unpacked outside the staging folder, and the installed
// bundle is replaced only by a rename once the new one is complete.
namespace UpdateInstaller {

// Checks the Ed25519 signature `signaturePath` of the whole archive with the
// public key (PEM text).
bool VerifyArchiveSignature(const QString& archivePath, const QString& signaturePath, const QString& publicKeyPem,
                            QString* error);

// Unpacks the archive into `folder` with unzip (an argument list, no shell)
// after refusing entries with absolute paths or "..", and refuses the result
// when a link leads out of the folder.
bool UnpackArchive(const QString& archivePath, const QString& folder, QString* error);

// Copies `stagedBundle` beside `installedBundle`, then swaps the two by
// renames; the old bundle is removed only after the swap, and put back when
// the swap fails.
bool SwapInBundle(const QString& stagedBundle, const QString& installedBundle, QString* error);

}  // namespace UpdateInstaller
