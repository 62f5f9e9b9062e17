#pragma once

#include <QString>

// Opens a file read-only under a shared lock, so that writers holding an
// exclusive lock keep it from changing while it is read. Returns the
// descriptor, negative on failure; the caller closes it.
int OpenFileDesc(QString path);
