#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

// One step of a journaled operation: a write to the online store or the shared store.
// Not started; started with its outcome unknown (the program may have ended, or the
// answer been lost, after the request left: it is looked for before it is sent again);
// or done, with what it produced (an id, a name, a code).
struct OperationStep {
    enum class Outcome { notStarted, unknown, done };

    QString name;
    Outcome outcome = Outcome::notStarted;
    // When the outcome became unknown: a look-up waits only for what is left of the
    // pauses since then.
    std::optional<QDateTime> unknownSince;
    QJsonObject produced;

    bool operator==(const OperationStep&) const = default;
};

inline constexpr std::array<const char*, 3> kOperationOutcomeNames = {"notStarted", "unknown", "done"};

// One operation that makes several outside or shared writes, as the journal keeps it on
// disk: its kind and stable id (the store's id where there is one, never an id made
// afresh at each start), what staff see it as, its frozen inputs, each step's outcome,
// the last failure in words and how it ended: still open, done, or given up by a person
// (who, when and why).
struct OperationEntry {
    enum class State { open, done, givenUp };
    // The steps that record the kernel's claims on the operation's work
    // (providers/work_claims.h) are named with this, and ":" and the claim's role for a
    // second claim: taking a claim is not the work, so it does not count as reaching the
    // store.
    static inline const QString kWorkClaimStep = QStringLiteral("workClaim");
    static bool isClaimStep(const QString& name)
    {
        return name == kWorkClaimStep || (name.startsWith(kWorkClaimStep) && name.at(kWorkClaimStep.size()) == u':');
    }

    QString kind;
    QString id;
    QString label;
    QDateTime startedAt;
    QDateTime updatedAt;
    QJsonObject inputs;
    QList<OperationStep> steps;
    std::optional<QString> problem;
    State state = State::open;
    std::optional<QDateTime> endedAt;
    QString givenUpBy;
    QString givenUpWhy;

    bool operator==(const OperationEntry&) const = default;

    // "<kind>:<id>", the entry's key in the journal.
    QString key() const { return keyOf(kind, id); }
    static QString keyOf(const QString& kind, const QString& id) { return kind + QLatin1Char(':') + id; }

    bool isOpen() const { return state == State::open; }
    // The step of that name; a step never recorded is not started.
    OperationStep step(const QString& name) const;
    OperationStep::Outcome outcome(const QString& name) const { return step(name).outcome; }
    // Replaces the step of that name, or adds it after the others.
    void setStep(OperationStep step);
    // True when any step may have reached the store: one done or unknown, other than
    // the claim's.
    bool reachedOutside() const;

    // Compact JSON. fromBytes reads what toBytes wrote and throws ravelin::Error with a
    // readable message on anything else (not JSON, a field of the wrong kind, an outcome
    // or state it does not know, no kind or id).
    QByteArray toBytes() const;
    // The same with the inputs given already as compact JSON (`inputsJson(inputs)`), for
    // a writer that keeps them from one write of the entry to the next.
    QByteArray toBytes(QByteArrayView inputsJson) const;
    static QByteArray inputsJson(const QJsonObject& inputs);
    static OperationEntry fromBytes(QByteArrayView bytes);
};

inline constexpr std::array<const char*, 3> kOperationStateNames = {"open", "done", "givenUp"};

} // namespace ravelin
