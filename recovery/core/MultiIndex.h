#pragma once

#include "recovery/core/ZeroedPages.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

// An index of the found entries that keeps every pair it is given: a key may
// hold many values, the newest first, and a walk meets the values of one key
// together, as a multi-valued QHash does. A scan files each of its hundreds
// of thousands of entries in several such indexes: here a pair costs no heap
// block of its own and growing moves only the keys, and giving the results
// up frees a few large blocks instead of a node per pair. Slots and values lie
// in zero-filled pages: an unused slot is all zero, and growing lays out no
// empty slots one by one. A slot is its key and the link to its newest value,
// twelve bytes with no padding. Integer keys only.
template <typename K, typename V>
class MultiIndex
{
    // Links name the values from 1 on: a slot's head of 0 marks the slot
    // unused, as every slot is when laid out.
    static constexpr uint32_t kUnused = 0;
    static constexpr uint32_t kEnd = UINT32_MAX;   // no further value
    static constexpr uint32_t kBlockValues = 16384;
#pragma pack(push, 4)
    struct Slot
    {
        K key;
        uint32_t head;   // the newest value of the key; kEnd: a key whose values went
    };
#pragma pack(pop)
    static_assert(sizeof(Slot) == sizeof(K) + sizeof(uint32_t), "a slot has no padding");

public:
    template <bool Constant>
    class Walk
    {
        using Owner = std::conditional_t<Constant, const MultiIndex, MultiIndex>;
        using Link = std::conditional_t<Constant, const uint32_t, uint32_t>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = V;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Constant, const V*, V*>;
        using reference = std::conditional_t<Constant, const V&, V&>;

        Walk() = default;
        K key() const { return m_owner->m_slots[m_slot].key; }
        reference value() const { return m_owner->ValueAt(*m_link); }
        reference operator*() const { return value(); }
        Walk& operator++()
        {
            m_link = &m_owner->NextAt(*m_link);
            if (*m_link == kEnd)
                SettleFrom(m_slot + 1);
            return *this;
        }
        Walk operator++(int)
        {
            Walk before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Walk& other) const { return m_slot == other.m_slot && m_link == other.m_link; }
        bool operator!=(const Walk& other) const { return !(*this == other); }

    private:
        friend class MultiIndex;
        Walk(Owner* owner, size_t slot) : m_owner(owner) { SettleFrom(slot); }
        // At the newest value of the first key from `slot` on that has one,
        // or at the end.
        void SettleFrom(size_t slot)
        {
            for (m_slot = slot; m_slot < m_owner->m_slots.size(); ++m_slot)
                if (m_owner->m_slots[m_slot].head != kUnused && m_owner->m_slots[m_slot].head != kEnd) {
                    m_link = &m_owner->m_slots[m_slot].head;
                    return;
                }
            m_link = nullptr;
        }

        Owner* m_owner = nullptr;
        size_t m_slot = 0;
        Link* m_link = nullptr;   // the link that names the current value
    };
    using iterator = Walk<false>;
    using const_iterator = Walk<true>;

    MultiIndex() = default;
    MultiIndex(const MultiIndex&) = delete;
    MultiIndex& operator=(const MultiIndex&) = delete;

    void insertMulti(const K& key, const V& value)
    {
        if ((m_keys + 1) * 4 > m_slots.size() * 3)
            Grow(m_slots.empty() ? 64 : m_slots.size() * 2);
        Slot& slot = m_slots[Find(key)];
        if (slot.head == kUnused) {
            slot.key = key;
            slot.head = kEnd;
            ++m_keys;
        }
        slot.head = Append(value, slot.head);
        ++m_size;
    }

    // The newest value of the key, or `fallback`.
    V value(const K& key, const V& fallback = V()) const
    {
        const uint32_t head = Head(key);
        return head == kEnd ? fallback : ValueAt(head);
    }

    // Every value of the key, the newest first.
    QList<V> values(const K& key) const
    {
        QList<V> all;
        for (uint32_t at = Head(key); at != kEnd; at = NextAt(at))
            all.append(ValueAt(at));
        return all;
    }

    int size() const { return m_size; }
    // Keys it takes besides those it holds before it grows.
    size_t keyRoom() const
    {
        const size_t most = m_slots.size() * 3 / 4;
        return most > m_keys ? most - m_keys : 0;
    }
    bool isEmpty() const { return m_size == 0; }

