#pragma once

#include "models/suppliers/supplier.h"
#include "screens/suppliers/supplier_card_list.h"
#include "screens/suppliers/supplier_card_view.h"
#include "screens/suppliers/supplier_cards.h"

#include <QChar>
#include <QRect>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::suppliers {

struct SupplierCardLayout;
class LetterBox;
class LetterFilterStrip;

// Every supplier as a card, stock or service ones, narrowed by a search over names and
// brands and by an initial; the way in to adding a supplier, importing a supplier list
// and merging same-named suppliers. The search, kind and letter live with the screen.
// The cards' figures (catalogue rows, unpaid invoices, latest checks, price-list
// standings) are held as maps, each replaced when its source changes; the cards are made
// again from them by `SupplierCards`, which keeps what a change left alone, and are a
// list drawn by `SupplierCardDelegate`.
class SuppliersScreen : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool isImporting() const { return importing_; }
    bool isDeduplicating() const { return deduplicating_; }
    bool showsService() const { return service_; }
    std::optional<QChar> letter() const { return letter_; }
    // The ids of the cards shown, in order.
    QStringList shownIds() const;
    // The grey text in place of the cards when none is shown.
    QString emptyListText() const;
    bool showsNoSuppliersPage() const;

    QLineEdit* searchField() const { return search_; }
    QPushButton* stockButton() const { return stock_; }
    QPushButton* serviceButton() const { return serviceKind_; }
    LetterBox* letterChip(QChar letter) const;
    QToolButton* importButton() const { return import_; }
    QPushButton* addButton() const { return add_; }
    ui::ProgressRing* busySpinner() const { return spinner_; }

    // Opens the file picker for a supplier list.
    QFileDialog* pickSupplierList();
    // Reads the file, previews what it would do, and imports it once confirmed.
    QCoro::Task<> importFile(QString path);
    QCoro::Task<> removeDuplicates();
    void openSupplier(const QString& id);
    void addSupplier();
    void showHelp();
    // Asks "Delete <name>?" and deletes the supplier and its reorder rules once confirmed.
    void confirmRemove(const QString& id);
    void openInvoice(const QString& invoiceId);

    QListView* list() const { return list_; }
    const SupplierCardModel* cards() const { return model_; }
    // A listed supplier's card; none when it is not shown.
    std::optional<SupplierCardView> cardOf(const QString& id) const;
    // Where, in the list's viewport, the card's bin and an unpaid invoice's row lie;
    // empty when not shown.
    QRect deleteButtonRect(const QString& id) const;
    QRect invoiceRowRect(const QString& id, const QString& invoiceId) const;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildListPage();
    QWidget* buildEmptyPage();
    void follow();
    void rebuild();
    void setBusy();
    void chooseLetter(QChar letter);
    const SupplierCardLayout* layoutOf(const QString& id, QRect* row) const;

    state::ProviderContainer& container_;
    QList<Supplier> suppliers_;
    SupplierCardFigures figures_;
    SupplierCards made_;
    QString query_;
    std::optional<QChar> letter_;
    bool service_ = false;
    bool importing_ = false;
    bool deduplicating_ = false;

    QStackedWidget* pages_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* stock_ = nullptr;
    QPushButton* serviceKind_ = nullptr;
    LetterFilterStrip* letters_ = nullptr;
    QStackedWidget* listOrNone_ = nullptr;
    SupplierCardList* list_ = nullptr;
    SupplierCardModel* model_ = nullptr;
    SupplierCardDelegate* delegate_ = nullptr;
    QLabel* empty_ = nullptr;
    QToolButton* reorders_ = nullptr;
    QToolButton* import_ = nullptr;
    QToolButton* menu_ = nullptr;
    ui::ProgressRing* spinner_ = nullptr;
    QPushButton* add_ = nullptr;
    QStringList shown_;
};

} // namespace ravelin::suppliers
