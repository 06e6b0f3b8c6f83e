/*
 * Parses the text of one GraphQL operation into a tree, and evaluates the arguments in that tree
 * against a request's variables. parse builds a Parser, whose document method reads the operation
 * by recursive descent: selectionSet and selection call each other down the nesting, and value
 * reads the arguments. They share one position in the text, which only moves forward. Variables
 * stay unresolved in the tree, so evaluatedArguments needs them passed in. Names and types are not
 * checked against a schema.
 */
#include "fakes/mini_graphql.h"

#include <QJsonArray>

namespace ravelin::fakes::gql {

// Gives plain JSON, going down through lists and objects. An enum comes out as a string, so ACTIVE
// and "ACTIVE" evaluate alike.
QJsonValue Value::evaluate(const QJsonObject& variables) const
{
    switch (kind) {
    case Kind::Literal:
    case Kind::Enum:
        return literal;
    case Kind::Variable:
        // A variable the request leaves out becomes null. Inserting an undefined value into a
        // QJsonObject removes the key, so the argument would vanish instead.
        return variables.value(variable).isUndefined() ? QJsonValue(QJsonValue::Null) : variables.value(variable);
    case Kind::List: {
        QJsonArray array;
        for (const Value& item : items)
            array.append(item.evaluate(variables));
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        for (const auto& member : members)
            object.insert(member.first, member.second.evaluate(variables));
        return object;
    }
    }
    return {};
}

QJsonObject Selection::evaluatedArguments(const QJsonObject& variables) const
{
    QJsonObject args;
    for (const auto& argument : arguments)
        args.insert(argument.first, argument.second.evaluate(variables));
    return args;
}

// Gives the first directive of that name, or nullptr. The pointer leads into this selection's own
// list and must not outlive it.
const Directive* Selection::directive(const QString& wanted) const
{
    for (const Directive& d : directives) {
        if (d.name == wanted)
            return &d;
    }
    return nullptr;
}

namespace {

// Between tokens pos_ rests on the first character of the next one: each method that reads a token
// skips what follows it, which is why peek can test for punctuation directly. A new reading method
// has to keep this rule.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    Operation document()
    {
        skip();
        Operation op;
        // An opening brace is the short form, without keyword, name or variables; those members
        // keep their initial values.
        if (peek() == u'{') {
            op.selections = selectionSet();
        } else {
            op.type = name();
            if (op.type != QLatin1String("query") && op.type != QLatin1String("mutation"))
                fail(QStringLiteral("expected query or mutation"));
            if (isNameStart(peek()))
                op.name = name();
            if (peek() == u'(')
                op.variables = variableDefinitions();
            while (peek() == u'@')
                directive();
            op.selections = selectionSet();
        }
        // Trailing blanks and comments are already skipped, so anything left is more content.
        if (pos_ < s_.size())
            fail(QStringLiteral("only one operation is expected"));
        return op;
    }

private:
    // Reports the offset where the parser stands, which may lie past the offending token if that
    // was already consumed.
    [[noreturn]] void fail(const QString& what) const
    {
        throw SyntaxError(QStringLiteral("Syntax error at %1: %2").arg(pos_).arg(what).toStdString());
    }

    // Gives a null character at the end of the text. It equals no bracket and starts no name, so a
    // loop waiting for a closing bracket runs into a failing name or expect instead of spinning.
    QChar peek() const { return pos_ < s_.size() ? s_.at(pos_) : QChar(); }

