#pragma once

#include "models/online_store/catalogue.h"
#include "screens/suppliers/shop_variant_index_loader.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// A shop variant chosen to become a row of a supplier's catalogue.
struct ShopVariantPick {
    ProductRecord product;
    ProductVariant variant;
};

// The variants the sheet lists, those its filter passes, each with a tick box: the
// product title over a plain-text detail line. A variant already in the catalogue
// shows ticked, "Already in catalogue", and cannot be changed; ticking another adds it
// to the selection, which keeps the order of ticking and outlives the filter.
class ShopVariantPicksModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, PresentRole };

    explicit ShopVariantPicksModel(QSet<QString> present, QObject* parent = nullptr);

    // The variants to pick from, listed through the query; none are listed before.
    void setIndex(SharedShopVariantIndex index, const QString& query);
    bool hasIndex() const { return index_ != nullptr; }
    void setQuery(const QString& query);
    // The ticked variant ids, in the order they were ticked.
    const QStringList& selection() const { return selection_; }
    QList<ShopVariantPick> picks() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void selectionChanged();

private:
    const SearchEntry& entryAt(int row) const;

    SharedShopVariantIndex index_;
    QSet<QString> present_;
    QList<qsizetype> shown_;
    QStringList selection_;
};

// "Add shop products to catalogue": every shop variant, searched by name, SKU or
// barcode over an index sorted by title and made once when it opens, off the UI thread
// (the sheet says it is loading and keeps what is typed meanwhile), to tick and add.
// The add action is awaited: the sheet closes once it is done and, when it fails,
// stays open with its failure and the selection kept.
class AddShopProductsSheet : public QDialog {
    Q_OBJECT
public:
    using Add = std::function<QCoro::Task<>(QList<ShopVariantPick> picks)>;

    struct Config {
        Catalogue products;
        QSet<QString> variantIdsPresent;
        Add onAdd;
    };

    explicit AddShopProductsSheet(Config config, QWidget* parent = nullptr);

    // Opens the sheet over the parent for the supplier, offering the cached shop
    // products beside the variants its active rows hold, and adds the chosen variants
    // to its catalogue as rows mapped to them, in one batched write. Gives the number
    // of rows added once the sheet has closed; 0 when it closed without adding.
    static QCoro::Task<int> open(state::ProviderContainer& container, QString supplierId, QWidget* parent);
    // "Added n product(s) to the catalogue."
    static QString addedMessage(int count);

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    ShopVariantPicksModel* model() const { return model_; }
    QLabel* selectedCount() const { return selected_; }
    QPushButton* addButton() const { return add_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* error() const { return error_; }

    // Hands the selection to the add action.
    QCoro::Task<> addSelected();

signals:
    // The variants are listed through what was typed meanwhile.
    void searchReady();

private:
    void redrawFooter();
    void setBusy(bool busy);

    Config config_;
    bool busy_ = false;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    ShopVariantPicksModel* model_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* selected_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace ravelin::suppliers
