#pragma once

#include <QHashFunctions>
#include <QStringView>

#include <cstddef>

namespace ravelin {

// A text looked up by its lower-case form as QString::toLower gives it, without making
// that form: two keys are equal when their texts lower-case alike, and equal keys hash
// alike. ASCII text, nearly all of what a shop's files hold, is lowered a character at a
// time where it lies; other text is lowered whole, so a letter whose lower case is ASCII
// (the Kelvin sign) still meets its ASCII form. The key is a view: its text must outlive
// it. An ASCII key keeps the lowered form of its first characters itself, so comparing
// keys of a lookup table seldom reads the text they view.
class LoweredKey {
public:
    LoweredKey() = default;
    explicit LoweredKey(QStringView text);

    bool operator==(const LoweredKey& other) const;
    std::size_t hash() const { return hash_; }

private:
    QStringView text() const { return QStringView(text_, size_); }

    static constexpr int kHeadSize = 15;

    // Kept to half a cache line, as a lookup table holds many.
    const char16_t* text_ = nullptr;
    int size_ = 0;
    quint32 hash_ = 0;
    char head_[kHeadSize] = {}; // ASCII keys only: the first characters lowered
    bool ascii_ = true;
};

inline std::size_t qHash(const LoweredKey& key, std::size_t seed) { return ::qHash(key.hash(), seed); }

} // namespace ravelin
