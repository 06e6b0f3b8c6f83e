#pragma once

#include "models/orders/shopify_customer.h"

#include <QString>
#include <QStringList>

namespace ravelin {

// Whether a store customer without orders looks like a fake sign-up, and why: an
// address at a throw-away mailbox service, a keyword such as "test" or "bot" as a
// whole word of the name or the address's local part, or a name that looks typed at
// random. A customer with an order is never suspicious.
class FakeAccountDetector {
public:
    // "Disposable email domain (…)", then at most one "Contains suspicious keyword
    // \"…\"" (the earliest keyword of the list that matches), then "Name appears
    // auto-generated"; empty when nothing is suspicious.
    static QStringList reasons(const ShopifyCustomer& customer);
    static bool isSuspect(const ShopifyCustomer& customer) { return !reasons(customer).isEmpty(); }

    // A name of more than 4 characters, without a blank, of which fewer than a tenth
    // are the vowels a, e, i, o, u (ignoring case).
    static bool looksRandom(const QString& name);
};

} // namespace ravelin
