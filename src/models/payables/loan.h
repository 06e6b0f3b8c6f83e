#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A term loan of the shop; the balance is the figure last entered from the lender.
struct Loan {
    QString id;
    QString name;
    std::optional<QString> lender;
    double originalAmount = 0;
    double currentBalance = 0;
    std::optional<QDateTime> balanceDate;
    double monthlyPayment = 0;
    int paymentDay = 1;
    std::optional<double> interestRate;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    bool isActive = true;
    std::optional<QString> notes;
    QDateTime lastUpdated;

    bool operator==(const Loan&) const = default;

    QVariantMap toMap() const;
    static Loan fromMap(const QVariantMap& map);
};

} // namespace ravelin
