/*
 * Splits the records of an id between a first one, which carries the handed-over flag, and later
 * ones; `Meet` compares a new record with both, once the flag is set or for id 0, before storing
 * it.
 */
#include "recovery/filesystems/hfs/HfsSeenFiles.h"

void HfsSeenFiles::Clear()
{
    m_first.clear();
    m_later.clear();
}

HfsSeenFiles::Verdict HfsSeenFiles::Meet(uint32_t id, uint64_t size, uint32_t date)
{
    const auto first = m_first.find(id);
    if (first == m_first.end()) {
        m_first.insert(id, {size, date, false});
        return id == 0 ? Verdict::OtherFile : Verdict::NotChecked;
    }
    Verdict verdict = Verdict::NotChecked;
    if (id == 0 || first->handedOver) {
        bool sizeMet = first->size == size;
        bool dateMet = first->date == date;
        // Size and date may match different records: after (10, 1) and (20, 2), a record (10, 2)
        // is the same file.
        for (auto later = m_later.constFind(id); later != m_later.cend() && later.key() == id; ++later) {
            sizeMet = sizeMet || later->size == size;
            dateMet = dateMet || later->date == date;
        }
        verdict = sizeMet && dateMet ? Verdict::SameFile : Verdict::OtherFile;
    }
    m_later.insert(id, {size, date});
    return verdict;
}

void HfsSeenFiles::MarkHandedOver(uint32_t id)
{
    const auto first = m_first.find(id);
    if (first != m_first.end())
        first->handedOver = true;
}
