/*
 * Writes a date as day-first text; an invalid date gives an empty text.
 */
#include "utils/export_service/document_formats.h"

namespace ravelin {

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace ravelin
