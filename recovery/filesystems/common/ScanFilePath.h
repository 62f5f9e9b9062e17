#pragma once

#include <QString>

// The source path stored in a scan-information header: `bytes` of UTF-16 at
// `at`, at most `limit` bytes, up to the first zero unit.
QString ScanFilePath(const unsigned char* header, unsigned int at, unsigned int bytes, unsigned int limit);
