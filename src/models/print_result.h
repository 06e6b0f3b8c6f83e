#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// The outcome of one receipt-printer operation, handed back instead of an error:
// whether it completed and, when it did not, a sentence staff can act on.
struct PrintResult {
    bool ok = false;
    std::optional<QString> message;

    static PrintResult success() { return {true, std::nullopt}; }
    static PrintResult failure(QString message) { return {false, std::move(message)}; }

    bool operator==(const PrintResult&) const = default;
};

} // namespace ravelin
