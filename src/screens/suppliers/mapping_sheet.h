#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/product_matcher.h"
#include "screens/suppliers/shop_variant_index_loader.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

class QCommandLinkButton;
class QLabel;
class QLineEdit;
class QListView;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

class InfoPanel;

// The matches the mapping sheet lists: the product title over the variant title (never
// "Default Title"), "SKU: " and the SKU, and the match's reason, as plain text, with
// its confidence.
class MappingMatchesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, DetailRole, ConfidenceRole };

    using QAbstractListModel::QAbstractListModel;

    void setMatches(QList<ProductMatch> matches);
    const QList<ProductMatch>& matches() const { return matches_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ProductMatch> matches_;
};

// The sheet that ties one catalogue row to a shop variant: the row beside its current
// mapping, a search of every shop variant by SKU, barcode or name over an index made
// once when it opens, off the UI thread, and the matcher's suggestions while nothing is found. Choosing a
// match hands it to the select action; the sheet closes once that is done, stays open
// when the action declines, and shows the action's failure. The other actions change
// the row's mapping status and close it.
class MappingSheet : public QDialog {
    Q_OBJECT
public:
    // Maps the row to the match, asking over the sheet when it must; true once done,
    // false to leave the sheet open.
    using Select = std::function<QCoro::Task<bool>(ProductMatch match, QWidget* sheet)>;
    using Action = std::function<void()>;

    // What the sheet is opened with. An action left empty is not offered; each of the
    // others is offered only while the row is in its state: clear mapping while it has
    // a shop product, mark not stocked while it has none and is not so marked, mark
    // needing mapping while it is so marked.
    struct Config {
        SupplierProduct row;
        QList<ProductMatch> suggestions; // in the matcher's order
        Select onSelect;
        Action onClearMapping;
        Action onMarkNotStocked;
        Action onMarkNeedingMapping;
        Catalogue products;
    };

    explicit MappingSheet(Config config, QWidget* parent = nullptr);

    // Opens the sheet for the row over the parent with the row's suggestions (no variant
    // held by another row of its supplier), its actions writing to the catalogue, and
    // ends once it has closed. A variant that another row of the supplier holds, an
    // archived one included, is mapped only after "Map anyway".
    static QCoro::Task<> open(state::ProviderContainer& container, SupplierProduct row, QWidget* parent);

    const SupplierProduct& row() const { return row_; }
    // Shows the row as it is now (its mapping and the actions its state allows).
    void setRow(SupplierProduct row);

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    MappingMatchesModel* model() const { return model_; }
    // The index of every shop variant, built off the UI thread when the sheet opens; null
    // until then, the suggestions showing and typing kept meanwhile.
    const ShopVariantSearchIndex* searchIndex() const { return index_.get(); }
    InfoPanel* supplierPanel() const { return supplierPanel_; }
    InfoPanel* mappingPanel() const { return mappingPanel_; }
    QCommandLinkButton* clearMappingButton() const { return clearMapping_; }
    QCommandLinkButton* notStockedButton() const { return notStocked_; }
    QCommandLinkButton* needingMappingButton() const { return needingMapping_; }
    QLabel* error() const { return error_; }

    // Hands the listed match at the row to the select action.
    QCoro::Task<> choose(int row);

signals:
    // The search index is built and what was typed meanwhile is searched.
    void searchReady();

private:
    void search(const QString& text);
    void showMatches();
    void redrawPanels();
    void redrawActions();
    void runAction(const Action& action);
    void setBusy(bool busy);
    void showFailure(const QString& message);

    Config config_;
    SupplierProduct row_;
    SharedShopVariantIndex index_;
    QList<ProductMatch> results_;
    bool busy_ = false;
    InfoPanel* supplierPanel_ = nullptr;
    InfoPanel* mappingPanel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    MappingMatchesModel* model_ = nullptr;
    QCommandLinkButton* clearMapping_ = nullptr;
    QCommandLinkButton* notStocked_ = nullptr;
    QCommandLinkButton* needingMapping_ = nullptr;
    QLabel* error_ = nullptr;
};

// "Already mapped": whether to map a second row to the variant the duplicate row
// holds; true only through "Map anyway".
QCoro::Task<bool> confirmDuplicateMapping(QWidget* parent, SupplierProduct duplicate, QString productTitle);

} // namespace ravelin::suppliers
