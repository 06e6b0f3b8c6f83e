#pragma once

#include "repositories/record_reads.h"

#include <QList>
#include <QString>

namespace ravelin {

// Names in the crash log, under the source, each document of a payroll list that cannot
// be read, once each time it changes: by id and why, never its fields, which are
// personal details. `what` is the record's name ("employee").
void logUnreadablePayrollRecords(
    const QList<repository::UnreadableDocument>& unreadable, const QString& what, const QString& source);

} // namespace ravelin
