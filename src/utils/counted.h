#pragma once

#include <QString>

namespace ravelin {

// A count with its noun, singular for exactly one: "1 attempt", "2 attempts", "0 attempts".
QString counted(qint64 count, const QString& singular, const QString& plural);

} // namespace ravelin
