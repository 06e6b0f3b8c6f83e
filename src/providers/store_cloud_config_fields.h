#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ravelin::platform {
class Preferences;
}

namespace ravelin {

struct SettingRow;

// How the store configuration mirror reads and writes the values of shared settings.

bool isText(const QVariant& value);
bool isInteger(const QVariant& value);

// Whether a value of the document may replace the device's copy: a non-empty text, a
// flag, an integer, or for a fraction any number.
bool appliesTo(const SettingRow& row, const QVariant& value);
// The device's copy of a preference-held setting read as its kind; nothing when absent
// or stored as another kind.
std::optional<QVariant> preferenceValue(const platform::Preferences& prefs, const SettingRow& row);

// The locationRoles map as the JSON text the device keeps. The document gives its maps
// back with their keys sorted, so the members of "roles" and "defaults" come in key
// order; the top-level members take the order the device writes, unknown ones last.
QByteArray locationRolesJson(const QVariantMap& roles);
// The stored JSON text as the locationRoles map, when it holds a JSON object.
std::optional<QVariantMap> locationRolesMap(const std::optional<QString>& text);

} // namespace ravelin
