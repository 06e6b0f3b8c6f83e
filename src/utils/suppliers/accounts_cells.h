#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// A figure of filed accounts as the accounts table shows it: "—" when absent, else the
// amount rounded to a whole unit (halves away from zero) with thousands separated by
// commas, after "£" for GBP or the currency code and a blank, in brackets below zero:
// 999.5 → "£1,000", −0.4 → "(£0)", 250 in EUR → "EUR 250".
QString accountsMoneyCell(std::optional<double> amount, const QString& currency);
// A count with thousands separated by commas; "—" when absent.
QString accountsCountCell(std::optional<qint64> count);

} // namespace ravelin
