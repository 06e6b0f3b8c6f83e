/*
 * Writes one crash-log line for each unreadable document flagged as changed, so a live list that
 * delivers the same bad document again does not repeat it.
 */
#include "providers/people/unreadable_payroll_records.h"

#include "platform/crash_log.h"

namespace ravelin {

void logUnreadablePayrollRecords(
    const QList<repository::UnreadableDocument>& unreadable, const QString& what, const QString& source)
{
    for (const repository::UnreadableDocument& bad : unreadable) {
        if (bad.changed)
            platform::CrashLog::record(
                QStringLiteral("The %1 %2 cannot be read and is left out: %3").arg(what, bad.id, bad.message), QString(),
                source);
    }
}

} // namespace ravelin