    void skip()
    {
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_);
            // Commas count as blank space in GraphQL, so "a, b" and "a b" read the same and the
            // list loops need no separator handling.
            if (c.isSpace() || c == u',') {
                ++pos_;
            } else if (c == u'#') {
                while (pos_ < s_.size() && s_.at(pos_) != u'\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    void expect(QChar c)
    {
        if (peek() != c)
            fail(QStringLiteral("expected '%1'").arg(c));
        ++pos_;
        skip();
    }

    static bool isNameStart(QChar c) { return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

    QString name()
    {
        if (!isNameStart(peek()))
            fail(QStringLiteral("expected a name"));
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (isNameStart(s_.at(pos_)) || s_.at(pos_).isDigit()))
            ++pos_;
        QString n = s_.mid(start, pos_ - start);
        skip();
        return n;
    }

    // Rebuilds the type as text without blanks, calling itself for list elements: "[ ID! ]!" is
    // read as "ID!", then "[ID!]", then "[ID!]!".
    QString type()
    {
        QString t;
        if (peek() == u'[') {
            expect(u'[');
            t = u'[' + type() + u']';
            expect(u']');
        } else {
            t = name();
        }
        if (peek() == u'!') {
            expect(u'!');
            t += u'!';
        }
        return t;
    }

    QList<VariableDefinition> variableDefinitions()
    {
        QList<VariableDefinition> defs;
        expect(u'(');
        while (peek() != u')') {
            expect(u'$');
            VariableDefinition def;
            def.name = name();
            expect(u':');
            def.type = type();
            if (peek() == u'=') {
                expect(u'=');
                value();
            }
            defs.append(def);
        }
        expect(u')');
        return defs;
    }

    QString stringLiteral()
    {
        // Steps over the opening quote without skip, as blanks, commas and # inside a string
        // belong to its text.
        ++pos_;
        QString out;
        while (pos_ < s_.size() && s_.at(pos_) != u'"') {
            QChar c = s_.at(pos_++);
            if (c == u'\\') {
                if (pos_ >= s_.size())
                    fail(QStringLiteral("unterminated string"));
                const QChar e = s_.at(pos_++);
                switch (e.unicode()) {
                case 'n': out += u'\n'; break;
                case 't': out += u'\t'; break;
                case 'r': out += u'\r'; break;
                case 'b': out += u'\b'; break;
                case 'f': out += u'\f'; break;
                case 'u':
                    out += QChar(s_.mid(pos_, 4).toUShort(nullptr, 16));
                    pos_ += 4;
                    break;
                // Covers the quote, the backslash and the slash, which stand for themselves.
                default: out += e;
                }
            } else {
                out += c;
            }
        }
        if (pos_ >= s_.size())
            fail(QStringLiteral("unterminated string"));
        ++pos_;
        skip();
        return out;
    }

    // Picks the form by its first character. A kind is set for variables, lists, objects and
    // enums; strings, numbers, booleans and null fill in the literal and keep the initial kind.
    Value value()
    {
        Value v;
        const QChar c = peek();
        if (c == u'$') {
            expect(u'$');
            v.kind = Value::Kind::Variable;
            v.variable = name();
        } else if (c == u'"') {
            v.literal = stringLiteral();
        } else if (c == u'[') {
            expect(u'[');
            v.kind = Value::Kind::List;
            while (peek() != u']')
                v.items.append(value());
            expect(u']');
        } else if (c == u'{') {
            expect(u'{');
            v.kind = Value::Kind::Object;
            while (peek() != u'}') {
                const QString key = name();
                expect(u':');
                v.members.append({key, value()});
            }
            expect(u'}');
        } else if (c == u'-' || c.isDigit()) {
            // Takes the whole run of characters a number can hold and converts it at once: -1.5e3
            // gives -1500.
            const qsizetype start = pos_;
            ++pos_;
            while (pos_ < s_.size() && (s_.at(pos_).isDigit() || s_.at(pos_) == u'.' || s_.at(pos_) == u'e'
                       || s_.at(pos_) == u'E' || s_.at(pos_) == u'+' || s_.at(pos_) == u'-'))
                ++pos_;
            v.literal = s_.mid(start, pos_ - start).toDouble();
            skip();
        } else {
            // A bare word is a boolean, null or an enum value; name fails here on any other
            // character, the end of the text included.
            const QString word = name();
            if (word == QLatin1String("true") || word == QLatin1String("false")) {
                v.literal = word == QLatin1String("true");
            } else if (word == QLatin1String("null")) {
                v.literal = QJsonValue::Null;
            } else {
                v.kind = Value::Kind::Enum;
                v.literal = word;
            }
        }
        return v;
    }

    QList<QPair<QString, Value>> arguments()
    {
        QList<QPair<QString, Value>> args;
        expect(u'(');
        while (peek() != u')') {
            const QString key = name();
            expect(u':');
            args.append({key, value()});
        }
        expect(u')');
        return args;
    }

    Directive directive()
    {
        expect(u'@');
        Directive d;
        d.name = name();
        if (peek() == u'(')
            d.arguments = arguments();
        return d;
    }

    SelectionSet selectionSet()
    {
        SelectionSet set;
        expect(u'{');
        while (peek() != u'}') {
            // Tested here so that a missing brace is reported as such, before selection would ask
            // for a name.
            if (pos_ >= s_.size())
                fail(QStringLiteral("unterminated selection"));
            set.append(selection());
        }
        expect(u'}');
        return set;
    }

    Selection selection()
    {
        Selection sel;
        // Tested before the name because dots cannot start one. The form read is "... on Product {
        // title }", with the type condition required.
        if (s_.mid(pos_, 3) == QLatin1String("...")) {
            pos_ += 3;
            skip();
            sel.isFragment = true;
            if (name() != QLatin1String("on"))
                fail(QStringLiteral("only inline fragments are understood"));
            sel.typeCondition = name();
            sel.selections = selectionSet();
            return sel;
        }
        // Whether the first name is an alias shows only at the colon: in "total: price" the name
        // total moves to alias and price takes its place.
        sel.name = name();
        if (peek() == u':') {
            expect(u':');
            sel.alias = sel.name;
            sel.name = name();
        }
        if (peek() == u'(')
            sel.arguments = arguments();
        while (peek() == u'@')
            sel.directives.append(directive());
        if (peek() == u'{')
            sel.selections = selectionSet();
        return sel;
    }

    // A reference, not a copy: the text must outlive the parser, as it does in parse, where the
    // parser lasts for one expression.
    const QString& s_;
    qsizetype pos_ = 0;
};

} // namespace

Operation parse(const QString& document) { return Parser(document).document(); }

} // namespace ravelin::fakes::gql
