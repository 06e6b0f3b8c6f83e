#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <vector>

namespace ravelin {

// Numbers each distinct text 0, 1, 2… in the order first added, for grouping many
// records by a text key in one pass. Open addressing with each text's hash held beside
// its number, so a probe compares hashes and only a match compares texts.
class TextIndex {
public:
    // Room for that many texts before the table grows.
    explicit TextIndex(qsizetype expected = 0);

    // The text's number, the next one when it is new.
    qsizetype add(const QString& text) { return add(text, hashOf(text)); }
    // The same, with the text's hashOf worked out already.
    qsizetype add(const QString& text, std::size_t hash)
    {
        Slot& slot = slots_[slotOf(text, hash)];
        return slot.number >= 0 ? slot.number : addAt(slot, text, hash);
    }
    // The text's number; -1 when it was never added.
    qsizetype find(QStringView text) const { return slots_[slotOf(text, hashOf(text))].number; }

    std::size_t hashOf(QStringView text) const { return qHash(text, seed_); }
    // Starts fetching the slot where a text of this hash is first looked for, so that
    // adding many texts can overlap the memory reads of the next few with the current.
    void prefetch(std::size_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
    // Makes room for this many more texts before the table grows.
    void reserve(qsizetype more);
    qsizetype size() const { return qsizetype(texts_.size()); }
    const QString& text(qsizetype number) const { return texts_[std::size_t(number)]; }

private:
    // The low half of the text's hash, which places it while the table has at most
    // 2^32 slots, and its number; small, so that more of the table stays in cache.
    struct Slot {
        quint32 hash = 0;
        qint32 number = -1;
    };

    // The slot holding the text, or the empty slot where it would go.
    std::size_t slotOf(QStringView text, std::size_t hash) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.number < 0 || (slot.hash == quint32(hash) && texts_[std::size_t(slot.number)] == text))
                return at;
        }
    }
    qsizetype addAt(Slot& slot, const QString& text, std::size_t hash);
    // Places every text again in a table of `count` slots.
    void rehash(std::size_t count);

    std::size_t seed_;
    std::vector<Slot> slots_;
    std::vector<QString> texts_;
};

} // namespace ravelin
