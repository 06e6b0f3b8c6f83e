#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// How a statement file was read; QFX files are read as OFX. An unknown stored name
// reads as csv.
enum class BankFileFormat { csv, ofx };
inline constexpr std::array<const char*, 2> kBankFileFormatNames = {"csv", "ofx"};

// Whether a statement line has been matched; an unknown stored name reads as unmatched.
enum class BankMatchStatus { unmatched, matched, ignored };
inline constexpr std::array<const char*, 3> kBankMatchStatusNames = {"unmatched", "matched", "ignored"};

// What a matched statement line was matched to; a stored name that names none reads
// as other.
enum class BankMatchType { invoice, payout, capital, other };
inline constexpr std::array<const char*, 4> kBankMatchTypeNames = {"invoice", "payout", "capital", "other"};

// One imported bank statement file, in "bank_statements". Reading fails (ravelin::Error)
// without its id, import date, start and end dates or line count, or on a value of the
// wrong kind.
struct BankStatement {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kImportDate = QStringLiteral("importDate");
    static inline const QString kBankName = QStringLiteral("bankName");
    static inline const QString kFileFormat = QStringLiteral("fileFormat");
    static inline const QString kStartDate = QStringLiteral("startDate");
    static inline const QString kEndDate = QStringLiteral("endDate");
    static inline const QString kOpeningBalance = QStringLiteral("openingBalance");
    static inline const QString kClosingBalance = QStringLiteral("closingBalance");
    static inline const QString kTransactionCount = QStringLiteral("transactionCount");

    QString id;
    QDateTime importDate;
    std::optional<QString> bankName;
    BankFileFormat fileFormat = BankFileFormat::csv;
    QDateTime startDate;
    QDateTime endDate;
    std::optional<double> openingBalance;
    std::optional<double> closingBalance;
    int transactionCount = 0;

    bool operator==(const BankStatement&) const = default;

    // A new statement: a fresh id, imported now (local time), no bank name.
    static BankStatement create(std::optional<double> closingBalance, QDateTime endDate, BankFileFormat fileFormat,
        std::optional<double> openingBalance, QDateTime startDate, int transactionCount);

    QVariantMap toMap() const;
    static BankStatement fromMap(const QVariantMap& map);
};

// One line of a statement as its file gave it, in the statement's "transactions". Money
// in is positive, money out negative. Made only by the statement readers, unmatched.
// Reading fails without its id, date, description or amount, or on a value of the
// wrong kind.
struct BankTransaction {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kDescription = QStringLiteral("description");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kBalance = QStringLiteral("balance");
    static inline const QString kReference = QStringLiteral("reference");
    static inline const QString kMerchantName = QStringLiteral("merchantName");
    static inline const QString kMatchStatus = QStringLiteral("matchStatus");
    static inline const QString kMatchType = QStringLiteral("matchType");
    static inline const QString kMatchId = QStringLiteral("matchId");

    QString id;
    QDateTime date;
    QString description;
    double amount = 0;
    // The running balance the file states after this line.
    std::optional<double> balance;
    std::optional<QString> reference;
    std::optional<QString> merchantName;
    BankMatchStatus matchStatus = BankMatchStatus::unmatched;
    std::optional<BankMatchType> matchType;
    std::optional<QString> matchId;

    bool operator==(const BankTransaction&) const = default;

    QVariantMap toMap() const;
    static BankTransaction fromMap(const QVariantMap& map);
};

} // namespace ravelin
