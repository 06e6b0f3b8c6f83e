#pragma once

#include "models/online_store/catalogue.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QListView;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BarcodeScannerView;
}

namespace ravelin::bar {

class BarProductListModel;

// The bar tab's quick add: a search field over the bar products (title, barcode or
// SKU) whose suggestions add one unit of a drink to the tab in two taps, and "Custom"
// for a custom item. On a device with a camera, a camera view above it puts each code
// it reads into the field.
class QuickAddBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScanRepeatWindowMs = 1500;
    static constexpr int kScannerHeight = 160;

    QuickAddBar(state::ProviderContainer& container, QString localId, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* customButton() const { return custom_; }
    QListView* suggestions() const { return list_; }
    // None on a device without a camera.
    ui::BarcodeScannerView* camera() const { return camera_; }
    // The products suggested now, in the bar products' order.
    Catalogue suggested() const;

    // Adds one unit of the product (choosing its variant first when it has several),
    // then empties the field and puts the focus back in it, also after a failure.
    QCoro::Task<> addPicked(ProductRecord product);

signals:
    void customRequested();

private:
    void refresh();
    void placeSuggestions();

    state::ProviderContainer& container_;
    QString localId_;
    ui::BarcodeScannerView* camera_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* custom_ = nullptr;
    QListView* list_ = nullptr;
    BarProductListModel* model_ = nullptr;
};

} // namespace ravelin::bar
