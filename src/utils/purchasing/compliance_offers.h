#pragma once

#include "utils/suppliers/reference_scanners.h"

#include <QString>

#include <optional>

namespace ravelin {

// What the invoice import offers to save on its supplier from a loaded PDF: an AWRS
// reference or a VAT number found there, as its dialog shows it.
struct ComplianceOffer {
    enum class Kind { awrs, vat };
    Kind kind = Kind::awrs;
    bool conflict = false;
    QString title;
    QString text;
    // "Currently held": only for a conflict.
    std::optional<QString> held;
    // "On this invoice".
    QString found;
    // "Found on: "…"".
    QString foundOn;
    std::optional<QString> note;
    QString no;
    QString yes;
    // Shown once saved.
    QString saved;
};

// The offer of an AWRS reference found (none unless the supplier holds none, or another).
std::optional<ComplianceOffer> awrsOffer(const std::optional<FoundUrn>& found, const QString& supplierName,
    const std::optional<QString>& held);
// The offer of a VAT number found, compared as normalised numbers.
std::optional<ComplianceOffer> vatOffer(const std::optional<FoundVatNumber>& found, const QString& supplierName,
    const std::optional<QString>& held);

} // namespace ravelin
