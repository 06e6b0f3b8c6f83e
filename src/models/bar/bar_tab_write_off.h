#pragma once

#include "models/online_store/draft_order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// Why a tab was closed without a sale, in the order the screens offer them.
enum class WriteOffReason { complimentary, paymentOffline, customerLeft, staffError, other };
inline constexpr std::array<const char*, 5> kWriteOffReasonNames = {
    "complimentary", "paymentOffline", "customerLeft", "staffError", "other"};
inline constexpr std::array<WriteOffReason, 5> kWriteOffReasons = {WriteOffReason::complimentary,
    WriteOffReason::paymentOffline, WriteOffReason::customerLeft, WriteOffReason::staffError, WriteOffReason::other};

// The label the screens show for a reason.
QString writeOffReasonLabel(WriteOffReason reason);

enum class WriteOffStatus { writtenOff, reinstated };
inline constexpr std::array<const char*, 2> kWriteOffStatusNames = {"writtenOff", "reinstated"};

// One line of a tab as it was written off.
struct WriteOffLineItem {
    static inline const QString kTitle = QStringLiteral("title");
    static inline const QString kQuantity = QStringLiteral("quantity");
    static inline const QString kUnitPrice = QStringLiteral("unitPrice");
    static inline const QString kVariantId = QStringLiteral("variantId");

    QString title;
    qint64 quantity = 0;
    double unitPrice = 0; // pounds
    std::optional<QString> variantId; // absent for a custom line

    bool operator==(const WriteOffLineItem&) const = default;

    // Every line of the tab, in order.
    static QList<WriteOffLineItem> linesOf(const DraftOrder& tab);

    QVariantMap toMap() const;
    static WriteOffLineItem fromMap(const QVariantMap& map);
};

// A bar tab closed at no value: its drinks came off the bar's stock, no sale was
// recorded, and why is kept here. One document of "bar_tab_write_offs" per record.
struct BarTabWriteOff {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kTabName = QStringLiteral("tabName");
    static inline const QString kLineItems = QStringLiteral("lineItems");
    static inline const QString kTotalPrice = QStringLiteral("totalPrice");
    static inline const QString kReason = QStringLiteral("reason");
    static inline const QString kReasonNote = QStringLiteral("reasonNote");
    static inline const QString kWrittenOffAt = QStringLiteral("writtenOffAt");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kReinstatedAt = QStringLiteral("reinstatedAt");

    QString id;
    QString tabName;
    QList<WriteOffLineItem> lineItems;
    double totalPrice = 0; // pounds
    WriteOffReason reason = WriteOffReason::other;
    std::optional<QString> reasonNote;
    QDateTime writtenOffAt; // local time
    WriteOffStatus status = WriteOffStatus::writtenOff;
    std::optional<QDateTime> reinstatedAt;

    bool operator==(const BarTabWriteOff&) const = default;

    // A new record: a fresh id, written off now, not reinstated. An empty note is none.
    // A tab's record is named by its tab name, else its draft's name, and holds its
    // lines and its total as the list holds them.
    static BarTabWriteOff create(QList<WriteOffLineItem> lineItems, WriteOffReason reason,
        std::optional<QString> reasonNote, QString tabName, double totalPrice);

    QVariantMap toMap() const;
    static BarTabWriteOff fromMap(const QVariantMap& map);
};

} // namespace ravelin
