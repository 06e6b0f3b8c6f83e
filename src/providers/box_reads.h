#pragma once

#include "platform/box.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/ordered_box_writer.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The box, when start-up has opened it.
std::optional<platform::Box> openBox(state::ProviderContainer& container, const QString& name);

// What the open box holds under the key (invalid when absent); none when the box is
// not open or cannot be read, which is logged under the source.
std::optional<std::pair<platform::Box, QVariant>> readBox(
    state::ProviderContainer& container, const QString& name, const QString& key, const QString& source);

// The stored text, decoded by read; on any failure the value is kept aside under
// another key, the failure logged, and nothing is given. No value, or empty text,
// gives nothing without a log.
template <typename T, typename Read>
std::optional<T> decodeOrSetAside(OrderedBoxWriter& writer, const std::pair<platform::Box, QVariant>& stored,
    const QString& key, const QString& source, Read read)
{
    const QVariant& value = stored.second;
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return std::nullopt;
    try {
        if (value.typeId() != QMetaType::QString)
            throw Error(QStringLiteral("The stored value is not text."));
        return read(value.toString().toUtf8());
    } catch (...) {
        platform::CrashLog::record(
            errorMessage(std::current_exception()) + QStringLiteral(" It is kept aside in the box."), QString(), source);
        writer.setAside(stored.first, key, value);
        return std::nullopt;
    }
}

} // namespace ravelin
