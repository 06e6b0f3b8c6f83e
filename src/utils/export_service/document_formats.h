#pragma once

#include <QDate>
#include <QString>

namespace ravelin {

// The short date of documents and CSV rows: "dd/MM/yyyy".
QString shortDate(const QDate& date);

// Money in the plain form: "£" and the pounds with two decimals, no separators, a
// negative amount as £-12.50.
QString plainMoney(qint64 pence);

} // namespace ravelin
