#pragma once

#include "providers/setting_codec.h"
#include "providers/settings_table.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace ravelin::platform {
class Preferences;
}

namespace ravelin {

// What the registry keeps of one setting: its row, the holder to reload once the store
// configuration has been applied (none for a setting read only where it is needed), and
// how that holder keeps a value, so that one applied from the document is kept as one
// set on this device.
class SettingEntry {
public:
    template <typename T>
    static SettingEntry of(const SettingRowOf<T>& row, SettingReload reload);

    const SettingRow& row() const { return row_; }
    SettingReload reload() const { return reload_; }
    // The value read as the holder's type, normalised, and given back as the row's kind.
    QVariant normalised(const QVariant& value) const { return normalise_(value); }
    // Stores a value of the row's kind in the preferences through the holder's codec.
    void store(platform::Preferences& prefs, const QVariant& value) const { store_(prefs, QString(row_.key), value); }

private:
    SettingRow row_;
    SettingReload reload_ = nullptr;
    std::function<QVariant(const QVariant&)> normalise_;
    void (*store_)(platform::Preferences&, const QString&, const QVariant&) = nullptr;
};

// The settings section of the area registry: every setting of the application, one row
// each with its holder, the kernel's own first (the store connection, the online-store
// app's credentials, the branding and the business details), then each area's in the
// order the areas add themselves. Keys are unique. Beside the rows it keeps the holders
// of the parts of the store configuration that are not settings of their own (the
// shop hours, the location roles), by their field of the document.
class AreaSettings {
public:
    AreaSettings();
    AreaSettings(const AreaSettings&) = delete;
    AreaSettings& operator=(const AreaSettings&) = delete;

    // A row whose holder is the provider Holder.
    template <const auto& Holder, typename T>
    void add(const SettingRowOf<T>& row)
    {
        add(SettingEntry::of(row, &reloadHolder<Holder>));
    }
    // A row that no holder shows: it is read where it is needed.
    template <typename T>
    void addUnheld(const SettingRowOf<T>& row)
    {
        add(SettingEntry::of(row, nullptr));
    }
    // The holder to reload once the document's field has been applied.
    void addPart(const QString& field, SettingReload reload);

    SettingsTable table() const { return rows_; }
    // The entry of a key; none when no area has added it.
    const SettingEntry* find(const QString& key) const;
    // The holder of a part of the document; none when no area shows it.
    SettingReload partReload(const QString& field) const { return parts_.value(field); }

private:
    void add(SettingEntry entry);

    std::vector<SettingRow> rows_;
    std::vector<SettingEntry> entries_;
    QHash<QString, qsizetype> byKey_;
    QHash<QString, SettingReload> parts_;
};

template <typename T>
SettingEntry SettingEntry::of(const SettingRowOf<T>& row, SettingReload reload)
{
    using Codec = SettingCodec<T>;
    if (row.kind != Codec::kind)
        detail::settingRowFault(row, "is held as another kind than its row gives");
    SettingEntry entry;
    entry.row_ = row;
    entry.reload_ = reload;
    entry.normalise_ = [normalise = row.normalise](const QVariant& value) {
        T held = Codec::fromValue(value);
        return Codec::toValue(normalise ? normalise(std::move(held)) : held);
    };
    entry.store_ = [](platform::Preferences& prefs, const QString& key, const QVariant& value) {
        Codec::store(prefs, key, Codec::fromValue(value));
    };
    return entry;
}

} // namespace ravelin
