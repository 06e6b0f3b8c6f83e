/*
 * Prepares a customer list for fast sorting and searching. The constructor works out one Keys
 * entry per customer, at the same position as the customer. sorted orders row numbers rather than
 * customers and copies what the filter reads into a SortedCustomers in that order. filtered then
 * scans those copies and gives back row numbers of the loaded list, which customer, reasons and
 * deletable accept.
 */
#include "utils/orders/customer_list_index.h"

#include "utils/orders/fake_account_detector.h"
#include "utils/orders/phone_search.h"
#include "utils/text_find.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ravelin {

const std::vector<CustomerSort>& customerSorts()
{
    static const std::vector<CustomerSort> sorts{CustomerSort::nameAZ, CustomerSort::nameZA, CustomerSort::mostOrders,
        CustomerSort::topSpend, CustomerSort::newest, CustomerSort::oldest};
    return sorts;
}

QString customerSortLabel(CustomerSort sort)
{
    switch (sort) {
    case CustomerSort::nameAZ:
        return QStringLiteral("A\u2013Z");
    case CustomerSort::nameZA:
        return QStringLiteral("Z\u2013A");
    case CustomerSort::mostOrders:
        return QStringLiteral("Most orders");
    case CustomerSort::topSpend:
        return QStringLiteral("Top spend");
    case CustomerSort::newest:
        return QStringLiteral("Newest");
    case CustomerSort::oldest:
        return QStringLiteral("Oldest");
    }
    return QString();
}

namespace {

CustomerCharsHeld customerCharsHeld(const QString& name, const QString& email, const QString& phone)
{
    CustomerCharsHeld held;
    for (const QString* text : {&name, &email}) {
        for (const QChar c : *text) {
            // Only characters below 128 have a bit, and filtered reads the bits only for those.
            // "a" is 97, so it sets bit 33 of the second half.
            if (c.unicode() < 128)
                held.text[c.unicode() / 64] |= quint64(1) << (c.unicode() % 64);
        }
    }
    // Relies on the phone holding nothing but "0" to "9", as the shift is the distance from "0":
    // "7" sets bit 7.
    for (const QChar c : phone)
        held.phoneDigits |= quint16(1u << (c.unicode() - u'0'));
    return held;
}

} // namespace

CustomerListIndex::CustomerListIndex(QList<ShopifyCustomer> customers) : customers_(std::move(customers))
{
    keys_.reserve(size_t(customers_.size()));
    for (const ShopifyCustomer& customer : std::as_const(customers_)) {
        Keys keys;
        keys.name = customer.displayName.toLower();
        keys.email = customer.email.value_or(QString()).toLower();
        keys.phone = normalisePhoneForSearch(customer.phone.value_or(QString()));
        const QString upper = customer.displayName.left(2).toUpper();
        // Upper-casing can lengthen a text, "ß" becoming "SS", so the initial is read from the
        // result, here "S".
        keys.initial = upper.isEmpty() ? QChar() : upper.front();
        bool ok = false;
        const double spend = customer.amountSpent.toDouble(&ok);
        // Spend that does not parse as a number counts as 0 and sorts with the customers who spent
        // nothing.
        keys.spend = ok ? spend : 0;
        keys.reasons = FakeAccountDetector::reasons(customer);
        keys.chars = customerCharsHeld(keys.name, keys.email, keys.phone);
        keys_.push_back(std::move(keys));
    }
}

