#pragma once

#include "models/online_store/catalogue.h"
#include "utils/stock/manual_add_matches.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;

namespace ravelin::restock {

// The variants a search of the manual-add sheet lists: the line label over the SKU and
// the stock at both locations, and whether the variant is on the restock list (a tick)
// or may be added (an add sign).
class ManualAddModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ListedRole = Qt::UserRole + 1 };

    ManualAddModel(Catalogue products, std::optional<QString> storageId, std::optional<QString> shopId,
        QSet<QString> listed, QObject* parent = nullptr);

    void setSearch(const QString& search);
    // Marks the variant of the row as on the list.
    void markAdded(int row);
    CataloguePlace placeAt(int row) const { return places_.value(row); }
    bool isListed(int row) const;
    const Catalogue& products() const { return products_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ProductVariant& variantAt(int row) const;

    Catalogue products_;
    std::optional<QString> storageId_;
    std::optional<QString> shopId_;
    QSet<QString> listed_;
    QList<CataloguePlace> places_;
};

// Adds products that were not suggested, searched from the catalogue: every added
// variant goes to the add callback and shows the tick at once; the sheet stays open for
// more until closed.
class ManualAddSheet : public QDialog {
    Q_OBJECT
public:
    using AddCallback = std::function<void(const ProductRecord&, const ProductVariant&)>;

    ManualAddSheet(Catalogue products, std::optional<QString> storageId, std::optional<QString> shopId,
        QSet<QString> listedVariantIds, AddCallback onAdd, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QListView* results() const { return results_; }
    ManualAddModel* model() const { return model_; }
    // "No products found" or "Start typing to search" while there are no results.
    QLabel* emptyText() const { return empty_; }

    // Adds the row's variant unless it is on the list already.
    void add(int row);

private:
    void showEmptyText();

    ManualAddModel* model_ = nullptr;
    AddCallback onAdd_;
    QLineEdit* search_ = nullptr;
    QListView* results_ = nullptr;
    QLabel* empty_ = nullptr;
};

} // namespace ravelin::restock
