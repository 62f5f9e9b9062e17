#pragma once

#include <QIcon>
#include <QString>

// The picture of a signature record's type id in the preferences tables: one
// fixed table for the ids 0 to 235, a plain file picture for every other id.
QString FileTypeIconPath(int typeId);
QIcon SetIconForItem(int typeId);
