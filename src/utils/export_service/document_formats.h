#pragma once

#include <QDate>
#include <QString>

namespace ravelin {

// The short date of documents and CSV rows: "dd/MM/yyyy".
QString shortDate(const QDate& date);

} // namespace ravelin
