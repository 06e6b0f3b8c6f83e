#include "models/suppliers/due_diligence_check.h"

#include <QRegularExpression>

namespace ravelin {

namespace {

constexpr int kReviewAfterDays = 183;

QString firstWord(const QString& lowerName)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    for (const QString& piece : lowerName.split(separators, Qt::SkipEmptyParts)) {
        if (piece.size() > 2)
            return piece;
    }
    return {};
}

} // namespace

QDateTime DueDiligenceCheck::nextReviewDue() const
{
    const QDateTime local = checkedAt.toLocalTime();
    const QTime time(local.time().hour(), local.time().minute());
    return QDateTime(local.date().addDays(kReviewAfterDays), time);
}

bool DueDiligenceCheck::nameLooksMismatched() const
{
    if (!hmrcName)
        return false;
    const QString held = hmrcName->trimmed().toLower();
    const QString ours = supplierName.trimmed().toLower();
    if (held.isEmpty() || ours.isEmpty())
        return false;
    if (held.contains(ours) || ours.contains(held))
        return false;
    const QString heldWord = firstWord(held);
    const QString ourWord = firstWord(ours);
    return !heldWord.isEmpty() && !ourWord.isEmpty() && heldWord != ourWord;
}

} // namespace ravelin
