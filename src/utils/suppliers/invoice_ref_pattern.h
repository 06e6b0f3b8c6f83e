#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// A regular expression for a supplier's invoice numbers as bank payments quote them:
// with two numbers or more that are all one shared non-digit prefix and digits, the
// prefix (escaped) and \d{n} when every digit run has length n, else \d+; returned only
// when it matches, ignoring case, at least one of the payment descriptions.
std::optional<QString> suggestInvoiceRefPattern(const QStringList& invoiceNumbers, const QStringList& descriptions);

} // namespace ravelin
