#pragma once

#include "models/sales/sale_alert.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::sales {

// "just now" under a minute, "12 min ago", "3 hr ago", else the moment it was
// ("4 Jun 14:05", en_GB).
QString formatAgo(qint64 seconds, const QDateTime& now);
// "45s" under a minute, "59 min" under an hour, else "1 hr".
QString formatInterval(qint64 seconds);
// "1 new sale", "2 new sales".
QString newSalesText(int count);
// "+ 2 more — tap to view all".
QString moreAlertsText(int beyond);
// One visible item: its display title; more: "#1001 · 4 bottles".
QString alertRowText(const QString& orderName, const QList<SaleAlertItem>& visible);
// "? at shop", "OOS", "1 left", "3 left".
QString stockChipText(qint64 stock);
// The move's confirmation: "Move All" with every offered line ticked, else
// "Move 2 Items" ("Move 1 Item").
QString moveButtonText(int ticked, int offered);

// The item the row's stock chip stands for: of the visible items with a variant, the
// one with the lowest known stock (the first on a tie), else the first with a variant;
// none without one.
std::optional<qsizetype> worstItem(const QList<SaleAlertItem>& visible);
// The lowest known stock of the visible items; -1 when none is known.
qint64 worstStock(const QList<SaleAlertItem>& visible);

// One choice of a settings list: what it shows and the value stored.
struct SettingChoice {
    QString label;
    qint64 value = 0;
};
const QList<SettingChoice>& lookbackChoices();
const QList<SettingChoice>& pollIntervalChoices();
const QList<SettingChoice>& outOfHoursIntervalChoices();
const QList<SettingChoice>& reminderIntervalChoices();
const QList<SettingChoice>& reminderMaxChoices();
// The value a list shows for the stored one: the stored value when the list offers it,
// else the fallback (the setting's default). Only the display falls back.
qint64 shownChoice(const QList<SettingChoice>& choices, qint64 stored, qint64 fallback);

} // namespace ravelin::sales
