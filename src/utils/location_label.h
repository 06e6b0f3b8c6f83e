#pragma once

#include <QString>

namespace ravelin {

// A stock location's short label for narrow columns: "Storage", "Shop", "Bar" or
// "Private" when the name, in lower case, holds one of those words (tried in that
// order); else the name itself when it has at most 8 characters, else its first 7
// and "…".
QString abbrevLocation(const QString& name);

} // namespace ravelin
