#pragma once

#include "models/orders/shopify_customer.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ravelin {

// The orders of the customers screen's list.
enum class CustomerSort { nameAZ, nameZA, mostOrders, topSpend, newest, oldest };

// Every sort in the order of its chips, and each chip's label.
const std::vector<CustomerSort>& customerSorts();
QString customerSortLabel(CustomerSort sort);

// What the customers screen narrows its list by.
struct CustomerFilter {
    QString search; // trimmed
    std::optional<QChar> letter; // "A" to "Z"
    bool noOrders = false;
    bool suspicious = false;
    bool noEmail = false;
};

// Which characters below 128 a row's lowered name or e-mail holds (bit c of the pair,
// low half first) and which digits its normalised phone holds, so a search for one
// character, the first keystroke, which keeps most rows, reads a row's bits instead of
// finding the character in its texts.
struct CustomerCharsHeld {
    quint64 text[2] = {0, 0};
    quint16 phoneDigits = 0;
};

// The rows of one sort, with what filtering reads laid out in that order, so a
// keystroke walks it from start to end.
class SortedCustomers {
public:
    // Rows of the list as loaded, in the sort's order.
    const std::vector<int>& rows() const { return rows_; }
    // The rows that pass the filter, in the sort's order.
    std::vector<int> filtered(const CustomerFilter& filter) const;

private:
    friend class CustomerListIndex;
    struct Flags {
        QChar initial; // the upper-case name's first character, null when empty
        bool hasOrders = false;
        bool hasEmail = false;
        bool suspicious = false;
        CustomerCharsHeld chars;
    };
    std::vector<int> rows_;
    // Row after row: the lowered name, a line break, the lowered e-mail, a line break;
    // `textStarts_` holds where each row's begins, and the end.
    QString text_;
    std::vector<qsizetype> textStarts_;
    // Row after row: the normalised phone digits and a line break, likewise.
    QString phones_;
    std::vector<qsizetype> phoneStarts_;
    std::vector<Flags> flags_;
};

// A loaded customer list with what filtering and sorting read worked out once per list:
// lowered names and e-mails, each name's first letter, normalised phones, spend as a
// number and the suspicious sign-up reasons. Rows are positions in the list as loaded.
class CustomerListIndex {
public:
    explicit CustomerListIndex(QList<ShopifyCustomer> customers);

    qsizetype size() const { return customers_.size(); }
    // The list as loaded, sharing its data with the list it was built from.
    const QList<ShopifyCustomer>& customers() const { return customers_; }
    const ShopifyCustomer& customer(int row) const { return customers_[row]; }
    const QStringList& reasons(int row) const { return keys_[size_t(row)].reasons; }
    // Whether staff may delete the customer: one without orders.
    bool deletable(int row) const { return customers_[row].numberOfOrders == 0; }

    // Every row in the sort's order; equal keys keep the store's order.
    SortedCustomers sorted(CustomerSort sort) const;

private:
    struct Keys {
        QString name; // lower case
        QString email; // lower case, empty when none
        QString phone; // normalised digits
        QChar initial; // the upper-case name's first character, null when empty
        double spend = 0;
        QStringList reasons;
        CustomerCharsHeld chars;
    };

    QList<ShopifyCustomer> customers_;
    std::vector<Keys> keys_;
};

} // namespace ravelin
