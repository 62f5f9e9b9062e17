#pragma once

#include <QByteArray>
#include <QString>

#include "recovery/filetypes/tagAppendHdrFile.h"

// Writing HeaderFile.cfg. Every write builds the whole new file beside the old
// one, flushes it and renames it over the old one, so a failed or interrupted
// write leaves the stored records as they were. A file the user cannot write
// is refused, although its folder would allow the rename.
namespace SignatureFile {

constexpr int kMaxNameBytes = 259;
constexpr int kMaxExtensionBytes = 16;
constexpr int kMaxSignatureBytes = 15;

// What a record the user adds holds besides its type id.
struct UserSignature
{
    QString name;
    QString extension;
    quint32 offset = 0;
    QByteArray signature;
    quint32 maxSizeKB = 0;
    quint8 category = 0;
};

// The host-order record of a type the user adds; false with a message when a
// text does not fit its field or the signature is empty or too long.
bool MakeUserRecord(const UserSignature& entry, quint8 typeId, tagAppendHdrFile* record, QString* error);

// Adds one record after the whole records of the file (a trailing piece
// shorter than a record is dropped); a missing file is created.
bool Append(const QString& path, const tagAppendHdrFile& record, QString* error);

// Replaces the file by the host-order records of a list, in list order.
bool Rewrite(const QString& path, const tagAppendHdrFile* head, QString* error);

}  // namespace SignatureFile
