#pragma once

#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_bank_rule.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ravelin {

// The text fields of the supplier detail screen's form.
enum class FormText {
    name,
    baName,
    baPhone,
    baEmail,
    ordersName,
    ordersPhone,
    ordersEmail,
    moq,
    moqValue,
    leadTimeDays,
    onlineOrderUrl,
    orderProcessNotes,
    paymentTermsNote,
    awrsUrn,
    vatNumber,
    companyRegNumber,
    legalName,
    tradingName,
    registeredAddress,
};
inline constexpr std::size_t kFormTextCount = std::size_t(FormText::registeredAddress) + 1;

// What the supplier detail screen edits, as typed.
struct SupplierForm {
    std::array<QString, kFormTextCount> text;
    std::optional<CasePolicy> casePolicy;
    std::optional<PaymentTermsPolicy> paymentTerms;
    QStringList shopifyVendors;
    QStringList invoiceRefPatterns;
    QStringList brands;
    QList<PriceListRef> priceLists;
    bool isService = false;
    std::optional<BankCategory> expenseType;

    QString& operator[](FormText field) { return text[std::size_t(field)]; }
    const QString& operator[](FormText field) const { return text[std::size_t(field)]; }

    // The form of a stored supplier: absent values as empty text, the minimum order
    // value without trailing zeros (150.50 as 150.5, 100.00 as 100).
    static SupplierForm of(const Supplier& supplier);

    // The supplier the form describes, under the id. Blank texts are absent. A number
    // field with a problem (below) is not saved: the stored supplier's value stands. The
    // stored supplier gives the CSV name aliases and, when the AWRS or VAT field is
    // blank, the stored reference, so a blank field never clears one written elsewhere.
    Supplier build(const QString& id, const std::optional<Supplier>& stored) const;

    // A name, and for a service supplier an expense type.
    bool isValidToSave() const;
};

// Why the text of a number field cannot be saved, or none when it can (any text of the
// other fields can, and a blank number field clears its value). The minimum order value
// takes pounds with at most two decimals, optionally after "£"; the minimum order
// quantity and the lead time take whole numbers the record can hold.
std::optional<QString> formTextProblem(FormText field, const QString& text);

// The minimum order value a text gives in whole pence; none when it is blank or has a
// problem.
std::optional<qint64> minimumOrderPence(const QString& text);

// The expense categories a service supplier can take, in the order they are offered.
const QList<BankCategory>& supplierExpenseCategories();

// The bank rules of a service supplier with an expense type: one per invoice reference
// pattern that compiles, its id a version-5 UUID over
// the supplier id and the pattern, so saving again rewrites the same rule. None for a
// stock supplier.
QList<SupplierBankRule> supplierBankRules(const Supplier& supplier, const QDateTime& now);

// Whether a save from before to after has rules to write: the patterns or expense type
// changed, the supplier became a service supplier (or is new), or stopped being one
// with an expense type (its rules are then deleted).
bool supplierBankRulesChanged(const std::optional<Supplier>& before, const Supplier& after);

// What a save does to the supplier's bank rules, given those stored that name it: the
// rules of its patterns to write, each keeping the creation time of the stored rule of
// its id (one stored as it would be written is left alone), and the ids of the stored
// rules of patterns it no longer has to delete. Rules made elsewhere that name the
// supplier (their id is not the one of their pattern) are left alone.
struct SupplierBankRuleWrites {
    QList<SupplierBankRule> save;
    QStringList remove;

    bool operator==(const SupplierBankRuleWrites&) const = default;
};
SupplierBankRuleWrites supplierBankRuleWrites(
    const Supplier& supplier, const QList<SupplierBankRule>& stored, const QDateTime& now);

} // namespace ravelin
