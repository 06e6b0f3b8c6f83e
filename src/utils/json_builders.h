#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

#include <utility>

namespace ravelin {

// JSON objects and arrays built from plain arguments: jsonObject("id", id, "input",
// input). Unlike brace lists they hold no temporary array, so they may sit inside a
// co_await expression (GCC 12 rejects an initializer list that lives across one).
inline void addJsonMembers(QJsonObject&) {}

template <typename V, typename... Rest>
void addJsonMembers(QJsonObject& object, const char* key, V&& value, Rest&&... rest)
{
    object.insert(QLatin1String(key), QJsonValue(std::forward<V>(value)));
    addJsonMembers(object, std::forward<Rest>(rest)...);
}

template <typename... Args>
QJsonObject jsonObject(Args&&... args)
{
    QJsonObject object;
    addJsonMembers(object, std::forward<Args>(args)...);
    return object;
}

template <typename... Values>
QJsonArray jsonArray(Values&&... values)
{
    QJsonArray array;
    (array.append(QJsonValue(std::forward<Values>(values))), ...);
    return array;
}

} // namespace ravelin
