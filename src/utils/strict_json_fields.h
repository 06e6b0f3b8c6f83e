#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace ravelin {

// Reads the fields of one JSON object kept on disk, refusing a field of the wrong kind:
// each failure throws ravelin::Error with `prefix` (what cannot be read), then `where`
// (whose field) and the field's name, e.g. `The sale journal cannot be read: the sale's
// "tipPence" is not a whole number.` A missing field reads as empty, 0 or false.
class StrictJsonFields {
public:
    StrictJsonFields(QJsonObject object, QString prefix, QString where)
        : object_(std::move(object)), prefix_(std::move(prefix)), where_(std::move(where))
    {
    }

    // The fields of the JSON object `bytes` hold; fails as above where they hold no
    // object (not JSON, or another kind of value).
    static StrictJsonFields ofDocument(QByteArrayView bytes, QString prefix, QString where);

    const QJsonObject& object() const { return object_; }
    bool contains(const QString& key) const { return object_.contains(key); }

    QString text(const QString& key) const;
    std::optional<QString> optionalText(const QString& key) const;
    // A whole number of at most 2^53 in size, as doubles keep them exactly.
    qint64 whole(const QString& key) const;
    bool flag(const QString& key) const;
    std::optional<QJsonObject> object(const QString& key) const;
    QJsonArray array(const QString& key) const;
    // An ISO-8601 time with milliseconds; none when the field is missing.
    std::optional<QDateTime> time(const QString& key) const;
    // The index of the name the field holds among `names`.
    template <std::size_t N>
    int named(const QString& key, const std::array<const char*, N>& names) const
    {
        const QString name = text(key);
        for (std::size_t i = 0; i < N; ++i) {
            if (name == QLatin1String(names[i]))
                return int(i);
        }
        failField(key, QStringLiteral("is not known: ") + name.left(40));
    }

    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failField(const QString& key, const QString& what) const;

private:
    QJsonObject object_;
    QString prefix_;
    QString where_;
};

} // namespace ravelin
