/*
 * Builds JSON text by appending tokens to one buffer. Keys, values and opening brackets first call
 * separate(), which decides on a comma from a stack with one flag per open container and from
 * whether a key was just written. Nesting is not checked: the caller must pair each begin with its
 * end and write a key before each object member.
 */
#include "utils/json_text_writer.h"

#include <QLocale>

#include <cmath>

namespace ravelin {

// In {"a":1,"b":2} the key "a" finds no earlier value and sets the flag, the 1 follows its key and
// so gets no comma, and the key "b" finds the flag set and gets one.
void JsonTextWriter::separate()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasValue_.isEmpty()) {
        if (hasValue_.back())
            out_.append(',');
        hasValue_.back() = true;
    }
}

void JsonTextWriter::open(char c)
{
    separate();
    out_.append(c);
    hasValue_.append(false);
}

void JsonTextWriter::close(char c)
{
    // Needs an open container. The flag beneath was already set when this one opened, so the next
    // sibling gets its comma.
    hasValue_.removeLast();
    out_.append(c);
}

void JsonTextWriter::key(const char* name)
{
    separate();
    out_.append('"');
    // Copied without escaping, so the name must hold no quotes, backslashes or control characters;
    // the QString overload escapes.
    out_.append(name);
    out_.append("\":");
    afterKey_ = true;
}

void JsonTextWriter::key(const QString& name)
{
    separate();
    appendEscaped(name);
    out_.append(':');
    afterKey_ = true;
}

void JsonTextWriter::string(const QString& text)
{
    separate();
    appendEscaped(text);
}

void JsonTextWriter::string(const char* latin1)
{
    string(QString::fromLatin1(latin1));
}

void JsonTextWriter::null()
{
    separate();
    out_.append("null");
}

void JsonTextWriter::boolean(bool value)
{
    separate();
    out_.append(value ? "true" : "false");
}

void JsonTextWriter::integer(qint64 value)
{
    separate();
    out_.append(QByteArray::number(value));
}

void JsonTextWriter::number(double value)
{
    separate();
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) {
        out_.append("null");
        return;
    }
    // The shortest digits that read back as the same double, so 0.1 stays "0.1".
    out_.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void JsonTextWriter::raw(const QByteArray& json)
{
    separate();
    out_.append(json);
}

void JsonTextWriter::appendEscaped(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out_.append('"');
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = p + text.size();
    while (p < end) {
        // Runs of plain ASCII go in one append.
        const char16_t* run = p;
        while (p < end && *p >= 0x20 && *p < 0x80 && *p != u'"' && *p != u'\\')
            ++p;
        if (p > run) {
            const qsizetype n = p - run;
            const qsizetype at = out_.size();
            out_.resize(at + n);
            char* dst = out_.data() + at;
            for (qsizetype i = 0; i < n; ++i)
                dst[i] = char(run[i]);
        }
        if (p == end)
            break;
        const char16_t c = *p;
        if (c == u'"' || c == u'\\') {
            out_.append('\\');
            out_.append(char(c));
            ++p;
        } else if (c < 0x20) {
            switch (c) {
            case u'\n': out_.append("\\n"); break;
            case u'\r': out_.append("\\r"); break;
            case u'\t': out_.append("\\t"); break;
            case u'\b': out_.append("\\b"); break;
            case u'\f': out_.append("\\f"); break;
            default:
                out_.append("\\u00");
                out_.append(hex[c >> 4]);
                out_.append(hex[c & 0xf]);
            }
            ++p;
        } else {
            // Everything else goes as UTF-8; a lone surrogate becomes U+FFFD, as
            // QString's own conversion does.
            const char16_t* start = p;
            // The whole non-ASCII run is converted at once, so a surrogate pair is not split
            // between two conversions.
            while (p < end && *p >= 0x80)
                ++p;
            out_.append(QStringView(start, p - start).toUtf8());
        }
    }
    out_.append('"');
}

} // namespace ravelin
