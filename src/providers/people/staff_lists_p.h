#pragma once

#include "providers/people/unreadable_payroll_records.h"
#include "repositories/record_reads.h"
#include "state/provider_container.h"

#include <QList>
#include <QString>

#include <functional>

namespace ravelin {

// A live list of the staff store feeding a stream provider: the records it could read,
// each document it could not named in the crash log under the source.
template <typename T>
std::function<void(repository::ReadableList<T>)> readableInto(
    state::Emitter<QList<T>> sink, QString what, QString source)
{
    return [sink, what = std::move(what), source = std::move(source)](repository::ReadableList<T> list) {
        logUnreadablePayrollRecords(list.unreadable, what, source);
        sink.data(std::move(list.records));
    };
}

// The listener's error as the stream's.
template <typename T>
platform::DocumentStore::ErrorCallback errorInto(state::Emitter<QList<T>> sink)
{
    return [sink](const QString& message) { sink.error(message); };
}

} // namespace ravelin
