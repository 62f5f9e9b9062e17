#pragma once

struct _CD_DRIVE_RECORD;
struct _CD_SESSION_INFO;

// The disc's file system: the first session a file system was found in, or
// null when none was. Its name ("CDDA", "UDF", ...) and its label ("Audio
// CD", or the volume's own) describe the disc to a person.
const _CD_SESSION_INFO* DiscFileSystemOf(const _CD_DRIVE_RECORD* drive);
