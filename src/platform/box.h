#pragma once

#include "platform/error.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {

struct BoxSlot;

// Changes to one box made together by Box::apply: all of them, in order, or none.
class BoxBatch {
public:
    void put(QString key, QVariant value) { steps_.append({Step::Put, std::move(key), std::move(value)}); }
    void remove(QString key) { steps_.append({Step::Remove, std::move(key), {}}); }
    // Removes every key that starts with the prefix.
    void removePrefixed(QString prefix) { steps_.append({Step::RemovePrefixed, std::move(prefix), {}}); }
    bool isEmpty() const { return steps_.isEmpty(); }

private:
    friend class Box;
    struct Step {
        enum Kind { Put, Remove, RemovePrefixed } kind;
        QString key;
        QVariant value;
    };
    QList<Step> steps_;
};

// A failure to read or write a local box, or to use one that is not open.
class BoxError : public Error {
public:
    using Error::Error;
};

// A handle on one named key-value box of the BoxStore. Values are untyped: null, bool,
// integer (read back as qint64), double, text, bytes, and lists and maps of these;
// each reads back as the kind it was written as. An absent key reads as an invalid
// QVariant, a stored null as a valid null one. Every call on a box that is not open
// throws BoxError. Handles are cheap to copy and may be used from any thread; calls on
// one box are serialised. A handle keeps its box's file open while it lives.
class Box {
public:
    const QString& name() const noexcept { return name_; }
    bool isOpen() const;

    QVariant get(const QString& key) const;
    void put(const QString& key, const QVariant& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    // The keys in the order they were first written.
    QStringList keys() const;
    void clear();
    // Runs the batch in one transaction.
    void apply(const BoxBatch& batch);
    // Visits every entry whose key starts with the prefix, in the order of keys(): its
    // key and its bytes, both valid only during the call (the bytes none when it holds
    // another kind of value). Other calls on the box wait until the visit ends.
    void forEachBytes(const QString& prefix,
        const std::function<void(QUtf8StringView key, std::optional<QByteArrayView> bytes)>& visit) const;

private:
    friend class BoxStore;
    Box(QString name, std::shared_ptr<BoxSlot> slot) : name_(std::move(name)), slot_(std::move(slot)) {}

    QString name_;
    std::shared_ptr<BoxSlot> slot_;
};

} // namespace ravelin::platform
