#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// The options a supplier's invoice reference patterns are compiled with wherever they
// are used: case-sensitive, single-line. A pattern the Policy tab accepts therefore
// compiles wherever bank payment descriptions are matched against it.
inline constexpr QRegularExpression::PatternOptions kInvoiceRefPatternOptions = QRegularExpression::NoPatternOption;

// The typed pattern trimmed and compiled with those options; none when it is blank or
// does not compile.
std::optional<QRegularExpression> compileInvoiceRefPattern(const QString& typed);

// Whether the expression finds a match in the text. A match the engine gives up on (it
// reached its backtracking or stack limits) counts as no match and is logged, once per
// pattern for the process.
bool findsInvoiceRef(const QRegularExpression& expression, const QString& text);

// A regular expression for a supplier's invoice numbers as bank payments quote them:
// with two numbers or more that are all one shared non-digit prefix and digits, the
// prefix (escaped) and \d{n} when every digit run has length n, else \d+; returned only
// when it matches, ignoring case, at least one of the payment descriptions.
std::optional<QString> suggestInvoiceRefPattern(const QStringList& invoiceNumbers, const QStringList& descriptions);

} // namespace ravelin
