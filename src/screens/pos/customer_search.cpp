/*
 * Three stateless text functions relate a customer record to what the cashier typed: one filters,
 * one describes a row, and one turns a failed search into starting values for a new record.
 */
#include "screens/pos/customer_search.h"

#include "utils/orders/phone_search.h"

#include <QRegularExpression>

namespace ravelin::pos {

bool customerMatchesSearch(const ShopifyCustomer& customer, const QString& search)
{
    if (search.isEmpty())
        return true;
    const QString wanted = search.toLower();
    // Blanks count here: "ann " finds "Ann Lee" but not "Joann". An absent e-mail just fails its
    // test, and the phone rule gets the text as typed, not lower-cased.
    return customer.displayName.toLower().contains(wanted)
        || (customer.email && customer.email->toLower().contains(wanted)) || phoneMatchesSearch(customer.phone, search);
}

QString customerSubtitle(const ShopifyCustomer& customer)
{
    QStringList parts;
    for (const std::optional<QString>& part : {customer.email, customer.phone}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.join(QStringLiteral("  ·  "));
}

NewCustomerPrefill prefillFromSearch(const QString& search)
{
    const QString text = search.trimmed();
    NewCustomerPrefill prefill;
    if (text.isEmpty())
        return prefill;
    if (text.contains(u'@')) {
        prefill.email = text;
    } else if (text.front() == u'+' || text.front().isDigit()) {
        prefill.phone = text;
    } else {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // The text is not empty and starts with a non-blank, so takeFirst has a word to take.
        // "Mary Ann  Lee" gives "Mary" and "Ann Lee"; a single word leaves the last name empty.
        QStringList words = text.split(blanks, Qt::SkipEmptyParts);
        prefill.firstName = words.takeFirst();
        prefill.lastName = words.join(u' ');
    }
    return prefill;
}

} // namespace ravelin::pos
