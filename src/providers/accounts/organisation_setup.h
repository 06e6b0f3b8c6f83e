#pragma once

#include "utils/accounts/invite_code.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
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
// signed-in account that still needs setup; and later invite codes of an organisation. Each step waits for the one before and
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
    static inline const QString kInvalidStoreAddress = QStringLiteral("Enter a valid store URL");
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

    // Issues a new invite code for the store the signed-in account administers and
    // gives it: in one batch the configuration's inviteCode is updated (failing when
    // the store has no configuration), the new invite created (a code already taken,
    // by this shop or another, is never replaced: another is drawn) and the earlier
    // code of the configuration withdrawn while its invite still leads to this store.
    // Codes are drawn by generateInviteCode unless a test gives its own draws.
    static QCoro::Task<QString> renewInviteCode(
        state::ProviderContainer& container, QString storeId, std::function<QString()> draw = generateInviteCode);

    // The store id the form's address gives (empty when it gives none).
    static QString storeIdForAddress(const QString& typed);
    // Whether the typed address can name a store: a host name with a dot that gives a
    // store id (only dots and symbols give none).
    static bool isStoreAddress(const QString& typed);
};

} // namespace ravelin
