/*
 * Keeps rows_ and entries_ in step, with byKey_ giving the shared position of each key.
 */
#include "providers/area_settings.h"

namespace ravelin {

AreaSettings::AreaSettings() = default;

void AreaSettings::add(SettingEntry entry)
{
    const QString key = entry.row().key;
    if (byKey_.contains(key))
        detail::settingRowFault(entry.row(), "is added twice");
    // The size before the push is the new position: 0 for the first setting.
    byKey_.insert(key, qsizetype(entries_.size()));
    rows_.push_back(entry.row());
    entries_.push_back(std::move(entry));
}

// A second call for the same field replaces its holder.
void AreaSettings::addPart(const QString& field, SettingReload reload) { parts_.insert(field, reload); }

const SettingEntry* AreaSettings::find(const QString& key) const
{
    const auto it = byKey_.constFind(key);
    // The pointer leads into the vector, so a later add may invalidate it.
    return it == byKey_.constEnd() ? nullptr : &entries_[std::size_t(*it)];
}

} // namespace ravelin
