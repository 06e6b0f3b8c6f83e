/*
 * Turns a reference read from an invoice into a question for the user, or into none when there is
 * nothing to ask. awrsOffer and vatOffer take the same path: a scan action weighs the found value
 * against the held one, offerShell fills in what both kinds share, and the caller adds its own
 * wording. Nothing is stored here; the offer only carries the value and its texts.
 */
#include "utils/purchasing/compliance_offers.h"

namespace ravelin {

namespace {

ComplianceOffer offerShell(ComplianceOffer::Kind kind, bool conflict, const QString& found, const QString& line,
    const std::optional<QString>& held)
{
    ComplianceOffer offer;
    offer.kind = kind;
    offer.conflict = conflict;
    // The held value travels only with a conflict, where there is something to replace; otherwise
    // it stays unset.
    if (conflict)
        offer.held = held;
    offer.found = found;
    offer.foundOn = QStringLiteral("Found on: \"") + line + QLatin1Char('"');
    // The button texts follow the conflict flag, so declining reads as keeping the held value only
    // when there is a different one.
    offer.no = conflict ? QStringLiteral("Keep existing") : QStringLiteral("Not now");
    offer.yes = conflict ? QStringLiteral("Replace") : QStringLiteral("Save");
    return offer;
}

} // namespace

std::optional<ComplianceOffer> awrsOffer(const std::optional<FoundUrn>& found, const QString& supplierName,
    const std::optional<QString>& held)
{
    const UrnScanAction action = urnScanAction(found ? std::optional(found->urn) : std::nullopt, held);
    // found is read below without another test, so urnScanAction must give one of these two
    // actions whenever nothing was found.
    if (action == UrnScanAction::none || action == UrnScanAction::alreadyMatches)
        return std::nullopt;
    // Any action still left that is not a conflict is worded as a first save.
    const bool conflict = action == UrnScanAction::conflict;
    ComplianceOffer offer = offerShell(ComplianceOffer::Kind::awrs, conflict, found->urn, found->line, held);
    if (conflict) {
        offer.title = QStringLiteral("Different AWRS reference on this invoice");
        offer.text = QStringLiteral("This invoice quotes an AWRS reference that does not match the one held for ") + supplierName
            + QLatin1Char('.');
        offer.note = QStringLiteral("Replacing it will not delete any past check records. If you are unsure, leave it as it is "
                                    "and verify with the supplier \u2014 a wrong reference reads as \"not approved\" when "
                                    "checked.");
    } else {
        offer.title = QStringLiteral("AWRS reference found");
        offer.text = QStringLiteral("This invoice quotes an AWRS reference. Save it to ") + supplierName
            + QStringLiteral(" so their HMRC approval can be checked?");
    }
    // Worded for after the save, and the same for a new reference and a replacement.
    offer.saved = QStringLiteral("AWRS reference saved to ") + supplierName;
    return offer;
}

std::optional<ComplianceOffer> vatOffer(const std::optional<FoundVatNumber>& found, const QString& supplierName,
    const std::optional<QString>& held)
{
    const VatScanAction action = vatScanAction(found ? std::optional(found->vatNumber) : std::nullopt, held);
    // As in awrsOffer, this return is what guards the later reads of found.
    if (action == VatScanAction::none || action == VatScanAction::alreadyMatches)
        return std::nullopt;
    const bool conflict = action == VatScanAction::conflict;
    ComplianceOffer offer = offerShell(ComplianceOffer::Kind::vat, conflict, found->vatNumber, found->line, held);
    if (conflict) {
        offer.title = QStringLiteral("Different VAT number on this invoice");
        offer.text = QStringLiteral("This invoice quotes a VAT registration number that does not match the one held for ")
            + supplierName + QLatin1Char('.');
        // Only a conflict carries a note, since only then would accepting overwrite a held number.
        offer.note = QStringLiteral("The supplier may have re-registered, or the business may have changed hands. If you are "
                                    "unsure, leave it as it is and verify with the supplier.");
    } else {
        offer.title = QStringLiteral("VAT number found");
        offer.text = QStringLiteral("This invoice quotes a VAT registration number. Save it to ") + supplierName
            + QStringLiteral(" for their HMRC due-diligence record?");
    }
    offer.saved = QStringLiteral("VAT number saved to ") + supplierName;
    return offer;
}

} // namespace ravelin
