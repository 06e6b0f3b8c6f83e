#pragma once

#include <QString>

namespace ravelin {

// An all-capitals supplier product name made a readable title ("OLD BEN 12 YEAR OLD
// 70CL" → "Old Ben 12 Year Old 70cl"); any other title is returned as given.
QString tidyProductName(const QString& title);

} // namespace ravelin
