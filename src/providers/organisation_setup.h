#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What the create form holds, as typed.
struct OrganisationForm {
    QString businessName;
    QString storeUrl;
    QString accessToken;
    QString vatNumber;
    QString anthropicKey;
};

// Creating the shop's organisation, or joining it with an invite code, for the
// signed-in account that still needs setup. Each step waits for the one before and
// nothing is undone when a later one fails; running the sequence again starts over.
// Creating saves this device's secrets first, so a failed save writes nothing to the
// store.
// Both give nothing on success (the sign-in status is then signed in) and otherwise
// the text to show.
class OrganisationSetup {
public:
    static inline const QString kAlreadySetUp = QStringLiteral(
        "This store is already set up. Ask your shop's administrator for an invite code and join the organisation.");
    static inline const QString kInvalidCode = QStringLiteral("Invalid invite code. Please check and try again.");
    static inline const QString kExpiredCode =
        QStringLiteral("This invite code has expired. Ask your shop's administrator for a new one.");
    static inline const QString kNoConfiguration =
        QStringLiteral("Organisation configuration not found. Contact your admin.");

    OrganisationSetup() = delete;

    // The store address is kept as a bare host name and the store id derived from it.
    // A store whose configuration already exists is refused unless this account is
    // already its administrator (a retry of its own creation); the store is claimed,
    // the membership written and the invite code issued (for StoreInvite::kLifetimeDays)
    // in one batch, and a retry
    // withdraws the code its earlier attempt issued.
    static QCoro::Task<std::optional<QString>> create(state::ProviderContainer& container, OrganisationForm form);

    // The code is trimmed and put in capitals; the invite must not have expired and
    // must name a store whose configuration exists. The account joins as "staff",
    // recording the code, and this device takes the store's shared configuration.
    static QCoro::Task<std::optional<QString>> join(state::ProviderContainer& container, QString code);

    // The store id the form's address gives (empty when it gives none).
    static QString storeIdForAddress(const QString& typed);
};

} // namespace ravelin
