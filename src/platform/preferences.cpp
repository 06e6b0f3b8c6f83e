/*
 * Keeps typed settings in an INI file through QSettings. Each setter turns its value into text and
 * hands it to store, which puts the type's tag in front and saves. Each getter goes the other way
 * through payload, which gives the text after the tag only if the tag is the one asked for, and
 * then parses it. Every change ends in save, which secures the file's permissions before it syncs.
 */
#include "platform/preferences.h"

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>

namespace ravelin::platform {

namespace {

const QLatin1String kInt("int");
const QLatin1String kDouble("double");
const QLatin1String kBool("bool");
const QLatin1String kString("string");
const QLatin1String kList("list");

} // namespace

Preferences::Preferences() : Preferences(defaultFilePath()) {}

Preferences::Preferences(const QString& filePath)
{
    // The result is not checked here: while the file is absent, the first save creates the folder
    // again through makePrivateFile and throws if it cannot.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    const QString folder = applicationConfigDir();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/preferences.ini");
}

QString Preferences::filePath() const { return settings_->fileName(); }

bool Preferences::contains(const QString& key) const { return settings_->contains(key); }

QStringList Preferences::keys() const { return settings_->allKeys(); }

// For "int:5" asked as "int", the character at index 3 is the colon and the text from index 4,
// "5", is returned. An absent key reads as empty text and fails the length check, which also keeps
// at() in range. "string:" passes and gives an empty text, which is a value.
std::optional<QString> Preferences::payload(const QString& key, QLatin1String type) const
{
    const QString stored = settings_->value(key).toString();
    if (stored.size() <= type.size() || !stored.startsWith(type) || stored.at(type.size()) != u':')
        return std::nullopt;
    return stored.mid(type.size() + 1);
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const auto text = payload(key, kInt);
    // Stays false when there is no payload, so a missing key, another type and an unreadable
    // number all give nothing.
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto text = payload(key, kDouble);
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0;
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const auto text = payload(key, kBool);
    // An empty optional equals neither word, so it falls through to nothing, as does any other
    // spelling such as "True" or "1".
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QString> Preferences::getString(const QString& key) const { return payload(key, kString); }

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const auto text = payload(key, kList);
    if (!text)
        return std::nullopt;
    // Malformed JSON gives a null document, which is not an array, while "[]" gives an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue item : document.array()) {
        // One item that is not text rejects the whole list, so a caller never gets a partial one.
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

void Preferences::setInt(const QString& key, qint64 value) { store(key, kInt, QString::number(value)); }

void Preferences::setDouble(const QString& key, double value)
{
    // The shortest text that reads back as the same double: 0.1 is stored as "double:0.1".
    store(key, kDouble, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void Preferences::setBool(const QString& key, bool value)
{
    store(key, kBool, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Preferences::setString(const QString& key, const QString& value) { store(key, kString, value); }

void Preferences::setStringList(const QString& key, const QStringList& value)
{
    // JSON keeps the item boundaries whatever the items contain: "a,b" and "c" become
    // list:["a,b","c"].
    store(key, kList, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}

void Preferences::remove(const QString& key)
{
    settings_->remove(key);
    save();
}

void Preferences::store(const QString& key, QLatin1String type, const QString& payload)
{
    // The value changes in memory first, so getters already see it even if save then throws.
    settings_->setValue(key, type + u':' + payload);
    save();
}

// The file is created readable by this account only before the first write; later
// writes replace it with one of the same permissions.
void Preferences::save()
{
    // This must come before sync, which would otherwise create an absent file with default
    // permissions.
    try {
        makePrivateFile(settings_->fileName());
    } catch (const Error& e) {
        throw Error(QStringLiteral("The preferences could not be saved: %1").arg(e.message()));
    }
    // sync reports nothing itself; a failed write shows only in status.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw Error(QStringLiteral("The preferences could not be saved to %1")
                        .arg(QDir::toNativeSeparators(settings_->fileName())));
}

} // namespace ravelin::platform
