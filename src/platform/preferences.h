#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace ravelin::platform {

// The device's own settings in an INI file. INI keeps only text, so each value is
// stored with its type ("int:5", "double:2.5", "bool:true", "string:…", "list:[…]");
// a getter asked for another type than the stored one gives nothing, and the caller
// then uses its default. An absent key gives nothing too, while an empty text or list
// is a value. Every write reaches the file before it returns; a write that cannot be
// saved throws Error. The file is readable by this account only. Secrets never go
// here: they belong in the SecureStore.
class Preferences {
public:
    // The preferences of this user in the application's configuration folder.
    Preferences();
    explicit Preferences(const QString& filePath);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    ~Preferences();

    static QString defaultFilePath();
    QString filePath() const;

    bool contains(const QString& key) const;
    QStringList keys() const;

    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);

private:
    std::optional<QString> payload(const QString& key, QLatin1String type) const;
    void store(const QString& key, QLatin1String type, const QString& payload);
    void save();

    std::unique_ptr<QSettings> settings_;
};

} // namespace ravelin::platform
