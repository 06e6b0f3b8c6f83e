#pragma once

#include "providers/stock/stock_take_active_state.h"
#include "screens/stock_take/count_item_list.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::stock_take {

class SessionPages;
class ScanHandling;

// Where one session is counted: the engine opens it and its items show live, counted
// here and on other devices; a keyboard-wedge reader's codes reach the scan handling
// through a small capture field that keeps the focus.
class StockTakeCountScreen : public QWidget {
    Q_OBJECT
public:
    // The tab id names the shell tab that shows the page (empty outside the shell), to
    // title it after the session's location.
    StockTakeCountScreen(state::ProviderContainer& container, QString sessionId, QString tabId, QWidget* parent = nullptr);

    // The chip's text: its label and the number of items of its kind.
    static QString chipText(ItemFilter filter, qsizetype count);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCounting();
    void redraw();
    void redrawList(const StockTakeActiveState& held);
    QString locationName() const;
    void setScannerMode(bool scanner);
    void setFilter(ItemFilter filter);
    void focusCapture();
    void submitCapture();
    void onRowButton(const StockTakeItem& item, CountItemDelegate::Button button);
    QCoro::Task<> confirmSkip(StockTakeItem item);
    QCoro::Task<> confirmClose();
    QCoro::Task<> regenerateItems();

    state::ProviderContainer& container_;
    QString sessionId_;
    QString tabId_;
    bool scannerMode_ = true;
    ItemFilter filter_ = ItemFilter::all;
    bool tabTitled_ = false;
    bool regenerating_ = false;

    ScanHandling* scans_ = nullptr;
    SessionPages* pages_ = nullptr;
    QWidget* counting_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* undo_ = nullptr;
    QPushButton* scannerSegment_ = nullptr;
    QPushButton* listSegment_ = nullptr;
    QLineEdit* capture_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QList<QPushButton*> chips_;
    QStackedWidget* listArea_ = nullptr;
    QListView* list_ = nullptr;
    CountItemModel* model_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* noItems_ = nullptr;
    ui::BusyButton* selectItems_ = nullptr;
};

} // namespace ravelin::stock_take
