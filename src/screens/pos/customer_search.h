#pragma once

#include "models/orders/shopify_customer.h"

#include <QString>

namespace ravelin::pos {

// Whether the picker shows the customer for the search text, taken as typed (not
// trimmed): every customer for the empty text, else one whose display name or e-mail
// contains it (ignoring case) or whose phone holds its digits.
bool customerMatchesSearch(const ShopifyCustomer& customer, const QString& search);

// The row's second line: the e-mail and the phone that are present and not empty,
// joined by "  ·  "; empty when there is neither.
QString customerSubtitle(const ShopifyCustomer& customer);

// What the new-customer dialog starts with, from the picker's search text trimmed:
// an address with "@" as the e-mail, text starting with "+" or a digit as the phone,
// else the first word as first name and the rest as last name.
struct NewCustomerPrefill {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;

    bool operator==(const NewCustomerPrefill&) const = default;
};
NewCustomerPrefill prefillFromSearch(const QString& search);

} // namespace ravelin::pos
