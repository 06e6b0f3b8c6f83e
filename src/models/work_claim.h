#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// The natural identity of a piece of work two devices can start on the same thing: the
// kind of work and what names the thing (a supplier and an invoice number, a sale, a
// purchase order and its receipt), with the words staff know it by ("Receiving this
// purchase order": the label says what is done). Two devices asking
// for the same work make the same key.
struct WorkIdentity {
    QString work;
    QStringList parts;
    QString label;

    bool operator==(const WorkIdentity&) const = default;

    // The claim's document id: the same for the same work and parts, whatever the label.
    QString key() const;
    // The parts as one text ("s1/number:INV-1"), as the claim keeps them.
    QString text() const { return parts.join(QLatin1Char('/')); }
};

// Which device's journaled operation is doing a piece of work, as the shared store keeps
// it (collection "work_claims", one document per work, made create-only): the work and
// its identity, the label staff see, the device and operation, when the work was claimed
// and when its holder last went on with it, and how it stands: held, released (the
// operation ended without finishing it, and whether anything of it may have reached a
// store) or completed. A device that took it over from a stale holder is named.
struct WorkClaim {
    enum class State { held, released, completed };

    static inline const QString kWork = QStringLiteral("work");
    static inline const QString kIdentity = QStringLiteral("identity");
    static inline const QString kLabel = QStringLiteral("label");
    static inline const QString kDeviceId = QStringLiteral("deviceId");
    static inline const QString kOperationId = QStringLiteral("operationId");
    static inline const QString kClaimedAt = QStringLiteral("claimedAt");
    static inline const QString kRenewedAt = QStringLiteral("renewedAt");
    static inline const QString kState = QStringLiteral("state");
    static inline const QString kEndedAt = QStringLiteral("endedAt");
    static inline const QString kReachedStore = QStringLiteral("reachedStore");
    static inline const QString kTakenOverFrom = QStringLiteral("takenOverFrom");

    QString work;
    QString identity;
    QString label;
    QString deviceId;
    QString operationId;
    QDateTime claimedAt;
    QDateTime renewedAt;
    State state = State::held;
    std::optional<QDateTime> endedAt;
    bool reachedStore = false;
    std::optional<QString> takenOverFrom;

    bool operator==(const WorkClaim&) const = default;

    bool isOwnedBy(const QString& device, const QString& operation) const
    {
        return deviceId == device && operationId == operation;
    }
    // Held with no progress since `staleAfter` before now: its holder is taken to have
    // stopped.
    bool isStale(const QDateTime& now, qint64 staleAfterSecs) const
    {
        return state == State::held && renewedAt.addSecs(staleAfterSecs) <= now;
    }
    // "Committing invoice INV-1 from Speyside Traders is being done on till-2 (since
    // 02/06 10:04)."
    QString heldText() const;

    // `endedAt` and `takenOverFrom` only when present. fromMap reads leniently: a state
    // it does not know is held, so a newer version's claim still keeps others out.
    QVariantMap toMap() const;
    static WorkClaim fromMap(const QVariantMap& map);
};

inline constexpr std::array<const char*, 3> kWorkClaimStateNames = {"held", "released", "completed"};

} // namespace ravelin
