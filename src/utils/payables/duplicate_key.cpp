#include "utils/payables/duplicate_key.h"

namespace ravelin {

namespace {

// FNV-1a over UTF-16 code units.
class KeyHash {
public:
    void add(char16_t unit)
    {
        value_ ^= unit;
        value_ *= 1099511628211ull;
    }
    quint64 value() const { return value_; }

private:
    quint64 value_ = 14695981039346656037ull;
};

// The hash of the number part of a duplicate key: the number trimmed and upper case,
// raised as ASCII as the characters go by, else through the text's own upper case.
quint64 numberHashOf(QStringView trimmedNumber)
{
    KeyHash hash;
    for (const QChar c : trimmedNumber) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            KeyHash full;
            for (const QChar raised : trimmedNumber.toString().toUpper())
                full.add(raised.unicode());
            return full.value();
        }
        hash.add(unit >= u'a' && unit <= u'z' ? char16_t(unit - 32) : unit);
    }
    return hash.value();
}

// The invoice's trimmed number when it has a duplicate key.
std::optional<QStringView> keyedNumberOf(const Invoice& invoice)
{
    if (invoice.invoiceType != InvoiceType::supplierInvoice || !invoice.invoiceNumber)
        return std::nullopt;
    const QStringView number = QStringView(*invoice.invoiceNumber).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<QString> duplicateKeyOf(const Invoice& invoice)
{
    if (invoice.invoiceType != InvoiceType::supplierInvoice)
        return std::nullopt;
    QString number = invoice.invoiceNumber.value_or(QString()).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    return invoice.supplierName.trimmed().toLower() + u'|' + std::move(number).toUpper();
}

DuplicateIndex::DuplicateIndex(QList<Invoice> invoices) : invoices_(std::move(invoices))
{
    size_t capacity = 16;
    while (capacity < size_t(invoices_.size()) * 2)
        capacity *= 2;
    slots_.resize(capacity);
    for (qsizetype i = 0; i < invoices_.size(); ++i) {
        const std::optional<QStringView> number = keyedNumberOf(invoices_[i]);
        if (!number)
            continue;
        const quint64 hash = numberHashOf(*number);
        size_t at = hash & (capacity - 1);
        while (slots_[at].position >= 0)
            at = (at + 1) & (capacity - 1);
        slots_[at] = {hash, i};
    }
}

std::optional<Invoice> DuplicateIndex::findDuplicate(const Invoice& invoice) const
{
    const std::optional<QStringView> number = keyedNumberOf(invoice);
    if (!number)
        return std::nullopt;
    const std::optional<QString> key = duplicateKeyOf(invoice);
    const quint64 hash = numberHashOf(*number);
    // The invoices of this hash lie from its slot on, in list order, before an empty one.
    for (size_t at = hash & (slots_.size() - 1); slots_[at].position >= 0; at = (at + 1) & (slots_.size() - 1)) {
        if (slots_[at].hash != hash)
            continue;
        const Invoice& held = invoices_[slots_[at].position];
        if (held.id != invoice.id && duplicateKeyOf(held) == key)
            return held;
    }
    return std::nullopt;
}

} // namespace ravelin
