#pragma once

#include "models/online_store/shopify_location.h"
#include "utils/lookup/find_product_lookup.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QAction;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::lookup {

class ProductDetailView;

// The scan bar: the search field and "Find", in one row from 600 wide, else the
// button under the field. The field keeps line ends out and looks up on Enter; its
// "Clear" empties it and gives it the focus back.
class FindProductScanBar : public QWidget {
    Q_OBJECT
public:
    explicit FindProductScanBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* findButton() const { return find_; }
    QAction* clearAction() const { return clear_; }

signals:
    void submitted(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* field_ = nullptr;
    QPushButton* find_ = nullptr;
    QAction* clear_ = nullptr;
    bool wide_ = true;
};

// "Find Product": a scan or a typed barcode, SKU or part of a name looked up in the
// whole cached catalogue (bar products too), showing the product found, a list of
// several, or that nothing was found. The catalogue is prepared for look-ups on the
// thread pool once per change of the cache; a look-up asked for meanwhile runs once it
// is ready.
class FindProductScreen : public QWidget {
    Q_OBJECT
public:
    explicit FindProductScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~FindProductScreen() override;

    FindProductScanBar* scanBar() const { return scanBar_; }
    // The look-up of a text, as Enter and "Find" run it.
    void lookUp(const QString& text);
    // Whether the catalogue of the moment is prepared for look-ups.
    bool prepared() const { return index_ != nullptr && !preparing_; }
    // Opens a product of the results list, with its first variant.
    void openResult(int row);

    const std::optional<ProductMatch>& match() const { return match_; }
    const Catalogue& results() const { return results_; }
    const std::optional<QString>& lastQuery() const { return lastQuery_; }
    ProductDetailView* detailView() const { return detail_; }
    QLabel* resultsCount() const { return count_; }
    QLabel* notFoundQuery() const { return notFoundQuery_; }
    QWidget* shownPage() const;
    QWidget* promptPage() const { return prompt_; }
    QWidget* notFoundPage() const { return notFound_; }
    QWidget* resultsPage() const { return resultsPage_; }
    QListView* resultsList() const { return list_; }

private:
    void build();
    void showOutcome(const std::optional<ProductMatch>& match, Catalogue results);
    void fillResults();
    QCoro::Task<> prepare();
    QList<ShopifyLocation> locations() const;
    QPixmap thumbnail(const QString& address);

    state::ProviderContainer& container_;
    FindProductScanBar* scanBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* prompt_ = nullptr;
    QWidget* notFound_ = nullptr;
    QLabel* notFoundQuery_ = nullptr;
    QWidget* resultsPage_ = nullptr;
    QLabel* count_ = nullptr;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    ProductDetailView* detail_ = nullptr;

    std::optional<ProductMatch> match_;
    Catalogue results_;
    std::optional<QString> lastQuery_;
    // The catalogue prepared for look-ups, while a newer one is prepared the last one;
    // the look-up asked for before the first was ready.
    std::shared_ptr<const FindProductIndex> index_;
    bool preparing_ = false;
    bool changedMeanwhile_ = false;
    std::optional<QString> pending_;
    QHash<QString, QPixmap> thumbnails_;
    QSet<QString> fetching_;
};

} // namespace ravelin::lookup
