#pragma once

#include "screens/finance/stock/unfinished_banner.h"
#include "utils/stock/missing_cost.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ravelin::platform {
class OneShotTimer;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::finance_stock {

class MissingCostRowDelegate;
class MissingCostRowModel;

// Every variant without a cost price, with why it matters, filtered by the count chips,
// the search and the bar switch, and fixed one at a time or from the supplier prices of
// all shown: each cost is written to the online store and then into the cached
// catalogue, after which the variant leaves the list.
class FinanceMissingCostScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceMissingCostScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~FinanceMissingCostScreen() override;

    // Writes the cost to the item's inventory item, then into the catalogue; whether it
    // was saved. Nothing for a cost not above 0.
    QCoro::Task<bool> setCost(MissingCostItem item, double cost);
    // Asks once, then writes the supplier cost of each item.
    QCoro::Task<> applySuggestions(QList<MissingCostItem> items);
    // The writes of applySuggestions, after its question was answered, as one journaled
    // batch: many costs a request, then one catalogue patch. While a batch is open, it is
    // finished instead.
    QCoro::Task<> writeSuggestions(QList<MissingCostItem> items);
    // Finishes, or gives up, the oldest unfinished batch of this device.
    QCoro::Task<> finishUnfinished();
    QCoro::Task<> giveUpUnfinished(QString why);
    QCoro::Task<> exportCsv();
    // What Enter in a row's cost field does with the text typed.
    void enterCost(int row, const QString& text);
    void pressUse(int row);
    void toggleReason(MissingCostReason reason);

    MissingCostRowModel* rowModel() const { return model_; }
    QListView* rowList() const { return list_; }
    QStackedWidget* body() const { return body_; }
    QLabel* errorText() const { return error_; }
    QWidget* slowLines() const { return slowLines_; }
    QLabel* heading() const { return heading_; }
    QLabel* showingText() const { return showing_; }
    QLabel* shelfText() const { return shelf_; }
    QLabel* caveat() const { return caveat_; }
    QLabel* emptyText() const { return emptyText_; }
    QWidget* unfinishedBanner() const { return unfinished_; }
    QLabel* unfinishedText() const { return unfinished_->text(); }
    QList<QPushButton*> reasonChips() const { return reasonChips_; }
    QPushButton* fixableChip() const { return fixableChip_; }
    QPushButton* barChip() const { return barChip_; }
    QPushButton* useSuggestionsButton() const { return useSuggestions_; }
    QPushButton* exportButton() const { return export_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* sortBox() const { return sort_; }
    bool applying() const { return applying_; }
    const QString& lastMessage() const { return lastMessage_; }

private:
    void redraw();
    void showUnfinished();
    void endApplying(const QString& message);
    void showLoading(bool loading);
    void say(const QString& text, int durationMs = 4000);
    void startSave(int row, std::optional<double> cost);
    QString barName();

    state::ProviderContainer& container_;
    bool applying_ = false;
    std::unique_ptr<platform::OneShotTimer> slowTimer_;
    UnfinishedBanner* unfinished_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* slowLines_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* heading_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QList<QPushButton*> reasonChips_;
    QPushButton* fixableChip_ = nullptr;
    QLabel* showing_ = nullptr;
    QLabel* shelf_ = nullptr;
    QLabel* caveat_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* sort_ = nullptr;
    QPushButton* barChip_ = nullptr;
    QPushButton* useSuggestions_ = nullptr;
    QPushButton* export_ = nullptr;
    QStackedWidget* listPages_ = nullptr;
    QListView* list_ = nullptr;
    MissingCostRowModel* model_ = nullptr;
    MissingCostRowDelegate* delegate_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QString lastMessage_;
};

} // namespace ravelin::finance_stock
