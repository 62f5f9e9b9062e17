/*
 * Builds signature records from user entries and writes them to the signature file. MakeUserRecord
 * checks an entry and fills a host-order record; Append and Rewrite convert records with
 * HeaderFileFormat::ToFileBytes and pass the complete file content to WriteWhole, the single place
 * that touches the disk. Failures come back as false with a translated text in *error, which must
 * not be null.
 */
#include "recovery/filetypes/SignatureFile.h"

#include "recovery/filetypes/HeaderFileFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace SignatureFile {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("SignatureFile", text);
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    // The owner's write bit counts even for a user the system lets write anyway.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFile::WriteOwner))) {
        *error = Tr("The signature file %1 cannot be written.").arg(path);
        return false;
    }
    QSaveFile file(path);
    // The order matters: commit is reached only after a complete write. Otherwise QSaveFile drops
    // its temporary file when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = Tr("The signature file %1 could not be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

bool MakeUserRecord(const UserSignature& entry, quint8 typeId, tagAppendHdrFile* record, QString* error)
{
    // The limits count UTF-8 bytes, not characters: "é" takes two. All checks come before the
    // first write to *record, so a refused entry leaves it unchanged.
    const QByteArray name = entry.name.toUtf8();
    const QByteArray extension = entry.extension.toUtf8();
    if (name.isEmpty() || name.size() > kMaxNameBytes) {
        *error = Tr("A file-type name holds 1 to %1 bytes.").arg(kMaxNameBytes);
        return false;
    }
    if (extension.isEmpty() || extension.size() > kMaxExtensionBytes) {
        *error = Tr("An extension holds 1 to %1 bytes.").arg(kMaxExtensionBytes);
        return false;
    }
    if (entry.signature.isEmpty() || entry.signature.size() > kMaxSignatureBytes) {
        *error = Tr("A signature holds 1 to %1 bytes.").arg(kMaxSignatureBytes);
        return false;
    }
    // Clears the list pointers, the padding and the unused tail of each text. A name of 259 bytes
    // still keeps a closing zero, while an extension of 16 fills its field, so readers need
    // dwExtensionLen or a bounded read.
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->szFileType, name.constData(), static_cast<size_t>(name.size()));
    record->dwFileTypeLen = static_cast<quint32>(name.size());
    std::memcpy(record->szExtension, extension.constData(), static_cast<size_t>(extension.size()));
    record->dwExtensionLen = static_cast<quint32>(extension.size());
    record->dwSignatureOffset = entry.offset;
    record->bySignatureLen = static_cast<quint8>(entry.signature.size());
    std::memcpy(record->bySignature, entry.signature.constData(), static_cast<size_t>(entry.signature.size()));
    record->bSelected = 1;
    record->byReserved = 1;
    record->byTypeId = typeId;
    record->dwMaxSizeKB = entry.maxSizeKB;
    record->bBuiltIn = 0;
    record->byGroup = entry.category;
    record->dwListed = 1;
    return true;
}

bool Append(const QString& path, const tagAppendHdrFile& record, QString* error)
{
    QByteArray bytes;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            *error = Tr("The signature file %1 could not be read: %2").arg(path, old.errorString());
            return false;
        }
        bytes = old.readAll();
        // Keeps later records aligned: with 336-byte records, 700 bytes are cut to 672 before the
        // new one is added.
        bytes.truncate(bytes.size() - bytes.size() % HeaderFileFormat::kRecordSize);
    }
    bytes += HeaderFileFormat::ToFileBytes(record);
    return WriteWhole(path, bytes, error);
}

bool Rewrite(const QString& path, const tagAppendHdrFile* head, QString* error)
{
    QByteArray bytes;
    // A null head gives an empty file, which CreateList reads as no records.
    for (const tagAppendHdrFile* r = head; r; r = r->pNext)
        bytes += HeaderFileFormat::ToFileBytes(*r);
    return WriteWhole(path, bytes, error);
}

}  // namespace SignatureFile
