#pragma once

#include "models/bank_category.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A payee of expense receipts (a utility company, a landlord), in "expense_payees";
// read only. A stored category that names none, or none at all, reads as other; a
// payee without the flag is active.
struct ExpensePayee {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kDefaultCategory = QStringLiteral("defaultCategory");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kActive = QStringLiteral("active");

    QString id;
    QString name;
    // The category its receipts and payments normally take.
    BankCategory defaultCategory = BankCategory::other;
    std::optional<QString> notes;
    bool active = true;

    bool operator==(const ExpensePayee&) const = default;

    // Fails (ravelin::Error) without its id or name, or on a value of the wrong kind.
    static ExpensePayee fromMap(const QVariantMap& map);
};

} // namespace ravelin
