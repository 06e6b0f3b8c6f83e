#pragma once

#include "models/stock/stock_take_session.h"

#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QScrollArea;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::stock_take {

// The daily spot checks: on opening, today's are made where due; then the checks of
// today (and those still in progress from earlier days) and the finished ones of the
// last fourteen days, each with its progress and a button to count or to the report.
class SpotCheckScreen : public QWidget {
    Q_OBJECT
public:
    explicit SpotCheckScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Today's checks: the active and today's lists as one, earliest first.
    static QList<StockTakeSession> todaysChecks(const QList<StockTakeSession>& active, const QList<StockTakeSession>& today);
    // The other spot checks started within 14 days before now, newest first, by local day.
    static QList<std::pair<QString, QList<StockTakeSession>>> recentHistory(
        const QList<StockTakeSession>& all, const QList<StockTakeSession>& todays, const QDateTime& now);

protected:
    bool event(QEvent* event) override;

private:
    QCoro::Task<> ensureToday();
    void redraw();
    QWidget* checkCard(const StockTakeSession& session, QWidget* parent);

    state::ProviderContainer& container_;
    bool generating_ = false;
    bool shownOnce_ = false;
    ui::ProgressRing* busy_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace ravelin::stock_take
