/*
 * Puts a number before the noun form that fits it.
 */
#include "utils/counted.h"

namespace ravelin {

QString counted(qint64 count, const QString& singular, const QString& plural)
{
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

} // namespace ravelin
