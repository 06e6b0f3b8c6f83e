#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// Which till a customer display follows and in which store that till's live document
// is. The till shows it as a QR code (pairingCode); the display reads it back (tryParse)
// or takes a typed code. The two ids steer the document path read on the display, so
// each must be one path segment: not empty, without "/", and neither "." nor "..".
struct CustomerDisplayPairing {
    QString storeId;
    QString tillId;
    QString tillName;

    bool operator==(const CustomerDisplayPairing&) const = default;

    // {"t":"cdpair","storeId":…,"tillId":…,"tillName":…} in that order.
    QString pairingCode() const;

    // The pairing a code's text carries, or none for anything else (never throws).
    static std::optional<CustomerDisplayPairing> tryParse(const std::optional<QString>& text);
    static bool isPathSegment(const QString& id);
};

} // namespace ravelin
