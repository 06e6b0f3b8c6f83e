#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace ravelin {

// The stored fields that hold the id of a record of another collection, each added by
// the area that stores them, so that a record is deleted only while nothing names it.
class RecordReferences {
public:
    struct Field {
        QString collection;
        QString field;

        bool operator==(const Field&) const = default;
    };

    // Documents of `collection` hold the id of a record of `named` in `field`.
    void add(const QString& named, QString collection, QString field);
    // Every field that names a record of `named`, in the order added.
    QList<Field> naming(const QString& named) const;

private:
    QList<std::pair<QString, Field>> fields_;
};

} // namespace ravelin
