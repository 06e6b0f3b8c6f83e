/*
 * Turns a journaled operation into compact JSON and back, and answers questions about its steps.
 * Steps sit in a list and are found by name; setStep replaces one in place, so the order in which
 * steps were first recorded is kept. Writing builds the object without its inputs and splices
 * their ready-made text in at the end. Reading uses one StrictJsonFields for the whole document
 * and another for each step. Outcomes and states are stored as names from the header's arrays,
 * whose order has to match the enums.
 */
#include "models/operation_entry.h"

#include "utils/strict_json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace ravelin {

namespace {

const QString kPrefix = QStringLiteral("The operation journal cannot be read: ");

// Converts to UTC before formatting, so the text carries a Z: 10:00 at UTC+1 is written as
// 09:00:00.000Z.
QString stamp(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

QJsonValue optionalStamp(const std::optional<QDateTime>& at) { return at ? QJsonValue(stamp(*at)) : QJsonValue(); }

QDateTime requiredTime(const StrictJsonFields& read, const QString& key)
{
    const std::optional<QDateTime> at = read.time(key);
    if (!at)
        read.failField(key, QStringLiteral("is missing"));
    // This relies on failField leaving by exception, since the optional is not tested again.
    return *at;
}

} // namespace

OperationStep OperationEntry::step(const QString& name) const
{
    for (const OperationStep& s : steps) {
        if (s.name == name)
            return s;
    }
    // The default outcome is notStarted, so outcome() needs no case of its own for an unknown
    // name. The result is a copy; a change to it reaches the entry through setStep.
    return OperationStep{name};
}

void OperationEntry::setStep(OperationStep step)
{
    for (OperationStep& s : steps) {
        if (s.name == step.name) {
            // The move comes after the comparison that needs step.name, and the return keeps the
            // moved-from step from being appended below.
            s = std::move(step);
            return;
        }
    }
    steps.append(std::move(step));
}

bool OperationEntry::reachedOutside() const
{
    return std::any_of(steps.begin(), steps.end(), [](const OperationStep& s) {
        // isClaimStep takes the bare name or the name and a colon: a done "workClaim:second" is
        // skipped, a done "workClaimed" counts.
        return s.outcome != OperationStep::Outcome::notStarted && !isClaimStep(s.name);
    });
}

QByteArray OperationEntry::toBytes() const { return toBytes(inputsJson(inputs)); }

QByteArray OperationEntry::inputsJson(const QJsonObject& inputs)
{
    return QJsonDocument(inputs).toJson(QJsonDocument::Compact);
}

QByteArray OperationEntry::toBytes(QByteArrayView inputsJson) const
{
    QJsonArray stepList;
    for (const OperationStep& s : steps) {
        QJsonObject json{{"name", s.name}, {"outcome", QLatin1String(kOperationOutcomeNames[std::size_t(s.outcome)])}};
        if (s.unknownSince)
            json.insert("unknownSince", stamp(*s.unknownSince));
        if (!s.produced.isEmpty())
            json.insert("produced", s.produced);
        stepList.append(json);
    }
    // Without a valid updatedAt the start time is written, because fromBytes requires both times.
    QJsonObject json{{"kind", kind}, {"id", id}, {"label", label}, {"startedAt", stamp(startedAt)},
        {"updatedAt", stamp(updatedAt.isValid() ? updatedAt : startedAt)}, {"steps", stepList},
        {"state", QLatin1String(kOperationStateNames[std::size_t(state)])}};
    if (problem)
        json.insert("problem", *problem);
    if (endedAt)
        json.insert("endedAt", optionalStamp(endedAt));
    if (!givenUpBy.isEmpty())
        json.insert("givenUpBy", givenUpBy);
    if (!givenUpWhy.isEmpty())
        json.insert("givenUpWhy", givenUpWhy);
    // The inputs go in last, as they were given: the rest is an object of several keys, so
    // its text ends with the closing brace.
    QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    bytes.chop(1);
    // The 12 spare bytes cover the 10 of the key text and the closing brace. The inputs are not
    // parsed here, so they must already be one complete JSON object.
    bytes.reserve(bytes.size() + inputsJson.size() + 12);
    bytes.append(",\"inputs\":").append(inputsJson).append('}');
    return bytes;
}

OperationEntry OperationEntry::fromBytes(QByteArrayView bytes)
{
    const StrictJsonFields top = StrictJsonFields::ofDocument(bytes, kPrefix, QStringLiteral("the operation's"));
    OperationEntry entry;
    entry.kind = top.text("kind");
    entry.id = top.text("id");
    if (entry.kind.isEmpty() || entry.id.isEmpty())
        top.fail(QStringLiteral("it names no operation"));
    entry.label = top.text("label");
    entry.startedAt = requiredTime(top, "startedAt");
    entry.updatedAt = requiredTime(top, "updatedAt");
    entry.inputs = top.object("inputs").value_or(QJsonObject());
    for (const QJsonValue& value : top.array("steps")) {
        if (!value.isObject())
            top.fail(QStringLiteral("a step is not an object"));
        const StrictJsonFields read(value.toObject(), kPrefix, QStringLiteral("a step's"));
        OperationStep s;
        s.name = read.text("name");
        if (s.name.isEmpty())
            read.fail(QStringLiteral("a step has no name"));
        // The position in the names array becomes the enum value: "unknown" stands at 1, which is
        // Outcome::unknown.
        s.outcome = OperationStep::Outcome(read.named("outcome", kOperationOutcomeNames));
        s.unknownSince = read.time("unknownSince");
        // toBytes leaves out an empty produced, so an absent one reads back as the same empty
        // object.
        s.produced = read.object("produced").value_or(QJsonObject());
        entry.steps.append(std::move(s));
    }
    entry.problem = top.optionalText("problem");
    entry.state = State(top.named("state", kOperationStateNames));
    entry.endedAt = top.time("endedAt");
    entry.givenUpBy = top.text("givenUpBy");
    entry.givenUpWhy = top.text("givenUpWhy");
    return entry;
}

} // namespace ravelin
