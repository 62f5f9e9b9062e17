#include "recovery/saving/DiscExtentCache.h"

#include "recovery/saving/OpticalFileReader.h"

#include <functional>
#include <utility>

namespace {

// Files of the many-small-files discs where reading again costs most; a
// larger file's reads are few beside its writing.
constexpr int64_t kKeptFileBytes = 64 << 10;
// What the bytes kept may take, each file's bookkeeping counted.
constexpr size_t kKeptBytes = 32u << 20;
constexpr size_t kPerFile = 96;

}

bool DiscExtentCache::Keepable(const OpticalFileFacts& facts)
{
    // Audio, whole mode 2 form 2 tracks, data inside a UDF file entry and
    // files in pieces are read otherwise than one run of 2048-byte sectors.
    return facts.size > 0 && facts.size <= kKeptFileBytes
           && !(facts.attributes & (OpticalFileFacts::kAudioTrack | OpticalFileFacts::kWholeTrack))
           && !(facts.typeFlags & (OpticalFileFacts::kEmbedded | OpticalFileFacts::kFragmented));
}

size_t DiscExtentCache::ExtentHash::operator()(const Extent& e) const
{
    return std::hash<uint64_t>()(e.start * 0x9E3779B97F4A7C15ull ^ uint64_t(e.size) ^ (uint64_t(e.dataOffset) << 40)
                                 ^ (uint64_t(e.sectorMode) << 56));
}

DiscExtentCache::Extent DiscExtentCache::ExtentOf(const OpticalFileFacts& facts)
{
    return Extent{facts.start, facts.size, facts.dataOffset, facts.sectorMode};
}

const std::vector<unsigned char>* DiscExtentCache::Find(const OpticalFileFacts& facts) const
{
    if (m_kept.empty() || !Keepable(facts))
        return nullptr;
    const auto kept = m_kept.find(ExtentOf(facts));
    return kept == m_kept.end() ? nullptr : &kept->second;
}

void DiscExtentCache::Keep(const OpticalFileFacts& facts, std::vector<unsigned char> bytes)
{
    if (!Keepable(facts) || bytes.size() != static_cast<size_t>(facts.size)
        || m_bytes + bytes.size() + kPerFile > kKeptBytes)
        return;
    const size_t cost = bytes.size() + kPerFile;
    if (m_kept.emplace(ExtentOf(facts), std::move(bytes)).second)
        m_bytes += cost;
}

void DiscExtentCache::Clear()
{
    m_kept = {};
    m_bytes = 0;
}
