#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace ravelin {

// An amount typed into a money field, in whole pence: digits with at most one point and
// at most two decimals ("12.5", "12.50", ".5"), blanks around it ignored. None for
// anything else: a comma ("12,50"), a sign, an exponent, a third decimal.
std::optional<qint64> typedPence(QStringView text);

} // namespace ravelin
