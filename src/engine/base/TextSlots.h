#pragma once

#include <QByteArrayView>

#include <string>
#include <vector>

namespace meddesk {

// Distinct byte strings (texts as a database hands them over, UTF-8) numbered 0, 1, 2, ... in the
// order they are first met, each found again by its bytes: a hash table of its own over one block
// of bytes, so that a lookup takes no heap block and touches few cache lines.
class TextSlots {
public:
    // The slot of `bytes`, or -1 when they were never added.
    int find(QByteArrayView bytes) const;
    // The slot of `bytes`, a new one when they are new.
    int add(QByteArrayView bytes);
    int size() const { return static_cast<int>(m_entries.size()); }
    QByteArrayView bytes(int slot) const;
    void clear();

private:
    struct Entry {
        size_t hash;
        size_t at;
        qsizetype size;
    };
    int findHashed(QByteArrayView bytes, size_t hash, size_t &bucket) const;
    void grow();

    std::string m_bytes;
    std::vector<Entry> m_entries;
    std::vector<int> m_table; // slot + 1 per bucket, 0 for an empty one; a power of two in size
};

} // namespace meddesk
