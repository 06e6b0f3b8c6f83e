#include "utils/people/canonical_xml.h"

#include <algorithm>

namespace ravelin {

namespace {

// Text as canonical XML escapes it; an attribute's value escapes its quote and white
// space besides, and leaves ">" as it is.
QString canonicalEscaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'\r':
            out += QStringLiteral("&#xD;");
            break;
        case u'>':
            out += attribute ? QString(c) : QStringLiteral("&gt;");
            break;
        case u'"':
            out += attribute ? QStringLiteral("&quot;") : QString(c);
            break;
        case u'\t':
            out += attribute ? QStringLiteral("&#x9;") : QString(c);
            break;
        case u'\n':
            out += attribute ? QStringLiteral("&#xA;") : QString(c);
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

XmlElement& XmlElement::attribute(QString name, QString value)
{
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
    children_.insert(at, std::move(element));
}

void XmlElement::write(QString& out) const
{
    out += u'<' + name_;
    for (const auto& [name, value] : attributes_)
        out += u' ' + name + QStringLiteral("=\"") + canonicalEscaped(value, true) + u'"';
    out += u'>';
    out += canonicalEscaped(text_, false);
    for (const XmlElement& element : children_)
        element.write(out);
    out += QStringLiteral("</") + name_ + u'>';
}

QByteArray XmlElement::canonical() const
{
    QString out;
    write(out);
    return out.toUtf8();
}

} // namespace ravelin
