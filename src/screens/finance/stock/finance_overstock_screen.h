#pragma once

#include "providers/stock/overstock_promotion.h"
#include "screens/finance/stock/unfinished_banner.h"
#include "utils/stock/overstock.h"

#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::finance_stock {

class OverstockCardModel;

// The overstock lines of the chosen sales window with the cash tied up in them: sorted
// and filtered by band, exported, and each line offered promotion prices that are
// pushed to the online store with an audit entry and a shelf label, and taken back.
// The sort, the filter and the promotions applied belong to the screen and start
// afresh each time it opens.
class FinanceOverstockScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceOverstockScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Sends the promotion price to the line; nothing while a change runs.
    QCoro::Task<> applyPromotion(OverstockItem line, qint64 pricePence);
    // Puts back the price remembered for the line; nothing without one or while busy.
    QCoro::Task<> revertPromotion(OverstockItem line);
    // Saves the shown lines as "overstock.csv".
    QCoro::Task<> exportCsv();
    // Finishes, or gives up, the oldest unfinished price change of this device.
    QCoro::Task<> finishUnfinished();
    QCoro::Task<> giveUpUnfinished(QString why);

    void setSort(OverstockSort sort);
    void setBandFilter(std::optional<OverstockBand> band);
    bool busy() const { return busy_; }
    const QHash<QString, qint64>& appliedPromotions() const { return applied_; }
    const QList<OverstockItem>& shownLines() const;
    OverstockCardModel* cardModel() const { return model_; }
    QListView* cardList() const { return list_; }
    QStackedWidget* body() const { return body_; }
    QWidget* summary() const { return summary_; }
    QLabel* emptyText() const { return emptyText_; }
    QLabel* errorText() const { return error_; }
    QLabel* shownCount() const { return shownCount_; }
    QPushButton* exportButton() const { return export_; }
    QComboBox* windowBox() const { return window_; }
    QComboBox* sortBox() const { return sort_; }
    QList<QPushButton*> bandChips() const { return chips_; }
    QWidget* unfinishedBanner() const { return unfinished_; }
    // The last transient message shown.
    const QString& lastMessage() const { return lastMessage_; }

private:
    void redraw();
    void showLines();
    void showUnfinished();
    void say(const QString& text, bool failed);
    void pressed(int row, int button);
    QCoro::Task<> runPromotion(PromotionAsk ask);

    state::ProviderContainer& container_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    OverstockSort sortChoice_ = OverstockSort::worstFirst;
    std::optional<OverstockBand> band_;
    bool busy_ = false;
    QHash<QString, qint64> applied_;
    QList<OverstockItem> report_;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* summary_ = nullptr;
    QHBoxLayout* summaryRow_ = nullptr;
    QComboBox* window_ = nullptr;
    QComboBox* sort_ = nullptr;
    QList<QPushButton*> chips_;
    QLabel* shownCount_ = nullptr;
    QPushButton* export_ = nullptr;
    QStackedWidget* listPages_ = nullptr;
    QListView* list_ = nullptr;
    OverstockCardModel* model_ = nullptr;
    QLabel* emptyText_ = nullptr;
    UnfinishedBanner* unfinished_ = nullptr;
    QString lastMessage_;
};

} // namespace ravelin::finance_stock
