#pragma once

#include <QtGlobal>

#include <cstddef>
#include <iterator>

namespace ravelin {

// A forward iterator over a view read by position through its `at`: for views that hold
// positions into a list of records rather than copies of them.
template <typename View, typename Value>
class PositionIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value*;
    using reference = const Value&;

    PositionIterator() = default;
    PositionIterator(const View* view, qsizetype at) : view_(view), at_(at) {}
    reference operator*() const { return view_->at(at_); }
    pointer operator->() const { return &view_->at(at_); }
    PositionIterator& operator++()
    {
        ++at_;
        return *this;
    }
    PositionIterator operator++(int)
    {
        PositionIterator before = *this;
        ++at_;
        return before;
    }
    bool operator==(const PositionIterator& other) const { return at_ == other.at_; }

private:
    const View* view_ = nullptr;
    qsizetype at_ = 0;
};

} // namespace ravelin
