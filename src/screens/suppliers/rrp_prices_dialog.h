#pragma once

#include "models/pricing/price_label_change.h"
#include "models/suppliers/supplier_product.h"
#include "providers/suppliers/rrp_price_update.h"

#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QListWidget;
class QPushButton;

namespace ravelin::navigation {
class Router;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// "Set RRP Prices": how the RRP is applied (the selling price, or the compare-at price
// with the selling price kept) over the variants to change, each with its price now and
// its RRP. Accepted with the chosen mode by "Update Prices".
class RrpPricesDialog : public QDialog {
    Q_OBJECT
public:
    explicit RrpPricesDialog(const QList<RrpUpdateLine>& lines, QWidget* parent = nullptr);

    // Opens the dialog over the parent; the chosen mode, or none when it closed otherwise.
    static QCoro::Task<std::optional<PriceUpdateMode>> choose(QList<RrpUpdateLine> lines, QWidget* parent);

    PriceUpdateMode mode() const { return mode_; }
    void setMode(PriceUpdateMode mode);
    QAbstractButton* sellAtButton() const { return sellAt_; }
    QAbstractButton* compareAtButton() const { return compareAt_; }
    QLabel* explanation() const { return explanation_; }
    QListWidget* list() const { return list_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    PriceUpdateMode mode_ = PriceUpdateMode::sellAtRrp;
    QAbstractButton* sellAt_ = nullptr;
    QAbstractButton* compareAt_ = nullptr;
    QLabel* explanation_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// What the catalogue tab's update of the selected rows came to: it clears its selection
// once the prices are updated.
enum class RrpRun { nothingToUpdate, cancelled, updated, failed };

// The catalogue tab's "Set RRP Price": asks how to apply the RRPs of the candidate rows
// that resolve to cached variants, updates them with `setUpdating` true meanwhile, and
// shows over the tab what was done ("View Labels" opens the label queue) or the error.
// Nothing is shown once the tab has gone.
QCoro::Task<RrpRun> setRrpPrices(state::ProviderContainer& container, navigation::Router& router, QString supplierId,
    QList<SupplierProduct> candidates, QWidget* tab, std::function<void(bool)> setUpdating);

} // namespace ravelin::suppliers
