#pragma once

#include "models/pricing/price_label_change.h"
#include "screens/pricing/price_label_delegate.h"

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QFrame;
class QLabel;
class QListView;
class QTabWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class PageHeader;
} // namespace ravelin::ui

namespace ravelin::pricing {

class PriceLabelListModel;

// "Price Labels": the shelf-label queue to work through. Pending lists the labels still
// to change (new products first), each acknowledged or rejected on its own or ticked
// and acknowledged together; Archived shows the acknowledged ones under the month of
// their change. The screen keeps only the selection and its busy flags: the queue
// itself comes from the store's live list.
class PriceLabelsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PriceLabelsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    QTabWidget* tabs() const { return tabs_; }
    QListView* pendingList() const { return pendingList_; }
    QListView* archivedList() const { return archivedList_; }
    PriceLabelListModel* pendingModel() const { return pendingModel_; }
    PriceLabelListModel* archivedModel() const { return archivedModel_; }
    QLabel* pendingEmpty() const { return pendingEmpty_; }
    QLabel* archivedEmpty() const { return archivedEmpty_; }
    QFrame* activationBanner() const { return banner_; }
    QWidget* bulkBar() const { return bulkBar_; }
    QLabel* bulkCount() const { return bulkCount_; }
    ui::BusyButton* bulkAcknowledgeButton() const { return bulkAcknowledge_; }
    QCheckBox* selectAll() const { return selectAll_; }
    QLabel* summary() const { return summary_; }
    const QSet<QString>& selection() const { return selection_; }

private:
    void showQueue(const QList<PriceLabelChange>& queue);
    void showSelection();
    void toggle(const QString& id);
    void onAction(const QString& id, PriceLabelDelegate::Action action);
    void askReject(const PriceLabelChange& change);

    QCoro::Task<> acknowledge(QString id);
    QCoro::Task<> acknowledgeSelected();
    QCoro::Task<> reject(PriceLabelChange change);
    QCoro::Task<> refreshProducts();

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    PriceLabelListModel* pendingModel_ = nullptr;
    PriceLabelListModel* archivedModel_ = nullptr;
    QListView* pendingList_ = nullptr;
    QListView* archivedList_ = nullptr;
    QLabel* pendingEmpty_ = nullptr;
    QLabel* archivedEmpty_ = nullptr;
    QWidget* pendingContent_ = nullptr;
    QFrame* banner_ = nullptr;
    ui::BusyButton* refresh_ = nullptr;
    QWidget* bulkBar_ = nullptr;
    QLabel* bulkCount_ = nullptr;
    ui::BusyButton* bulkAcknowledge_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QLabel* summary_ = nullptr;
    QSet<QString> selection_;
};

} // namespace ravelin::pricing
