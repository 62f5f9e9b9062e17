#pragma once

#include <QVector>

#include "recovery/filetypes/SignatureFile.h"

class QWidget;

// What the preferences pages do to the signature lists besides their forms.

// Turns the selected flags of the record list into the working header list
// and its indexes: a further signature of a type follows the nearest primary
// record before it, and only selected records of the edition are copied.
void ApplySelection();

// The selected flags of the record list, in list order.
QVector<quint8> SelectedFlags();

// Reads HeaderFile.cfg again and gives its records the flags the user had
// chosen (`removedAt` is the place of a record just removed, -1 for none);
// records beyond the flags, such as one just added, keep the file's flag.
void ReloadKeepingSelection(const QVector<quint8>& flags, int removedAt = -1);

// The duplicate question: true when no record has the extension (ignoring
// case) or the user still wants the type added; false sets the add status 2.
bool HeaderAlreadyAddedConfirmed(const QString& extension, QWidget* page);

// Appends a type the user defined to HeaderFile.cfg and reloads the lists,
// keeping the current selection. Refused with a message while a scan or a
// save reads the lists, when no type id is left, or when the file cannot be
// written (the stored records stay as they were).
bool AppendUserSignature(const SignatureFile::UserSignature& entry);
