#pragma once

#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace ravelin::platform {

struct BoxSlot;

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

private:
    friend class BoxStore;
    Box(QString name, std::shared_ptr<BoxSlot> slot) : name_(std::move(name)), slot_(std::move(slot)) {}

    QString name_;
    std::shared_ptr<BoxSlot> slot_;
};

} // namespace ravelin::platform
