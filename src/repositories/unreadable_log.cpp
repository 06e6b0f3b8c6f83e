/*
 * Writes a breadcrumb for each unreadable document unless the same id and reason were reported
 * before.
 */
#include "repositories/unreadable_log.h"

#include "platform/crash_log.h"

namespace ravelin::repository {

void UnreadableLog::report(const QList<UnreadableDocument>& unreadable)
{
    for (const UnreadableDocument& document : unreadable) {
        // The same id with a new message is a new key.
        const QString key = document.id + u'\n' + document.message;
        if (reported_.contains(key))
            continue;
        reported_.insert(key);
        platform::CrashLog::breadcrumb(line_.arg(document.id, document.message));
    }
}

} // namespace ravelin::repository