    // Room for this many values in all without growing.
    void reserve(int values)
    {
        if (values <= 0)
            return;
        const size_t blocks = (static_cast<size_t>(values) + kBlockValues - 1) / kBlockValues;
        m_values.reserve(blocks);
        m_next.reserve(blocks);
    }

    // Room for this many keys besides those held: the slots are laid out
    // once for them, rather than doubled on the way with every key moved
    // each time.
    void reserveFurtherKeys(size_t keys)
    {
        size_t count = m_slots.empty() ? 64 : m_slots.size();
        while ((m_keys + keys) * 4 > count * 3)
            count *= 2;
        if (count > m_slots.size())
            Grow(count);
    }

    void clear()
    {
        MultiIndex empty;
        swap(empty);
    }

    void swap(MultiIndex& other) noexcept
    {
        m_slots.swap(other.m_slots);
        m_values.swap(other.m_values);
        m_next.swap(other.m_next);
        std::swap(m_given, other.m_given);
        std::swap(m_keys, other.m_keys);
        std::swap(m_size, other.m_size);
        std::swap(m_shift, other.m_shift);
    }

    // Takes the value out of its key; the walk goes on at the next one.
    iterator erase(iterator at)
    {
        *at.m_link = NextAt(*at.m_link);
        --m_size;
        if (*at.m_link == kEnd)
            at.SettleFrom(at.m_slot + 1);
        return at;
    }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_slots.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_slots.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

private:
    // Runs of 32 keys that follow each other (ids handed out in turn, sectors
    // read in turn) keep to neighbouring slots, which the processor has at
    // hand after the first of them; the runs themselves are spread over the
    // slots by Fibonacci hashing.
    size_t Home(K key) const
    {
        const auto k = static_cast<uint64_t>(key);
        return static_cast<size_t>(((k >> 5) * 0x9E3779B97F4A7C15ull >> m_shift) + (k & 31));
    }

    // The slot of the key, or the unused slot where it would go.
    size_t Find(K key) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = Home(key) & mask;
        while (m_slots[at].head != kUnused && m_slots[at].key != key)
            at = (at + 1) & mask;
        return at;
    }

    V& ValueAt(uint32_t link) { return m_values[(link - 1) / kBlockValues][(link - 1) % kBlockValues]; }
    const V& ValueAt(uint32_t link) const { return m_values[(link - 1) / kBlockValues][(link - 1) % kBlockValues]; }
    uint32_t& NextAt(uint32_t link) { return m_next[(link - 1) / kBlockValues][(link - 1) % kBlockValues]; }
    const uint32_t& NextAt(uint32_t link) const
    {
        return m_next[(link - 1) / kBlockValues][(link - 1) % kBlockValues];
    }

    uint32_t Append(const V& value, uint32_t next)
    {
        if (m_given % kBlockValues == 0) {
            m_values.emplace_back(kBlockValues);
            m_next.emplace_back(kBlockValues);
        }
        const uint32_t link = ++m_given;
        ValueAt(link) = value;
        NextAt(link) = next;
        return link;
    }

    uint32_t Head(const K& key) const
    {
        if (m_slots.empty())
            return kEnd;
        const uint32_t head = m_slots[Find(key)].head;
        return head == kUnused ? kEnd : head;
    }

    // `count`: a power of two.
    void Grow(size_t count)
    {
        ZeroedArray<Slot> old(count);
        old.swap(m_slots);
        m_shift = 64;
        for (size_t n = count; n > 1; n >>= 1)
            --m_shift;
        for (size_t at = 0; at < old.size(); ++at)
            if (old[at].head != kUnused)
                m_slots[Find(old[at].key)] = old[at];
    }

    ZeroedArray<Slot> m_slots;    // a power of two of them, at most three quarters used
    // The values in the order given, in blocks that stay where they are: the
    // index grows without copying them. An erased value stays, unlinked.
    // Each value and the link to the next older value of its key lie in
    // arrays of their own: no padding between an 8-byte value and its link.
    std::vector<ZeroedArray<V>> m_values;
    std::vector<ZeroedArray<uint32_t>> m_next;   // the next older value of the same key
    uint32_t m_given = 0;
    size_t m_keys = 0;
    int m_size = 0;
    int m_shift = 64;
};
