#pragma once

// The extended attributes of an APFS file that saving keeps beside its
// bytes: the resource fork and the Finder information go into the AppleDouble
// file beside the saved file, the others become attributes of the saved file.
// The file system's own attributes (compression, link target) are not among
// them: the savers read those through the file's extents record.
#include <QByteArray>

#include <cstdint>
#include <vector>

struct _APFSFileExtent;

struct ApfsAttribute
{
    QByteArray name;                      // without its NUL
    QByteArray value;                     // an attribute kept in its record
    bool inStream = false;                // kept in a data stream of its own
    long long stream = 0;                 // that stream's id
    uint64_t streamSize = 0;              // and its size in bytes
    _APFSFileExtent* extents = nullptr;   // that stream's extents in logical order (owned)
};

struct ApfsAttributeSet
{
    ApfsAttributeSet() = default;
    ~ApfsAttributeSet();
    ApfsAttributeSet(const ApfsAttributeSet&) = delete;
    ApfsAttributeSet& operator=(const ApfsAttributeSet&) = delete;

    const ApfsAttribute* Find(const char* name) const;
    std::vector<ApfsAttribute> items;
};

namespace ApfsAttributeNames {
constexpr const char* kResourceFork = "com.apple.ResourceFork";
constexpr const char* kFinderInfo = "com.apple.FinderInfo";
} // namespace ApfsAttributeNames
