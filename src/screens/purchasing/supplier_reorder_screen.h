#pragma once

#include "utils/purchasing/reorder_lines.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::purchasing {

class ReorderLineDelegate;
class ReorderListModel;

// What to buy from suppliers. Without a supplier id, the all-suppliers view: the variants
// below their minimum, grouped by supplier, each group with its own "Create Order".
// With one, that supplier's view: every product of its catalogue with its stock,
// minimum (edited inline and saved to the online store after a pause), prices, the
// other suppliers' offers and a suggested quantity; search, filters and sort; the
// order's total; a draft of the quantities kept in the store; export, e-mail to the
// supplier and "Create Order". The lines are worked out on the thread pool from the
// reorder rules, the suppliers, the catalogue rows and the shop catalogue (once for
// changes that come together); a stepper press repaints its own line.
class SupplierReorderScreen : public QWidget {
    Q_OBJECT
public:
    SupplierReorderScreen(state::ProviderContainer& container, std::optional<QString> supplierId, QWidget* parent = nullptr);
    // Saves at once a minimum still waiting for its pause.
    ~SupplierReorderScreen() override;

    ui::PageHeader* header() const { return header_; }
    QListView* list() const { return list_; }
    ReorderListModel* model() const { return model_; }
    // True once lines were worked out and shown.
    bool showsLines() const { return shown_; }
    QLabel* allAboveText() const { return allAbove_; }
    QLabel* noMatchText() const { return noMatch_; }
    QLabel* errorText() const { return error_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* sortButton() const { return sort_; }
    QPushButton* filterChip(ReorderViewFilter filter) const { return chips_.value(int(filter)); }
    QLabel* totalText() const { return total_; }
    QToolButton* resetButton() const { return reset_; }
    QToolButton* saveButton() const { return save_; }
    QToolButton* exportButton() const { return export_; }
    QPushButton* createButton() const { return create_; }
    // The unfinished order's note, "Finish Order" and "Give Up": shown while this device
    // has one for the supplier.
    QWidget* unfinishedNote() const { return unfinished_; }
    QLabel* unfinishedText() const { return unfinishedText_; }

    // The actions of the list's controls, by list row.
    void stepQuantity(int listRow, qint64 quantity);
    void stepMinStock(int listRow, qint64 minimum);
    void pressGroupButton(int listRow);
    // "email", "pdf" or anything else (the spreadsheet).
    void startExport(const QString& kind);
    void startSaveDraft();
    // "Create Order", and "Finish Order" of an unfinished one; its "Give Up".
    void startCreateOrder();
    void startGiveUp();

signals:
    // Lines were worked out and are shown.
    void linesShown();

private:
    void buildSupplierView(QWidget* page);
    void scheduleLines();
    QCoro::Task<> buildLines();
    void showBody();
    void refreshFooter();
    void setFilter(ReorderViewFilter filter);
    void applyView();
    QCoro::Task<> loadDraft();
    QCoro::Task<> saveDraft();
    QCoro::Task<> createSupplierOrder();
    QCoro::Task<> createGroupOrder(int group);
    QCoro::Task<> doExport(QString kind);
    void emailToSupplier(QDateTime date, QList<ReorderRow> rows, Supplier supplier);
    void sendEmail(QDateTime date, QList<ReorderRow> rows, Supplier supplier, QString address);
    void saveMinStockNow(const QString& productId);

    state::ProviderContainer& container_;
    std::optional<QString> supplierId_;
    bool pending_ = false;
    bool shown_ = false;
    int generation_ = 0;
    bool alphabetical_ = false;
    ReorderViewFilter filter_ = ReorderViewFilter::all;
    bool creating_ = false;
    bool saving_ = false;
    QHash<QString, QTimer*> minStockTimers_; // by product id, while an edit waits
    ui::PageHeader* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QStackedWidget* listPages_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* allAbove_ = nullptr;
    QLabel* noMatch_ = nullptr;
    QListView* list_ = nullptr;
    ReorderListModel* model_ = nullptr;
    ReorderLineDelegate* delegate_ = nullptr;
    QWidget* supplierHeader_ = nullptr;
    QLabel* supplierName_ = nullptr;
    QLabel* policy_ = nullptr;
    QLabel* moq_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* sort_ = nullptr;
    QHash<int, QPushButton*> chips_;
    QLabel* total_ = nullptr;
    QToolButton* reset_ = nullptr;
    QToolButton* save_ = nullptr;
    QToolButton* export_ = nullptr;
    QPushButton* create_ = nullptr;
    QWidget* unfinished_ = nullptr;
    QLabel* unfinishedText_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* giveUp_ = nullptr;
};

} // namespace ravelin::purchasing
