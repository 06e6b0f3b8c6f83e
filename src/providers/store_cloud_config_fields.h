#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>
#include <span>

namespace ravelin::platform {
class Preferences;
}

namespace ravelin {

// The kind of value a field of the store configuration document holds. Applying it
// takes only a value of that kind: a non-empty text, true or false, an integer (never
// 120.0), or for the fractional fields any number.
enum class CloudFieldKind { Text, Flag, Whole, Fraction };

// Where each device keeps its copy of a field.
enum class DeviceCopy { Preference, SecureStore };

// One setting mirrored through the store configuration document: the key of the
// device's copy (a preference, or an entry of the secure store), the document field,
// and what a full upload writes when the device holds no value.
struct CloudConfigField {
    QLatin1String prefKey;
    QLatin1String field;
    CloudFieldKind kind;
    DeviceCopy copy = DeviceCopy::Preference;
    // False: the field is left out of an upload when the device holds none.
    bool uploadWhenAbsent = true;
    // The upload's value when the device holds none: 0 or 1 for a flag, the number for
    // a whole or fractional field; a text uploads "".
    double uploadDefault = 0;
};

// Every setting field of the document, in the document's order: the first 32 are
// pushed as soon as they change, the last six travel only with a full upload.
extern const std::array<CloudConfigField, 38> kCloudConfigFields;

// The settings pushed one at a time, in order: preference key → document field. A
// setting whose key is not here never reaches the document on its own.
extern const std::span<const CloudConfigField, 32> kSyncedPrefsToCloudField;

// The field a pushed setting goes to, or nothing when the key is not shared.
std::optional<QLatin1String> syncedCloudField(const QString& prefKey);

bool isText(const QVariant& value);
bool isInteger(const QVariant& value);

// Whether a value of the document may replace the device's copy: a non-empty text, a
// flag, an integer, or for a fractional field any number.
bool appliesTo(const CloudConfigField& field, const QVariant& value);
// Stores an applicable value in the preferences as the field's kind.
void storePreference(platform::Preferences& prefs, const CloudConfigField& field, const QVariant& value);
// The device's copy of a preference-held field read as its kind; nothing when absent
// or stored as another kind.
std::optional<QVariant> preferenceValue(const platform::Preferences& prefs, const CloudConfigField& field);
// What an upload writes for the field when the device holds none.
QVariant uploadDefault(const CloudConfigField& field);

// The entry of the shopHours map for a weekday (1 = Monday) and "open", "start" or "end".
QString shopHoursEntry(int day, QStringView part);

// The locationRoles map as the JSON text the device keeps. The document gives its maps
// back with their keys sorted, so the members of "roles" and "defaults" come in key
// order; the top-level members take the order the device writes, unknown ones last.
QByteArray locationRolesJson(const QVariantMap& roles);
// The stored JSON text as the locationRoles map, when it holds a JSON object.
std::optional<QVariantMap> locationRolesMap(const std::optional<QString>& text);

} // namespace ravelin
