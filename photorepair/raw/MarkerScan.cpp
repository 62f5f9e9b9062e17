/*
 * Finds JPEG images by their start and end markers alone. SingleScan settles on the first start
 * that fits the rule, while MultiScan collects up to three start and end pairs and hands back two
 * of them. Both rely on FindEnd, where 0 stands for no end found or a stop request.
 */
#include "photorepair/raw/RawLocate.h"

#include <algorithm>

namespace RawPreview {

namespace {

bool IsStart(RawSource& s, uint64_t p, const ScanRule& rule)
{
    if (s.Word(p) != 0xFFD8)
        return false;
    const unsigned next = s.Word(p + 2);
    return std::find(rule.seconds.begin(), rule.seconds.end(), next) != rule.seconds.end();
}

bool EndFits(const RawSource& s, uint64_t end, unsigned margin)
{
    return end + margin <= s.Size();
}

} // namespace

uint64_t FindEnd(RawSource& s, Stop stop, uint64_t from, bool poll)
{
    for (uint64_t q = from; q < s.Size(); ++q) {
        if (poll && stop)
            return 0;
        if (s.Byte(q) == 0xFF && s.Word(q) == 0xFFD9)
            return q + 2;
    }
    return 0;
}

Located SingleScan(RawSource& s, Stop stop, const ScanRule& rule)
{
    Located image;
    if (s.Size() == 0 || stop)
        return image;
    for (uint64_t p = 0; p < s.Size(); ++p) {
        if (stop)
            return image;
        if (s.Byte(p) != 0xFF || !IsStart(s, p, rule))
            continue;
        const uint64_t end = FindEnd(s, stop, p + 4, rule.pollInEnd);
        if (end != 0 && EndFits(s, end, rule.endMargin)) {
            image.offset = p;
            image.length = static_cast<uint32_t>(end - p);
        }
        // The first start decides: if its end is missing or lacks the margin, the image stays
        // empty and no later start is tried.
        return image;
    }
    return image;
}

void MultiScan(RawSource& s, Stop stop, const ScanRule& rule, Located* first, Located* second)
{
    if (s.Size() == 0 || stop)
        return;
    uint64_t starts[3] = {0, 0, 0};
    uint64_t ends[3] = {0, 0, 0};
    unsigned nStarts = 0;
    unsigned nEnds = 0;
    for (uint64_t p = 0; p < s.Size();) {
        if (stop)
            break;
        if (s.Byte(p) != 0xFF || !IsStart(s, p, rule)) {
            ++p;
            continue;
        }
        if (nStarts < 3)
            starts[nStarts] = (rule.startRoom == 0 || s.Size() - p >= rule.startRoom) ? p : 0;
        // Counted even when stored as 0, which keeps the start and end of one image at the same
        // index.
        ++nStarts;
        const uint64_t end = FindEnd(s, stop, p + 4, rule.pollInEnd);
        if (end == 0)
            break;
        if (nEnds < 3)
            ends[nEnds] = EndFits(s, end, rule.endMargin) ? end : 0;
        ++nEnds;
        // The walk resumes on the last byte of the end marker: an end of 500 continues at 499.
        p = end - 1;
    }
    // Without a complete pair the caller's *first and *second keep their values.
    if (nStarts == 0 || nEnds == 0)
        return;
    // An end of 0, left by a missing or rejected end marker, gives an empty image.
    auto image = [](uint64_t start, uint64_t end) {
        Located l;
        if (end > start) {
            l.offset = start;
            l.length = static_cast<uint32_t>(end - start);
        }
        return l;
    };
    *first = image(starts[0], ends[0]);
    *second = starts[2] != 0 ? image(starts[2], ends[2]) : image(starts[1], ends[1]);
}

} // namespace RawPreview
