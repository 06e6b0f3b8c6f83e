#pragma once

#include <QString>

#include <concepts>
#include <optional>
#include <utility>

namespace ravelin::state {

// The value of an asynchronous provider: loading, data or error. A reload keeps
// the previous data, so readers that only need the data never see it vanish.
template <typename T>
class AsyncValue {
public:
    enum class Kind { Loading, Data, Error };

    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.kind_ = Kind::Data;
        v.value_ = std::move(value);
        return v;
    }
    static AsyncValue error(QString message)
    {
        AsyncValue v;
        v.kind_ = Kind::Error;
        v.error_ = std::move(message);
        return v;
    }

    // Loading again, keeping whatever data the previous value held.
    AsyncValue reloading() const
    {
        AsyncValue v;
        v.value_ = value_;
        return v;
    }
    // An error that keeps the previous data.
    AsyncValue withError(QString message) const
    {
        AsyncValue v;
        v.kind_ = Kind::Error;
        v.value_ = value_;
        v.error_ = std::move(message);
        return v;
    }

    Kind kind() const { return kind_; }
    bool isLoading() const { return kind_ == Kind::Loading; }
    bool hasError() const { return kind_ == Kind::Error; }
    bool hasValue() const { return value_.has_value(); }
    // Data that is current (not an error, not loading).
    bool isData() const { return kind_ == Kind::Data; }

    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    const std::optional<T>& value() const { return value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // The data moved out, for a holder that edits it and puts it back; `fallback` when
    // there is none.
    T takeValueOr(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }
    const QString& error() const { return error_; }

    bool operator==(const AsyncValue& other) const
    {
        if (kind_ != other.kind_ || error_ != other.error_ || value_.has_value() != other.value_.has_value())
            return false;
        if (!value_)
            return true;
        if constexpr (std::equality_comparable<T>)
            return *value_ == *other.value_;
        else
            return false;
    }

private:
    Kind kind_ = Kind::Loading;
    std::optional<T> value_;
    QString error_;
};

} // namespace ravelin::state
