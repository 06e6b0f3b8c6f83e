#pragma once

#include "utils/purchasing/customer_request_list.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class FlowLayout;
}

namespace ravelin::purchasing {

class RequestCardDelegate;
class RequestCardModel;

// Every customer request of the store as cards, searched and filtered, under the two
// nudges: bottles arrived whose customer has not been told, and open requests nobody
// has touched for a fortnight. Each card's buttons work the request through its
// statuses, suppliers, notes and contacts; "New request" takes one and the title bar's
// import reads the old spreadsheet. Followed live.
class CustomerRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomerRequestsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    const RequestListFilter& filter() const { return filter_; }
    void setFilter(RequestListFilter filter);
    RequestCardModel& cards() const { return *model_; }
    RequestCardDelegate& delegate() const { return *delegate_; }
    QListView* list() const { return list_; }
    QLabel* countsLine() const { return counts_; }
    QLabel* contactBanner() const { return contactText_; }
    QLabel* contactNames() const { return contactNames_; }
    QLabel* staleBanner() const { return staleText_; }
    QLabel* emptyTitle() const { return emptyTitle_; }
    QLineEdit* searchField() const { return search_; }
    // The chips shown, by their text.
    QStringList chipTexts() const;

    QCoro::Task<> act(QString requestId, RequestCardAction action);
    QCoro::Task<> addToOrder(CustomerRequest request);
    QCoro::Task<> importFromSheet();
    QCoro::Task<> newRequest();

private:
    void listChanged();
    void refilter();
    void rebuildChips();
    void showBanners();
    void report(const QString& message);

    state::ProviderContainer& container_;
    RequestListFilter filter_;
    RequestSearchIndex index_;
    QWidget* contactBanner_ = nullptr;
    QLabel* contactText_ = nullptr;
    QLabel* contactNames_ = nullptr;
    QWidget* staleBanner_ = nullptr;
    QLabel* staleText_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* chipsRow_ = nullptr;
    ui::FlowLayout* chips_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* needSupplier_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QListView* list_ = nullptr;
    RequestCardModel* model_ = nullptr;
    RequestCardDelegate* delegate_ = nullptr;
};

} // namespace ravelin::purchasing
