#include "models/payables/bank_ledger_entry.h"

#include "models/payables/bank_statement.h"
#include "models/stored_fields.h"
#include "utils/payables/sha1_digest.h"
#include "utils/payables/statement_text.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace ravelin {

namespace {

// The namespace of version-5 UUIDs made from addresses (RFC 4122, appendix C), as the
// bytes a key is hashed after.
constexpr char kFingerprintNamespace[] = "\x6b\xa7\xb8\x11\x9d\xad\x11\xd1\x80\xb4\x00\xc0\x4f\xd4\x30\xc8";
constexpr qsizetype kNamespaceSize = 16;

// The value × 100 rounded half away from zero, judged on the value's exact binary
// amount: the product is rounded once, so the fused remainder against each half tells
// a value just under a half from one on it.
double hundredthsOf(double value)
{
    const double nearest = std::round(value * 100);
    const double below = std::fma(value, 100.0, -(nearest - 0.5));
    const double above = std::fma(value, 100.0, -(nearest + 0.5));
    if (above > 0 || (above == 0 && nearest + 0.5 > 0))
        return nearest + 1;
    if (below < 0 || (below == 0 && nearest - 0.5 < 0))
        return nearest - 1;
    return nearest;
}

// A fingerprint key written into a buffer sized for it once, on the stack unless the
// description is long: the namespace's bytes, then "yyyy-MM-dd|description|amount",
// "|balance" when there is one and "|k" for a repeat.
class FingerprintKey {
public:
    // Room for the day, the separators, a count and two amounts below 10^16 pence; a
    // larger amount makes room for itself.
    static constexpr qsizetype kRoomBesideText = 10 + 4 + 12 + 2 * 20;

    explicit FingerprintKey(qsizetype descriptionSize)
        : bytes_(kNamespaceSize + descriptionSize * 3 + kRoomBesideText), at_(bytes_.data())
    {
        at_ = std::copy_n(kFingerprintNamespace, kNamespaceSize, at_);
    }

    void mark(char c) { *at_++ = c; }
    // The number's digits, at least `digits` of them.
    void digits(qint64 value, int digits = 1)
    {
        int count = 1;
        for (qint64 rest = value / 10; rest > 0; rest /= 10)
            ++count;
        count = std::max(count, digits);
        char* const first = at_;
        for (char* out = first + count - 1; out >= first; value /= 10)
            *out-- = char('0' + value % 10);
        at_ = first + count;
    }
    // The amount with exactly two decimals, a minus sign when it is below zero, no
    // separators: -12.5 is "-12.50".
    void money(double value)
    {
        const double hundredths = hundredthsOf(value);
        if (!std::isfinite(hundredths) || std::abs(hundredths) >= 9e15) {
            const QByteArray text = QByteArray::number(value, 'f', 2);
            const qsizetype used = at_ - bytes_.data();
            bytes_.resize(bytes_.size() + text.size());
            at_ = std::copy(text.cbegin(), text.cend(), bytes_.data() + used);
            return;
        }
        const qint64 whole = qint64(std::abs(hundredths));
        if (value < 0)
            mark('-');
        digits(whole / 100);
        mark('.');
        digits(whole % 100, 2);
    }
    // The text lower-cased in UTF-8: ASCII letter by letter, where full lower-casing
    // agrees, any other text through it. Nearly every description is ASCII, so it is
    // written as ASCII in one pass that notes whether it was.
    void lowered(QStringView text)
    {
        char* out = at_;
        char16_t bits = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            bits |= u;
            *out++ = char(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u);
        }
        if (bits < 0x80) {
            at_ = out;
            return;
        }
        const QByteArray utf8 = text.toString().toLower().toUtf8();
        at_ = std::copy(utf8.cbegin(), utf8.cend(), at_);
    }
    QByteArrayView bytes() const { return QByteArrayView(bytes_.data(), at_ - bytes_.data()); }

private:
    QVarLengthArray<char, 256> bytes_;
    char* at_;
};

// The key of a line, written into `key`.
void writeFingerprintKey(FingerprintKey& key, const QDateTime& date, const QString& description, double amount,
    std::optional<double> balance, int occurrence)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.date().getDate(&year, &month, &day);
    key.digits(year, 4);
    key.mark('-');
    key.digits(month, 2);
    key.mark('-');
    key.digits(day, 2);
    key.mark('|');
    key.lowered(trimmedStatementText(description));
    key.mark('|');
    key.money(amount);
    if (balance) {
        key.mark('|');
        key.money(*balance);
    }
    if (occurrence >= 2) {
        key.mark('|');
        key.digits(occurrence);
    }
}

// The UUID of a SHA-1 digest (its first 16 bytes, version 5, RFC 4122 variant), in
// lower-case hexadecimal with hyphens.
QString versionFiveText(const std::array<uchar, 20>& digest)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    QString text(36, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0; i < 16; ++i) {
        uchar byte = digest[size_t(i)];
        if (i == 6)
            byte = uchar((byte & 0x0F) | 0x50);
        else if (i == 8)
            byte = uchar((byte & 0x3F) | 0x80);
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = kHex[byte >> 4];
        *out++ = kHex[byte & 0x0F];
    }
    return text;
}

} // namespace

