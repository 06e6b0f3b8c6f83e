#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class VatReturnStatus { draft, submitted };
inline constexpr std::array<const char*, 2> kVatReturnStatusNames = {"draft", "submitted"};

// A stored VAT return: the nine boxes (pounds) for one accounting period.
struct VatReturn {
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

    bool operator==(const VatReturn&) const = default;

    QVariantMap toMap() const;
    static VatReturn fromMap(const QVariantMap& map);
};

} // namespace ravelin
