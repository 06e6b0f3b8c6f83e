#pragma once

#include "platform/cloud/firestore_names.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/query.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin::fakes {

// A request the fake database refuses, with the status it answers.
struct WireError {
    int code;
    QString status;
    QString message;
};

// The segments of a field path as the database writes them ("a.`b.c`").
QStringList parseFieldPath(const QString& text);

// One write of a commit, read from its JSON as the database documents it.
struct WireWrite {
    QString path;
    bool isDelete = false;
    QVariantMap fields;
    std::optional<QList<QStringList>> mask;
    struct Transform {
        QStringList path;
        platform::FieldTransform transform;
    };
    QList<Transform> transforms;
    std::optional<bool> mustExist;
    std::optional<QString> updateTime;
};

// Throw WireError for what the database would refuse.
WireWrite parseWrite(const QJsonObject& json, const platform::FirestoreNames& names);
// The query of a runQuery body sent to `parent` (a resource name).
platform::Query parseQuery(const QJsonObject& body, const QString& parent, const platform::FirestoreNames& names);

// Applies the write to the document as the database does: the fields replace the
// document, or only the masked fields (a masked field absent from the fields is
// removed); then the transforms, in order. `serverTime` is the commit time. Gives the
// value of each transformed field.
QVariantList applyWireWrite(const WireWrite& write, std::optional<QVariantMap>& document, const QDateTime& serverTime);

} // namespace ravelin::fakes
