#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace ravelin {

// An XML element built in memory and written in canonical form (XML Canonicalization
// 1.0, as the tax authority's IRmark is worked out over): no declaration, no
// indentation, attributes in order of name, every element with a start and an end
// tag, and text and attribute values escaped as canonical XML escapes them. A
// document written this way is its own canonical form, so its digest can be taken
// over the very bytes that are sent.
class XmlElement {
public:
    explicit XmlElement(QString name) : name_(std::move(name)) {}
    XmlElement(QString name, QString text) : name_(std::move(name)), text_(std::move(text)) {}

    const QString& name() const { return name_; }
    // Adds an attribute (the default namespace as "xmlns").
    XmlElement& attribute(QString name, QString value);
    // Adds the child and gives it, for more children (valid until the next child is
    // added here).
    XmlElement& child(XmlElement element);
    XmlElement& child(QString name, QString text) { return child(XmlElement(std::move(name), std::move(text))); }
    // The first child of that name, or none.
    XmlElement* find(const QString& name);
    // Puts the child before the child named `before` (at the end when there is none).
    void insertBefore(const QString& before, XmlElement element);

    QByteArray canonical() const;

private:
    void write(QString& out) const;

    QString name_;
    QString text_;
    QList<QPair<QString, QString>> attributes_;
    std::vector<XmlElement> children_;
};

} // namespace ravelin
