#include "photorepair/engine/OwnTables.h"

#include "photorepair/engine/QuantTables.h"

#include <cstring>
#include <utility>

namespace {

int Agreement(const int* values, const std::vector<int>& table)
{
    int n = 0;
    for (int i = 0; i < 64; ++i)
        n += values[i] == table[std::size_t(i)] ? 1 : 0;
    return n;
}

int LeadingAgreement(const int* values, const std::vector<int>& table)
{
    int n = 0;
    while (n < 64 && values[n] == table[std::size_t(n)])
        ++n;
    return n;
}

// The tables of every known source, worked out once: by kind (chrominance)
// and width (16 bits).
struct KnownSource
{
    QuantSource source;
    std::vector<int> values[2][2];
};

const std::vector<KnownSource>& AllKnown()
{
    static const std::vector<KnownSource> all = [] {
        std::vector<KnownSource> list;
        for (const QuantSource& source : QuantTables::Known()) {
            KnownSource k{source, {}};
            for (int chroma = 0; chroma < 2; ++chroma) {
                for (int wide = 0; wide < 2; ++wide)
                    k.values[chroma][wide] = QuantTables::Values(source, chroma != 0, wide != 0);
            }
            list.push_back(std::move(k));
        }
        return list;
    }();
    return all;
}

// The first values a damaged table keeps of the table it was: fewer may be
// a coincidence of neighbouring qualities.
constexpr int kLeadingAgreement = 8;

// Whether a photo's own table (64 values, in zig-zag order) looks like a
// damaged copy of the stored table it was matched with: a value of 0
// quantises nothing and no sound table holds one; a table that runs with the
// stored one over its first values and then leaves it, or agrees with it in
// most places, may be that table with damage in it. A table that agrees
// with it in a few places only is the photo's own choice of values.
bool LooksDamagedCopyOf(const unsigned char* own, const unsigned char* stored)
{
    constexpr int kMostlyAgreeing = 48;
    int leading = 0;
    while (leading < 64 && own[leading] == stored[leading])
        ++leading;
    int agreeing = 0;
    for (int i = 0; i < 64; ++i) {
        if (own[i] == 0)
            return true;
        agreeing += own[i] == stored[i] ? 1 : 0;
    }
    return leading >= kLeadingAgreement || agreeing >= kMostlyAgreeing;
}

bool IsKnownBytes(const unsigned char* values)
{
    int own[64];
    for (int i = 0; i < 64; ++i)
        own[i] = values[i];
    return OwnTables::IsKnownTable(own, false);
}

} // namespace

namespace OwnTables {

std::vector<uint8_t> EncoderTable(const std::vector<OwnTable>& tables, std::size_t index)
{
    if (index >= tables.size())
        return {};
    std::pair<int, int> best{-1, -1};
    std::vector<const KnownSource*> bestSources;
    for (const KnownSource& known : AllKnown()) {
        std::pair<int, int> score{0, 0};
        for (const OwnTable& t : tables) {
            const std::vector<int>& table = known.values[t.identifier != 0][t.wide];
            score.first += LeadingAgreement(t.values, table);
            score.second += Agreement(t.values, table);
        }
        if (score > best) {
            best = score;
            bestSources.clear();
        }
        if (score == best)
            bestSources.push_back(&known);
    }
    const bool chroma = tables[index].identifier != 0;
    const std::vector<int>* table = nullptr;
    for (const KnownSource* known : bestSources) {
        const std::vector<int>& theirs = known->values[chroma][0];
        if (table && theirs != *table)
            return {};
        table = &theirs;
    }
    return table ? std::vector<uint8_t>(table->begin(), table->end()) : std::vector<uint8_t>();
}

bool TakesStoredTable(const std::vector<OwnTable>& tables, std::size_t index, const unsigned char* own,
                      const unsigned char* stored)
{
    if (std::memcmp(own, stored, 64) == 0)
        return false;
    const bool zero = std::memchr(own, 0, 64) != nullptr;
    if (!zero && (IsKnownBytes(own) || !LooksDamagedCopyOf(own, stored)))
        return false;
    const std::vector<uint8_t> encoders = EncoderTable(tables, index);
    return !encoders.empty() && std::memcmp(encoders.data(), stored, 64) == 0;
}

bool IsKnownTable(const int* values, bool wide)
{
    for (const KnownSource& known : AllKnown()) {
        for (int chroma = 0; chroma < 2; ++chroma) {
            if (Agreement(values, known.values[chroma][wide]) == 64)
                return true;
        }
    }
    return false;
}

bool IsDamagedKnownTable(const int* values, bool wide)
{
    // A run of 1s is shared by every fine table: it tells none of them.
    constexpr int kTellingRun = 16;
    if (IsKnownTable(values, wide))
        return false;
    for (const KnownSource& known : AllKnown()) {
        for (int chroma = 0; chroma < 2; ++chroma) {
            const std::vector<int>& table = known.values[chroma][wide];
            const int run = LeadingAgreement(values, table);
            bool telling = false;
            for (int i = 0; i < run && !telling; ++i)
                telling = values[i] != 1;
            if (!telling || run < kLeadingAgreement)
                continue;
            if (run >= kTellingRun)
                return true;
            for (int i = run; i < 64; ++i) {
                const int v = values[i];
                const int t = table[std::size_t(i)];
                if (v > 2 * t + 8 || 2 * v + 8 < t)
                    return true;
            }
        }
    }
    return false;
}

} // namespace OwnTables
