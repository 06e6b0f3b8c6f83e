#pragma once

#include <QByteArrayView>
#include <QUtf8StringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace ravelin::platform {

// Entries of a box copied out of it as Box::forEachBytes gives them, their keys and
// bytes laid end to end, so that they can be visited once the box has moved on.
class BoxEntryCopies {
public:
    void add(QUtf8StringView key, std::optional<QByteArrayView> bytes)
    {
        Entry entry{data_.size(), key.size()};
        data_.insert(data_.end(), key.data(), key.data() + key.size());
        if (bytes) {
            entry.bytes = data_.size();
            entry.bytesSize = bytes->size();
            data_.insert(data_.end(), bytes->data(), bytes->data() + bytes->size());
        }
        entries_.push_back(entry);
    }
    // Calls visit(key, bytes) for each entry in the order added (the bytes none where
    // the entry held another kind of value).
    template <typename F>
    void forEach(F&& visit) const
    {
        const char* at = data_.data();
        for (const Entry& entry : entries_) {
            visit(QUtf8StringView(at + entry.key, entry.keySize),
                entry.bytesSize < 0 ? std::nullopt : std::optional(QByteArrayView(at + entry.bytes, entry.bytesSize)));
        }
    }
    std::size_t size() const { return entries_.size(); }
    // The bytes of the keys and values held.
    std::size_t byteSize() const { return data_.size(); }
    void clear()
    {
        data_.clear();
        entries_.clear();
    }

private:
    struct Entry {
        std::size_t key = 0;
        qsizetype keySize = 0;
        std::size_t bytes = 0;
        qsizetype bytesSize = -1; // -1: the entry holds another kind of value
    };
    std::vector<char> data_;
    std::vector<Entry> entries_;
};

} // namespace ravelin::platform
