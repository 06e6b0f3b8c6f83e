#pragma once

#include "models/operation_entry.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Every operation this device began and has not finished (an invoice's commit or its
// rollback, a purchase order's receipt, a reorder order), whatever screen began it and
// whether it was stopped by a failure, a kill or a closed window: each with what it is,
// when it began, what stopped it and the record it was frozen with, and "Finish" and
// "Give up". The list follows the journal as it changes; one operation's work at a
// time runs from here, its buttons off meanwhile.
class OpenWorkScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Open Work");
    static inline const QString kEmptyText = QStringLiteral("No unfinished work on this device.");
    static inline const QString kGiveUpTitle = QStringLiteral("Give up this work?");
    static inline const QString kGiveUpReason = QStringLiteral("Given up from Open Work");
    static inline const QString kFinishFailed = QStringLiteral("Could not finish: ");
    static inline const QString kGiveUpFailed = QStringLiteral("Could not give up: ");

    explicit OpenWorkScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuild();
    // Finishes the operation, or gives it up; what went wrong shows on its card.
    QCoro::Task<> run(OperationEntry entry, bool givingUp);

    state::ProviderContainer& container_;
    QVBoxLayout* rows_ = nullptr;
    // The operations (by journal key) whose work runs now, and what the last try of each
    // failed with.
    QSet<QString> busy_;
    QHash<QString, QString> failures_;
};

} // namespace ravelin
