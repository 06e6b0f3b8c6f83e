#pragma once

#include "models/suppliers/supplier.h"

#include <QChar>
#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::suppliers {

class CatalogueFilterChip;

// Every supplier as a card, stock or service ones, narrowed by a search over names and
// brands and by an initial; the way in to adding a supplier, importing a supplier list
// and merging same-named suppliers. The search, kind and letter live with the screen.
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
    CatalogueFilterChip* letterChip(QChar letter) const { return chips_.value(letter); }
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

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildListPage();
    QWidget* buildEmptyPage();
    void rebuild();
    void setBusy();
    void chooseLetter(QChar letter);
    QWidget* card(const Supplier& supplier);

    state::ProviderContainer& container_;
    QList<Supplier> suppliers_;
    QString query_;
    std::optional<QChar> letter_;
    bool service_ = false;
    bool importing_ = false;
    bool deduplicating_ = false;

    QStackedWidget* pages_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* stock_ = nullptr;
    QPushButton* serviceKind_ = nullptr;
    QHash<QChar, CatalogueFilterChip*> chips_;
    QWidget* cards_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    QLabel* empty_ = nullptr;
    QToolButton* reorders_ = nullptr;
    QToolButton* import_ = nullptr;
    QToolButton* menu_ = nullptr;
    ui::ProgressRing* spinner_ = nullptr;
    QPushButton* add_ = nullptr;
    QStringList shown_;
};

} // namespace ravelin::suppliers
