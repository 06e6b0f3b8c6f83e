#pragma once

#include "models/pos/pos_settlement.h"
#include "models/print_result.h"
#include "state/async_value.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::pos {

// The till's End of Day: today's takings from today's settlement, closing the day (the
// card fees and payout estimated), the day's figures printed on the receipt printer,
// and the recent days. The day shown follows the clock: a close asked for after
// midnight redraws on the new day and closes nothing. A close or print that ends after
// the screen has gone is dropped.
class PosSettlementScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosSettlementScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The day shown, "yyyy-MM-dd".
    const QString& shownDay() const { return day_; }
    // Absent while no receipt printer address is set.
    QToolButton* printButton() const { return print_; }
    // Present while today's settlement is open.
    QPushButton* closeButton() const;
    bool isClosing() const { return closing_; }
    bool isPrinting() const { return printing_; }

    void closeDay();
    void printSettlement();

private:
    void rebuild();
    void followDay();
    std::optional<PosSettlement> todays() const;
    QString today() const;
    void addGivenUp(QVBoxLayout* column, QWidget* host);
    void addDay(QVBoxLayout* column, QWidget* host, const QList<PosSettlement>& settlements);

    static QCoro::Task<> runClose(QPointer<PosSettlementScreen> screen, QCoro::Task<PosSettlement> close);
    static QCoro::Task<> runPrint(QPointer<PosSettlementScreen> screen, QCoro::Task<PrintResult> print);

    state::ProviderContainer& container_;
    state::AsyncValue<QList<PosSettlement>> settlements_;
    QString day_;
    bool closing_ = false;
    std::optional<QString> closeError_;
    bool printing_ = false;

    QToolButton* print_ = nullptr;
    ui::BusyButton* close_ = nullptr;
    QWidget* body_ = nullptr;
    QTimer dayCheck_;
};

} // namespace ravelin::pos
