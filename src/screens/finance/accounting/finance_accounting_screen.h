#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::finance {

// The accounts: the period chips over the tabs "P&L", "Sales", "Balance Sheet", "VAT",
// "Journal" and "Accounts". The chips set the accounting period and are hidden while
// "Sales" (the sales report, which has its own range) is shown. Only the sales tab is
// built; the others are plain pages.
class FinanceAccountingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSalesTab = 1;

    explicit FinanceAccountingScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QWidget* periodChips() const { return chipsRow_; }
    // In the order of the periods.
    const QList<QPushButton*>& chips() const { return chips_; }

private:
    QTabWidget* tabs_ = nullptr;
    QWidget* chipsRow_ = nullptr;
    QList<QPushButton*> chips_;
};

} // namespace ravelin::finance
