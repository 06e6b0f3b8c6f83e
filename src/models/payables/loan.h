/*
 * Declares the loan record together with the keys of its stored form. A Loan is a plain value:
 * callers fill the fields directly, toMap turns them into a map, and fromMap builds a new Loan
 * from one.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A term loan of the shop; the balance is the figure last entered from the lender.
struct Loan {
    // These texts are the stored format: changing one leaves values already stored under the old
    // key unread.
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kLender = QStringLiteral("lender");
    static inline const QString kOriginalAmount = QStringLiteral("originalAmount");
    static inline const QString kCurrentBalance = QStringLiteral("currentBalance");
    static inline const QString kBalanceDate = QStringLiteral("balanceDate");
    static inline const QString kMonthlyPayment = QStringLiteral("monthlyPayment");
    static inline const QString kPaymentDay = QStringLiteral("paymentDay");
    static inline const QString kInterestRate = QStringLiteral("interestRate");
    static inline const QString kStartDate = QStringLiteral("startDate");
    static inline const QString kEndDate = QStringLiteral("endDate");
    static inline const QString kIsActive = QStringLiteral("isActive");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString id;
    QString name;
    std::optional<QString> lender;
    double originalAmount = 0;
    double currentBalance = 0;
    std::optional<QDateTime> balanceDate;
    double monthlyPayment = 0;
    // The same default as the fallback fromMap passes for this key, so change the two together.
    int paymentDay = 1;
    std::optional<double> interestRate;
    // A default-constructed QDateTime is null, so a new Loan has no start until one is set.
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    bool isActive = true;
    std::optional<QString> notes;
    QDateTime lastUpdated;

    // Compares lastUpdated as well, so two loans alike in all but that are unequal.
    bool operator==(const Loan&) const = default;

    QVariantMap toMap() const;
    static Loan fromMap(const QVariantMap& map);
};

} // namespace ravelin
