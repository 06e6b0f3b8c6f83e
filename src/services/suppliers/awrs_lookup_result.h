#pragma once

#include "models/suppliers/due_diligence_check.h"
#include "utils/suppliers/awrs_reference.h"

#include <QString>

#include <optional>

namespace ravelin {

// What the AWRS register said about one reference, or why nothing was learned.
struct AwrsLookupResult {
    CheckOutcome outcome = CheckOutcome::error;
    std::optional<QString> businessName;
    std::optional<QString> heading;
    std::optional<QString> address; // one line per address line
    std::optional<QString> statusText;
    std::optional<QString> endDate; // absent where the register shows "not applicable"
    std::optional<QString> registrationDate;
    std::optional<QString> errorMessage;
    // The page as received, cut to its first kRawResponseChars; set for every page
    // that came with status 200.
    std::optional<QString> rawResponse;

    static constexpr int kRawResponseChars = 4000;

    bool operator==(const AwrsLookupResult&) const = default;

    static AwrsLookupResult failure(CheckOutcome outcome, QString message,
        std::optional<QString> rawResponse = std::nullopt);
};

// Reads the register's page for the normalised reference `urn` by the ids of its
// elements. The page counts only when its text shows that reference: a page about
// another entry (after a redirect, say) is an error, never a finding. An entry's
// status reading "approved" in any case approves; any other wording does not.
AwrsLookupResult parseAwrsResponse(const QString& page, const QString& urn);

} // namespace ravelin
