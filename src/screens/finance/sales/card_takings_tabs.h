#pragma once

#include "models/pos/pos_settlement.h"
#include "models/pos/stripe_payout.h"
#include "providers/sales/sales_by_channel_provider.h"
#include "state/async_value.h"
#include "utils/sales/day_reconciliation.h"

#include <QFrame>
#include <QWidget>

#include <functional>

namespace ravelin::sales {

class HistoryList;

// A month of card takings: the number of trading days and the total, expanding to one
// row per day, newest first.
class StripeMonthTile : public QFrame {
    Q_OBJECT
public:
    StripeMonthTile(TakingsMonth month, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TakingsMonth month_;
    bool expanded_ = false;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
};

// The payouts to the bank: those on the way, soonest first, and the 30 latest paid.
class PayoutsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaidShown = 30;

    PayoutsSection(const QList<StripePayout>& payouts, bool loading, const QString& error, std::function<void()> retry,
        QWidget* parent = nullptr);
};

// The Stripe tab: what the shop's card reader charged, month by month, and its payouts,
// drawn from the takings and payouts given.
class StripeTab : public QWidget {
    Q_OBJECT
public:
    StripeTab(std::function<void()> retryTakings, std::function<void()> retryPayouts, QWidget* parent = nullptr);

    void present(const state::AsyncValue<StripeDailyTakings>& takings, const state::AsyncValue<QList<StripePayout>>& payouts);
    HistoryList* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // Drawn now when shown, else when next shown.
    void redraw();

    bool stale_ = false;

    std::function<void()> retryTakings_;
    std::function<void()> retryPayouts_;
    state::AsyncValue<StripeDailyTakings> takings_;
    state::AsyncValue<QList<StripePayout>> payouts_;
    HistoryList* list_ = nullptr;
};

// One reconciled day: date, recorded card sales, the reader's charge, units on £0.00
// orders and custom sales; a full row of a flagged day adds its tint and findings.
class ReconcileRow : public QFrame {
    Q_OBJECT
public:
    ReconcileRow(const ReconcileDay& day, bool compact, QWidget* parent = nullptr);
};

// The Reconcile tab: each day's card takings against the card sales recorded on this
// program's channels (the till's cash of the day taken off first, from the settlements
// given), the flagged days first, then the 60 newest.
class ReconcileTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDaysShown = 60;

    explicit ReconcileTab(std::function<void()> retry, QWidget* parent = nullptr);

    // The days from `since`, where the card takings begin.
    void present(const state::AsyncValue<ChannelHistory>& channels, const state::AsyncValue<StripeDailyTakings>& takings,
        const state::AsyncValue<QList<PosSettlement>>& settlements, const QDate& since);
    HistoryList* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // Drawn now when shown, else when next shown.
    void redraw();

    bool stale_ = false;

    std::function<void()> retry_;
    state::AsyncValue<ChannelHistory> channels_;
    state::AsyncValue<StripeDailyTakings> takings_;
    state::AsyncValue<QList<PosSettlement>> settlements_;
    QDate since_;
    HistoryList* list_ = nullptr;
};

} // namespace ravelin::sales
