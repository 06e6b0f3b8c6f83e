/*
 * Reads values from the container's boxes, giving nothing when the box is not open. readBox()
 * builds on openBox() and returns the box together with the value, so that decodeOrSetAside can
 * write a bad value aside in the same box.
 */
#include "providers/box_reads.h"

#include "platform/box_store.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

std::optional<platform::Box> openBox(state::ProviderContainer& container, const QString& name)
{
    platform::BoxStore* boxes = container.read(boxStoreProvider);
    if (!boxes)
        return std::nullopt;
    platform::Box box = boxes->box(name);
    return box.isOpen() ? std::optional<platform::Box>(std::move(box)) : std::nullopt;
}

std::optional<std::pair<platform::Box, QVariant>> readBox(
    state::ProviderContainer& container, const QString& name, const QString& key, const QString& source)
{
    std::optional<platform::Box> box = openBox(container, name);
    if (!box)
        return std::nullopt;
    try {
        // Read into a local first, because the next line moves the box away.
        QVariant value = box->get(key);
        return std::make_pair(std::move(*box), std::move(value));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), source);
        return std::nullopt;
    }
}

} // namespace ravelin
