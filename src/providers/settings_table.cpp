/*
 * Looks up setting rows by key or document field with linear scans, and turns a row's default into
 * a typed value.
 */
#include "providers/settings_table.h"

#include <QString>

#include <algorithm>

namespace ravelin {

QVariant SettingRow::defaultValue() const
{
    switch (kind) {
    case SettingKind::Text:
        return QString(defaultText);
    case SettingKind::Flag:
        return defaultNumber != 0;
    case SettingKind::Whole:
        // Cast so that the value is an integer, 120 and not 120.0, as a Whole setting requires.
        return qint64(defaultNumber);
    case SettingKind::Fraction:
        return defaultNumber;
    }
    return {};
}

namespace detail {
void settingRowFault(const SettingRow& row, const char* fault)
{
    qFatal("The setting %s %s", row.key.data(), fault);
}
} // namespace detail

QString trimmedText(QString text) { return text.trimmed(); }

const SettingRow* findSetting(SettingsTable table, QStringView key)
{
    for (const SettingRow& row : table) {
        // The pointer leads into the table itself and is valid only as long as its rows are. With
        // duplicate keys the first row wins.
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

std::optional<QLatin1String> pushedField(SettingsTable table, QStringView key)
{
    const SettingRow* row = findSetting(table, key);
    // An UploadOnly row is treated like an unknown key, although it has a field:
    // "sales_monitor_interval" gives nothing.
    if (!row || row->sharing != Sharing::Pushed)
        return std::nullopt;
    return row->field;
}

bool isSecretField(SettingsTable table, QStringView field)
{
    return std::ranges::any_of(table, [field](const SettingRow& row) { return row.secret && row.field == field; });
}

} // namespace ravelin
