#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace ravelin::fakes::gql {

// A GraphQL syntax error, with the position in the document.
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An argument or directive value as written: a literal, a variable, a list or an
// object of values.
struct Value {
    enum class Kind { Literal, Variable, List, Object, Enum };
    Kind kind = Kind::Literal;
    QJsonValue literal; // Literal; Enum holds its name as text
    QString variable;
    QList<Value> items;
    QList<QPair<QString, Value>> members;

    // The value with the variables substituted.
    QJsonValue evaluate(const QJsonObject& variables) const;
};

struct Directive {
    QString name;
    QList<QPair<QString, Value>> arguments;
};

struct Selection;
using SelectionSet = QList<Selection>;

// A field, or an inline fragment (`... on Type { … }`) when typeCondition is set.
struct Selection {
    QString alias; // empty when the field has none
    QString name;
    QList<QPair<QString, Value>> arguments;
    QList<Directive> directives;
    SelectionSet selections;
    QString typeCondition;
    bool isFragment = false;

    QString responseKey() const { return alias.isEmpty() ? name : alias; }
    QJsonObject evaluatedArguments(const QJsonObject& variables) const;
    const Directive* directive(const QString& name) const;
};

struct VariableDefinition {
    QString name;
    QString type; // as written, e.g. "[ID!]!"
};

struct Operation {
    QString type = QStringLiteral("query"); // "query" or "mutation"
    QString name;
    QList<VariableDefinition> variables;
    SelectionSet selections;
};

// Parses a document holding one operation; throws SyntaxError.
Operation parse(const QString& document);

} // namespace ravelin::fakes::gql
