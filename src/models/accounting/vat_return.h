/*
 * Defines a VAT return as one plain value together with the names it is stored under. Code fills
 * the members directly, and toMap and fromMap carry them to and from a stored map by way of the
 * key constants.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class VatReturnStatus { draft, submitted };
// In the enum's order, since a status is stored by its name and not by its number.
inline constexpr std::array<const char*, 2> kVatReturnStatusNames = {"draft", "submitted"};

// A stored VAT return: the nine boxes (pounds) for one accounting period.
struct VatReturn {
    // These texts are the stored field names: changing one means that returns saved earlier are no
    // longer found under it.
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kPeriodStart = QStringLiteral("periodStart");
    static inline const QString kPeriodEnd = QStringLiteral("periodEnd");
    static inline const QString kVrn = QStringLiteral("vrn");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kSubmittedAt = QStringLiteral("submittedAt");
    static inline const QString kHmrcPeriodKey = QStringLiteral("hmrcPeriodKey");
    static inline const QString kHmrcReceiptId = QStringLiteral("hmrcReceiptId");

    QString id;
    QDateTime periodStart;
    QDateTime periodEnd;
    QString vrn;
    double box1 = 0;
    double box2 = 0;
    double box3 = 0;
    double box4 = 0;
    double box5 = 0;
    double box6 = 0;
    double box7 = 0;
    double box8 = 0;
    double box9 = 0;
    VatReturnStatus status = VatReturnStatus::draft;
    QDateTime createdAt;
    std::optional<QDateTime> submittedAt;
    std::optional<QString> hmrcPeriodKey;
    std::optional<QString> hmrcReceiptId;

    // Compares the boxes as exact doubles, so returns that differ by a rounding step are unequal.
    bool operator==(const VatReturn&) const = default;

    QVariantMap toMap() const;
    static VatReturn fromMap(const QVariantMap& map);
};

} // namespace ravelin