CategorySelection BankLedgerEntry::categorySelection() const
{
    if (customCategoryId)
        return {BankCategory::other, customCategoryId};
    return {categoryId, std::nullopt};
}

QVariantMap BankLedgerEntry::toMap() const
{
    QVariantMap map = toUpsertMap();
    map.insert(toCategoryMap());
    map.insert(kVatExempt, vatExempt);
    stored::putPounds(map, kVatAmount, vatAmount);
    stored::putText(map, kMatchedInvoiceId, matchedInvoiceId);
    stored::putText(map, kMatchedPosSettlementId, matchedPosSettlementId);
    stored::putText(map, kSuggestedSupplierId, suggestedSupplierId);
    stored::putText(map, kSuggestedPayeeId, suggestedPayeeId);
    stored::putText(map, kLinkedCreditCardId, linkedCreditCardId);
    return map;
}

QVariantMap BankLedgerEntry::toUpsertMap() const
{
    QVariantMap map{{kId, id}, {kDate, stored::isoText(date)}, {kDescription, description}, {kAmount, amount},
        {kSourceStatementId, sourceStatementId}, {kImportedAt, stored::isoText(importedAt)}};
    stored::putText(map, kReference, reference);
    return map;
}

QVariantMap BankLedgerEntry::toCategoryMap() const
{
    QVariantMap map{{kCategoryId, bankCategoryName(categoryId)}, {kAutoAssigned, autoAssigned}};
    stored::putText(map, kCustomCategoryId, customCategoryId);
    return map;
}

BankLedgerEntry BankLedgerEntry::fromMap(const QVariantMap& map)
{
    BankLedgerEntry entry;
    entry.id = stored::requiredText(map, kId);
    entry.date = stored::requiredDateTime(map, kDate);
    entry.description = stored::requiredText(map, kDescription);
    entry.amount = stored::requiredPounds(map, kAmount);
    entry.reference = stored::checkedText(map, kReference);
    entry.sourceStatementId = stored::requiredText(map, kSourceStatementId);
    entry.categoryId = stored::checkedEnum(map, kCategoryId, kBankCategoryNames, BankCategory::uncategorised);
    entry.customCategoryId = stored::checkedText(map, kCustomCategoryId);
    entry.autoAssigned = stored::checkedFlag(map, kAutoAssigned).value_or(false);
    entry.importedAt = stored::requiredDateTime(map, kImportedAt);
    entry.vatAmount = stored::checkedPounds(map, kVatAmount);
    entry.vatExempt = stored::checkedFlag(map, kVatExempt).value_or(false);
    entry.matchedInvoiceId = stored::checkedText(map, kMatchedInvoiceId);
    entry.matchedPosSettlementId = stored::checkedText(map, kMatchedPosSettlementId);
    entry.suggestedSupplierId = stored::checkedText(map, kSuggestedSupplierId);
    entry.suggestedPayeeId = stored::checkedText(map, kSuggestedPayeeId);
    entry.linkedCreditCardId = stored::checkedText(map, kLinkedCreditCardId);
    return entry;
}

BankLedgerEntry BankLedgerEntry::fromTransaction(
    const BankTransaction& transaction, const QString& statementId, const CategorySelection& selection, int occurrence)
{
    BankLedgerEntry entry;
    entry.id = fingerprintId(transaction.date, transaction.description, transaction.amount, transaction.balance, occurrence);
    entry.date = transaction.date;
    entry.description = transaction.description;
    entry.amount = transaction.amount;
    entry.reference = transaction.reference;
    entry.sourceStatementId = statementId;
    entry.categoryId = selection.category;
    entry.customCategoryId = selection.customCategoryId;
    entry.autoAssigned = !selection.isNone();
    entry.importedAt = QDateTime::currentDateTime();
    return entry;
}

QString BankLedgerEntry::fingerprintId(
    const QDateTime& date, const QString& description, double amount, std::optional<double> balance, int occurrence)
{
    FingerprintKey key(description.size());
    writeFingerprintKey(key, date, description, amount, balance, occurrence);
    return versionFiveText(sha1Digest(key.bytes()));
}

QList<int> BankLedgerEntry::fingerprintOccurrences(const QList<BankTransaction>& transactions)
{
    QHash<QByteArray, int> seen;
    seen.reserve(transactions.size());
    QList<int> occurrences;
    occurrences.reserve(transactions.size());
    for (const BankTransaction& line : transactions) {
        FingerprintKey key(line.description.size());
        writeFingerprintKey(key, line.date, line.description, line.amount, line.balance, 1);
        occurrences.append(++seen[key.bytes().toByteArray()]);
    }
    return occurrences;
}

} // namespace ravelin
