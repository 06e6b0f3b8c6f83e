#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finding a supplier's VAT number and AWRS reference in the text of its documents, and
// comparing what was found with what the supplier holds. Saving is the caller's
// business, and only once the user agrees.
namespace ravelin {

struct FoundVatNumber {
    QString vatNumber; // nine or twelve digits
    QString line;      // the trimmed line it was found on
    bool operator==(const FoundVatNumber&) const = default;
};

struct FoundUrn {
    QString urn;  // normalised
    QString line; // the trimmed line it was found on
    bool operator==(const FoundUrn&) const = default;
};

// none: nothing found; alreadyMatches: the supplier holds the same; conflict: it holds
// another; offerToSave: it holds none.
enum class VatScanAction { none, alreadyMatches, conflict, offerToSave };
enum class UrnScanAction { none, alreadyMatches, conflict, offerToSave };

// Upper case without white space, "-" or "." and without a leading "GB", then its
// digits alone.
QString normaliseVatNumber(const QString& text);
// Nine or twelve digits once normalised, the first nine not all zero and passing the
// UK check-digit rule (the weighted sum, or the sum plus 55, divisible by 97). The
// three branch digits of a twelve-digit number are not checked.
bool isValidUkVatNumber(const QString& text);

// Every distinct valid VAT number written after a VAT label, in the order found. A
// number on a line whose text before it names the buyer ("customer", "bill to",
// "account", …, as whole words) and the shop's own number are left out.
QList<FoundVatNumber> findAllVatNumbers(const QStringList& texts, const std::optional<QString>& ownVatNumber);
std::optional<FoundVatNumber> findVatNumber(const QStringList& texts, const std::optional<QString>& ownVatNumber);
VatScanAction vatScanAction(const std::optional<QString>& found, const std::optional<QString>& held);

// The first valid AWRS reference anywhere in the texts, written with or without
// blanks and dashes and needing no label.
std::optional<FoundUrn> findAwrsUrn(const QStringList& texts);
UrnScanAction urnScanAction(const std::optional<QString>& found, const std::optional<QString>& held);

} // namespace ravelin
