#include "models/payables/bank_ledger_entry.h"

#include "models/payables/bank_statement.h"
#include "models/stored_fields.h"
#include "utils/payables/statement_text.h"

#include <QHash>
#include <QUuid>

#include <cmath>

namespace ravelin {

namespace {

// The namespace of version-5 UUIDs made from addresses (RFC 4122, appendix C).
const QUuid kFingerprintNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));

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

// The amount with exactly two decimals, a minus sign when it is below zero, no
// separators: -12.5 is "-12.50".
void appendFingerprintMoney(QString& key, double value)
{
    const double hundredths = hundredthsOf(value);
    if (!std::isfinite(hundredths) || std::abs(hundredths) >= 9e15) {
        key += QString::number(value, 'f', 2);
        return;
    }
    const qint64 whole = qint64(std::abs(hundredths));
    if (value < 0)
        key += u'-';
    key += QString::number(whole / 100);
    key += u'.';
    key += QChar(u'0' + int(whole % 100 / 10));
    key += QChar(u'0' + int(whole % 10));
}

QString fingerprintKey(const QDateTime& date, const QString& description, double amount, std::optional<double> balance)
{
    const QDate day = date.date();
    QString key;
    key.reserve(description.size() + 40);
    key += day.toString(Qt::ISODate);
    key += u'|';
    key += trimmedStatementText(description).toString().toLower();
    key += u'|';
    appendFingerprintMoney(key, amount);
    if (balance) {
        key += u'|';
        appendFingerprintMoney(key, *balance);
    }
    return key;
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
    QString key = fingerprintKey(date, description, amount, balance);
    if (occurrence >= 2) {
        key += u'|';
        key += QString::number(occurrence);
    }
    return QUuid::createUuidV5(kFingerprintNamespace, key.toUtf8()).toString(QUuid::WithoutBraces);
}

QList<int> BankLedgerEntry::fingerprintOccurrences(const QList<BankTransaction>& transactions)
{
    QHash<QString, int> seen;
    seen.reserve(transactions.size());
    QList<int> occurrences;
    occurrences.reserve(transactions.size());
    for (const BankTransaction& line : transactions)
        occurrences.append(++seen[fingerprintKey(line.date, line.description, line.amount, line.balance)]);
    return occurrences;
}

} // namespace ravelin