// The result holds its own rows, texts and flags, so filtering it does not read this index again.
SortedCustomers CustomerListIndex::sorted(CustomerSort sort) const
{
    std::vector<int> rows(size_t(customers_.size()));
    std::iota(rows.begin(), rows.end(), 0);
    // Stability keeps ties in loaded order. The descending sorts swap the comparison instead of
    // reversing the finished rows, which would turn the ties round as well.
    const auto by = [&](auto before) { std::stable_sort(rows.begin(), rows.end(), before); };
    switch (sort) {
    case CustomerSort::nameAZ:
        by([&](int a, int b) { return customers_[a].displayName < customers_[b].displayName; });
        break;
    case CustomerSort::nameZA:
        by([&](int a, int b) { return customers_[b].displayName < customers_[a].displayName; });
        break;
    case CustomerSort::mostOrders:
        by([&](int a, int b) { return customers_[a].numberOfOrders > customers_[b].numberOfOrders; });
        break;
    // Compares the numbers parsed in the constructor, so the amounts are not parsed again at each
    // comparison.
    case CustomerSort::topSpend:
        by([&](int a, int b) { return keys_[size_t(a)].spend > keys_[size_t(b)].spend; });
        break;
    case CustomerSort::newest:
        by([&](int a, int b) { return customers_[a].createdAt > customers_[b].createdAt; });
        break;
    case CustomerSort::oldest:
        by([&](int a, int b) { return customers_[a].createdAt < customers_[b].createdAt; });
        break;
    }
    SortedCustomers view;
    view.textStarts_.reserve(rows.size() + 1);
    view.phoneStarts_.reserve(rows.size() + 1);
    view.flags_.reserve(rows.size());
    for (const int row : rows) {
        const Keys& keys = keys_[size_t(row)];
        view.textStarts_.push_back(view.text_.size());
        // The line breaks keep a search that holds none from matching across the end of a name
        // into the e-mail, or from one row into the next.
        view.text_ += keys.name + u'\n' + keys.email + u'\n';
        view.phoneStarts_.push_back(view.phones_.size());
        view.phones_ += keys.phone + u'\n';
        view.flags_.push_back({keys.initial, customers_[row].numberOfOrders != 0, !keys.email.isEmpty(),
            !keys.reasons.isEmpty(), keys.chars});
    }
    // One closing entry lets the last row end where the next would start, as for the others.
    view.textStarts_.push_back(view.text_.size());
    view.phoneStarts_.push_back(view.phones_.size());
    // Moved only now, since the loop above still walks the rows.
    view.rows_ = std::move(rows);
    return view;
}

std::vector<int> SortedCustomers::filtered(const CustomerFilter& filter) const
{
    const QString search = filter.search.toLower();
    const QString digits = phoneSearchDigits(filter.search);
    // Stays empty when there is no search text; the loop below tests the text first and so never
    // indexes it then.
    std::vector<char> holds;
    if (!search.isEmpty()) {
        holds.assign(rows_.size(), 0);
        // A single character below 128 is answered from the bits set by customerCharsHeld; a
        // longer search, or another character, has to go through the texts.
        if (search.size() == 1 && search.front().unicode() < 128) {
            const char16_t c = search.front().unicode();
            for (size_t at = 0; at < rows_.size(); ++at)
                holds[at] = char((flags_[at].chars.text[c / 64] >> (c % 64)) & 1);
        } else {
            markRowsHolding(text_, textStarts_, search, holds);
        }
        if (digits.size() == 1) {
            const unsigned digit = digits.front().unicode() - u'0';
            // Or-ing keeps rows already found by name or e-mail, so a search for "7" finds a row
            // with a 7 in any of the three.
            for (size_t at = 0; at < rows_.size(); ++at)
                holds[at] |= char((flags_[at].chars.phoneDigits >> digit) & 1);
        } else if (!digits.isEmpty()) {
            markRowsHolding(phones_, phoneStarts_, digits, holds);
        }
    }
    std::vector<int> found;
    found.reserve(rows_.size());
    for (size_t at = 0; at < rows_.size(); ++at) {
        const Flags& flags = flags_[at];
        // Each condition applies only when its filter is set, and a row must pass all of those
        // set.
        if ((filter.noOrders && flags.hasOrders) || (filter.suspicious && !flags.suspicious)
            || (filter.noEmail && flags.hasEmail) || (filter.letter && flags.initial != *filter.letter))
            continue;
        if (!search.isEmpty() && !holds[at])
            continue;
        found.push_back(rows_[at]);
    }
    return found;
}

} // namespace ravelin
