#pragma once

#include "models/pos/pos_cart.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace ravelin {

// A till cart put aside on this device, to be recalled later. While the program runs
// it keeps the cart's loyalty account; the stored form does not.
struct ParkedCart {
    QString id; // version-4 UUID
    QString label;
    QDateTime parkedAt; // local time
    PosCartState cart;

    bool operator==(const ParkedCart&) const = default;

    // The units of its lines.
    qint64 itemCount() const;

    // The JSON text of the list, in order: each {id, label, parkedAt (local ISO-8601,
    // no zone), cart}.
    static QByteArray listToJsonText(const QList<ParkedCart>& carts);
    // A missing label reads as empty and a missing or unreadable parkedAt as `now`; an
    // entry without a text id or a cart object, or a text that is not a JSON array of
    // objects, fails the read (ravelin::Error).
    static QList<ParkedCart> listFromJsonText(const QByteArray& text, const QDateTime& now);
};

} // namespace ravelin
