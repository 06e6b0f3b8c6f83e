#pragma once

#include "models/sales/monthly_income.h"

#include <QList>
#include <QTimer>
#include <QWidget>

namespace ravelin::sales {

// The six newest months of income above the history's tabs: where the money was taken,
// the total, the card reader's share, what the bar took and, when costs are known, cost
// of goods, gross and net; while the months are still being worked out, a line saying so.
class IncomeByMonthSummary : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMonthsShown = 6;

    explicit IncomeByMonthSummary(QWidget* parent = nullptr);

    // The months, newest first, and whether they are still being worked out. What they
    // show is built on a later turn of the event loop; until then the panel shows what it
    // showed before.
    void present(const QList<MonthlyIncome>& months, bool loading);
    // Whether the panel shows the months last presented.
    bool isBuilt() const { return !build_.isActive(); }

private:
    void rebuild();
    void fill();

    QList<MonthlyIncome> months_;
    bool loading_ = true;
    // A zero timer, not a posted call: the build then waits for a turn of its own rather
    // than running in the same pass as what the showing posted.
    QTimer build_;
    QWidget* body_ = nullptr;
};

} // namespace ravelin::sales
