/*
 * Finds byte strings by linear probing and numbers new ones. find and add share findHashed, which
 * on a miss leaves `bucket` at the empty place where add then writes. The table holds slot numbers
 * only, so grow rebuilds it from the hashes kept in the entries without reading the bytes again.
 */
#include "base/TextSlots.h"

#include <QHashFunctions>

#include <cstring>

namespace meddesk {

int TextSlots::findHashed(QByteArrayView bytes, size_t hash, size_t &bucket) const
{
    const size_t mask = m_table.size() - 1;
    // The loop ends on a miss only because an empty bucket exists, which add ensures by growing
    // first.
    for (bucket = hash & mask;; bucket = (bucket + 1) & mask) {
        const int slot = m_table[bucket] - 1;
        if (slot < 0)
            return -1;
        const Entry &e = m_entries[static_cast<size_t>(slot)];
        if (e.hash == hash && e.size == bytes.size() && (e.size == 0 || std::memcmp(m_bytes.data() + e.at, bytes.data(), static_cast<size_t>(e.size)) == 0))
            return slot;
    }
}

int TextSlots::find(QByteArrayView bytes) const
{
    // With an empty table the mask in findHashed would wrap round to the largest size_t.
    if (m_table.empty())
        return -1;
    size_t bucket = 0;
    return findHashed(bytes, qHash(bytes), bucket);
}

int TextSlots::add(QByteArrayView bytes)
{
    // At most half the buckets taken: short probes.
    if (2 * (m_entries.size() + 1) > m_table.size())
        grow();
    // Growth must precede this search, since it would invalidate the bucket found.
    const size_t hash = qHash(bytes);
    size_t bucket = 0;
    if (const int slot = findHashed(bytes, hash, bucket); slot >= 0)
        return slot;
    const int slot = size();
    m_entries.push_back({hash, m_bytes.size(), bytes.size()});
    m_bytes.append(bytes.data(), static_cast<size_t>(bytes.size()));
    m_table[bucket] = slot + 1;
    return slot;
}

QByteArrayView TextSlots::bytes(int slot) const
{
    const Entry &e = m_entries.at(static_cast<size_t>(slot));
    // The view points into m_bytes, so a later add or clear can leave it dangling.
    return QByteArrayView(m_bytes.data() + e.at, e.size);
}

void TextSlots::clear()
{
    m_bytes.clear();
    m_entries.clear();
    m_table.clear();
}

void TextSlots::grow()
{
    // 64 buckets serve 32 entries; the 33rd needs 66 and doubles the table to 128.
    m_table.assign(m_table.empty() ? 64 : m_table.size() * 2, 0);
    const size_t mask = m_table.size() - 1;
    for (size_t slot = 0; slot < m_entries.size(); ++slot) {
        size_t bucket = m_entries[slot].hash & mask;
        while (m_table[bucket] != 0)
            bucket = (bucket + 1) & mask;
        m_table[bucket] = static_cast<int>(slot) + 1;
    }
}

} // namespace meddesk
