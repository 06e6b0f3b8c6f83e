#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class BankFileFormat { csv, ofx };
inline constexpr std::array<const char*, 2> kBankFileFormatNames = {"csv", "ofx"};

// One imported bank statement file.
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

    QVariantMap toMap() const;
    static BankStatement fromMap(const QVariantMap& map);
};

} // namespace ravelin
