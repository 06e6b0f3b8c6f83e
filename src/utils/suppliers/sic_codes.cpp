#include "utils/suppliers/sic_codes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtDebug>

#include <mutex>

namespace ravelin {

namespace {

// A JSON value as text: strings as they are, anything else in its compact JSON form.
QString valueText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString withoutLeadingZeros(const QString& code)
{
    qsizetype first = 0;
    while (first < code.size() && code.at(first) == QLatin1Char('0'))
        ++first;
    return code.mid(first);
}

// The process-wide table behind SicCodes: absent until the first ensureLoaded.
struct SharedTable {
    std::mutex mutex;
    std::optional<SicCodeTable> table;
};

SharedTable& shared()
{
    static SharedTable instance;
    return instance;
}

} // namespace

SicCodeTable::SicCodeTable(QHash<QString, QString> descriptions) : descriptions_(std::move(descriptions)) {}

SicCodeTable SicCodeTable::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Industry codes not loaded from" << path << ":" << file.errorString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Industry codes not loaded from" << path << ":" << error.errorString();
        return {};
    }
    if (!document.isObject()) {
        qWarning().noquote() << "Industry codes not loaded from" << path << ": not a JSON object";
        return {};
    }
    const QJsonObject object = document.object();
    QHash<QString, QString> descriptions;
    descriptions.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        descriptions.insert(it.key(), valueText(it.value()));
    return SicCodeTable(std::move(descriptions));
}

std::optional<QString> SicCodeTable::describe(const QString& code) const
{
    const QString trimmed = code.trimmed();
    if (auto it = descriptions_.constFind(trimmed); it != descriptions_.cend())
        return *it;
    if (auto it = descriptions_.constFind(withoutLeadingZeros(trimmed)); it != descriptions_.cend())
        return *it;
    if (trimmed.size() == 4) {
        if (auto it = descriptions_.constFind(QLatin1Char('0') + trimmed); it != descriptions_.cend())
            return *it;
    }
    return std::nullopt;
}

QString SicCodeTable::labelled(const QString& code) const
{
    const auto description = describe(code);
    return description ? code + QStringLiteral(" \u2014 ") + *description : code;
}

void SicCodes::ensureLoaded(const QString& path)
{
    SharedTable& s = shared();
    const std::lock_guard lock(s.mutex);
    if (!s.table)
        s.table = SicCodeTable::load(path);
}

std::optional<QString> SicCodes::describe(const QString& code)
{
    SharedTable& s = shared();
    const std::lock_guard lock(s.mutex);
    return s.table ? s.table->describe(code) : std::nullopt;
}

QString SicCodes::labelled(const QString& code)
{
    SharedTable& s = shared();
    const std::lock_guard lock(s.mutex);
    return s.table ? s.table->labelled(code) : code;
}

} // namespace ravelin
