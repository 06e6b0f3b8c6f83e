#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <optional>

namespace ravelin {

// Writes compact JSON text straight into a byte buffer, members in the order they are
// written. Much faster than building a document first, which matters for the
// catalogue cache of tens of megabytes.
class JsonTextWriter {
public:
    explicit JsonTextWriter(qsizetype reserve = 0) { out_.reserve(reserve); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(const char* name);
    void key(const QString& name);

    void string(const QString& text);
    void string(const char* latin1);
    void null();
    void boolean(bool value);
    void integer(qint64 value);
    void number(double value);
    // Text that is already valid JSON.
    void raw(const QByteArray& json);

    void optionalString(const char* name, const std::optional<QString>& text)
    {
        key(name);
        text ? string(*text) : null();
    }

    const QByteArray& text() const { return out_; }
    QByteArray take() { return std::move(out_); }

private:
    void separate();
    void open(char c);
    void close(char c);
    void appendEscaped(const QString& text);

    QByteArray out_;
    // One entry per open object or array: whether a value was written in it yet.
    QVarLengthArray<bool, 16> hasValue_;
    bool afterKey_ = false;
};

} // namespace ravelin
