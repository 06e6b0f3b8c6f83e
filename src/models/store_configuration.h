#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The shop's shared configuration: the settings of the settings table under their
// document fields, and the fields named below. Every write merges the fields it names
// and devices of other versions write it too, so a configuration keeps its fields as
// stored and holds only those it was given. The reads take a field as its kind and
// fail, naming the field, when it holds another.
class StoreConfiguration {
public:
    static inline const QString kShopHours = QStringLiteral("shopHours");
    static inline const QString kLocationRoles = QStringLiteral("locationRoles");
    static inline const QString kPinnedTabs = QStringLiteral("pinnedTabs");
    static inline const QString kLogoUrl = QStringLiteral("logoUrl");
    static inline const QString kSyncTest = QStringLiteral("_syncTest");
    static inline const QString kInviteCode = QStringLiteral("inviteCode");

    // The entry of the shop hours for a weekday (1 = Monday) and "open", "start" or "end".
    static QString shopHoursEntry(int day, QStringView part);

    StoreConfiguration() = default;
    static StoreConfiguration fromMap(QVariantMap map);
    const QVariantMap& toMap() const { return fields_; }
    bool isEmpty() const { return fields_.isEmpty(); }
    bool operator==(const StoreConfiguration&) const = default;

    // The fields a merge of this configuration writes: each shop-hours entry on its own,
    // so entries it lacks keep what another device stored; every other field whole.
    QStringList mergeMask() const;

    // A setting as stored; invalid when absent.
    QVariant setting(QLatin1String field) const { return fields_.value(field); }
    void setSetting(QLatin1String field, QVariant value) { fields_.insert(field, std::move(value)); }

    // The entries named by shopHoursEntry.
    std::optional<QVariantMap> shopHours() const;
    void setShopHours(QVariantMap entries) { fields_.insert(kShopHours, std::move(entries)); }
    // The map form of the location roles.
    std::optional<QVariantMap> locationRoles() const;
    void setLocationRoles(QVariantMap roles) { fields_.insert(kLocationRoles, std::move(roles)); }
    // The JSON list of the pinned tabs.
    std::optional<QString> pinnedTabs() const;
    void setPinnedTabs(QString json) { fields_.insert(kPinnedTabs, std::move(json)); }
    // The download address of the logo; empty once the logo was cleared.
    std::optional<QString> logoUrl() const;
    void setLogoUrl(QString address) { fields_.insert(kLogoUrl, std::move(address)); }
    // The self-test's stamp as stored, of whatever kind; invalid when absent.
    QVariant syncTest() const { return fields_.value(kSyncTest); }
    void setSyncTest(QString stamp) { fields_.insert(kSyncTest, std::move(stamp)); }
    // The invite code of the shop; "" when none is a text.
    QString inviteCode() const;
    void setInviteCode(QString code) { fields_.insert(kInviteCode, std::move(code)); }

private:
    explicit StoreConfiguration(QVariantMap fields) : fields_(std::move(fields)) {}

    QVariantMap fields_;
};

} // namespace ravelin
