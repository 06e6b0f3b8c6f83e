#pragma once

#include "models/suppliers/supplier.h"

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace ravelin::suppliers {

// The full-page price-sheet import of one supplier: a new sheet without a price-list id,
// a re-import into that price-list entry with one. For now a plain page that says the
// import is not available yet; it changes nothing.
class PriceSheetImportScreen : public QDialog {
    Q_OBJECT
public:
    PriceSheetImportScreen(const Supplier& supplier, std::optional<QString> priceListId, QWidget* parent);

    const std::optional<QString>& priceListId() const { return priceListId_; }
    QPushButton* closeButton() const { return close_; }

    // Opens the page over the parent's window and ends once it is closed.
    static QCoro::Task<> run(Supplier supplier, std::optional<QString> priceListId, QWidget* parent);

private:
    std::optional<QString> priceListId_;
    QPushButton* close_ = nullptr;
};

} // namespace ravelin::suppliers
