/*
 * Builds a tree of elements and writes it out as canonical XML. Callers add attributes, children
 * and text, and canonical() then walks the tree through write() into one string and encodes it as
 * UTF-8. Attributes are kept sorted as they are added, so writing needs no ordering step, while
 * children stay in the order they were placed. Each element owns its children by value in a
 * vector, so adding or inserting one can invalidate references handed out earlier.
 */
#include "utils/people/canonical_xml.h"

#include <algorithm>

namespace ravelin {

namespace {

// Appends the text as canonical XML escapes it; an attribute's value escapes its quote
// and white space besides, and leaves ">" as it is. The runs between escapes are
// appended whole.
void appendEscaped(QString& out, const QString& text, bool attribute)
{
    const QStringView view(text);
    // Start of the run not yet written. For "a&b" the escape at index 1 writes "a" and "&amp;" and
    // moves this to 2, and the append after the loop writes "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        QLatin1String escape;
        switch (view[i].unicode()) {
        case u'&':
            escape = QLatin1String("&amp;");
            break;
        case u'<':
            escape = QLatin1String("&lt;");
            break;
        case u'\r':
            escape = QLatin1String("&#xD;");
            break;
        case u'>':
            if (!attribute)
                escape = QLatin1String("&gt;");
            break;
        case u'"':
            if (attribute)
                escape = QLatin1String("&quot;");
            break;
        case u'\t':
            if (attribute)
                escape = QLatin1String("&#x9;");
            break;
        case u'\n':
            if (attribute)
                escape = QLatin1String("&#xA;");
            break;
        default:
            break;
        }
        if (escape.isEmpty())
            continue;
        out.append(view.sliced(from, i - from));
        out.append(escape);
        from = i + 1;
    }
    out.append(view.sliced(from));
}

} // namespace

XmlElement& XmlElement::attribute(QString name, QString value)
{
    // Sorted again after each addition, so the order of the calls does not matter: adding "b",
    // "xmlns" and "a" gives xmlns, a, b.
    attributes_.append({std::move(name), std::move(value)});
    // Namespace declarations first, then the attributes by name.
    std::stable_sort(attributes_.begin(), attributes_.end(), [](const auto& a, const auto& b) {
        const bool aDeclares = a.first == u"xmlns" || a.first.startsWith(u"xmlns:");
        const bool bDeclares = b.first == u"xmlns" || b.first.startsWith(u"xmlns:");
        if (aDeclares != bDeclares)
            return aDeclares;
        return a.first < b.first;
    });
    return *this;
}

XmlElement& XmlElement::child(XmlElement element)
{
    children_.push_back(std::move(element));
    return children_.back();
}

// Looks at direct children only. The pointer leads into the vector and lasts no longer than a
// reference from child().
XmlElement* XmlElement::find(const QString& name)
{
    for (XmlElement& element : children_) {
        if (element.name_ == name)
            return &element;
    }
    return nullptr;
}

void XmlElement::insertBefore(const QString& before, XmlElement element)
{
    const auto at = std::find_if(
        children_.begin(), children_.end(), [&](const XmlElement& each) { return each.name_ == before; });
    // Shifts the later children and may reallocate, so pointers and references to children taken
    // before this call must not be used after it.
    children_.insert(at, std::move(element));
}

void XmlElement::write(QString& out) const
{
    out.append(u'<');
    out.append(name_);
    for (const auto& [name, value] : attributes_) {
        out.append(u' ');
        out.append(name);
        out.append(QLatin1String("=\""));
        appendEscaped(out, value, true);
        out.append(u'"');
    }
    out.append(u'>');
    // The element's own text comes before its children, wherever they were added.
    appendEscaped(out, text_, false);
    for (const XmlElement& element : children_)
        element.write(out);
    out.append(QLatin1String("</"));
    out.append(name_);
    out.append(u'>');
}

QByteArray XmlElement::canonical() const
{
    QString out;
    write(out);
    return out.toUtf8();
}

} // namespace ravelin
