#pragma once

#include <QJsonObject>
#include <QString>

namespace ravelin {

// One gift card of the online store as the gift-card search finds it. The store's
// currency is not kept: the shop trades in pounds alone.
struct GiftCardInfo {
    QString id; // global id
    double balance = 0; // pounds
    QString lastCharacters; // as the store gives them; empty when missing
    bool enabled = false;

    bool operator==(const GiftCardInfo&) const = default;

    // Reads a gift-card node. A node whose `id` is not text fails, naming it; a
    // balance that is absent or unreadable reads as 0, a missing `enabled` as false.
    static GiftCardInfo fromJson(const QJsonObject& node);
};

// The card an issue created.
struct IssuedGiftCard {
    QString code; // the full code as the store gave it; empty when it gave none
    QString id; // global id
    QString lastCharacters;

    bool operator==(const IssuedGiftCard&) const = default;
};

} // namespace ravelin
