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
    qsizetype add(const QString& text)
    {
        const std::size_t hash = qHash(text, seed_);
        Slot& slot = slots_[slotOf(text, hash)];
        return slot.number >= 0 ? slot.number : addAt(slot, text, hash);
    }
    // The text's number; -1 when it was never added.
    qsizetype find(QStringView text) const { return slots_[slotOf(text, qHash(text, seed_))].number; }
    qsizetype size() const { return qsizetype(texts_.size()); }
    const QString& text(qsizetype number) const { return texts_[std::size_t(number)]; }

private:
    struct Slot {
        std::size_t hash = 0;
        qsizetype number = -1;
    };

    // The slot holding the text, or the empty slot where it would go.
    std::size_t slotOf(QStringView text, std::size_t hash) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.number < 0 || (slot.hash == hash && texts_[std::size_t(slot.number)] == text))
                return at;
        }
    }
    qsizetype addAt(Slot& slot, const QString& text, std::size_t hash);
    void grow();

    std::size_t seed_;
    std::vector<Slot> slots_;
    std::vector<QString> texts_;
};

} // namespace ravelin
