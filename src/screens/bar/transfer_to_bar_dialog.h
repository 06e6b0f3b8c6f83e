#pragma once

#include "models/online_store/catalogue.h"
#include "state/notifier.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::bar {

class ProductSearchField;

// The till's cart as the dialog's shortcuts see it: the variant ids of its lines, read
// again whenever `changes` says the cart changed. The till, which owns the cart, gives it.
struct TillCartLines {
    std::function<QStringList()> variantIds;
    QPointer<state::NotifierBase> changes;
};

// "Transfer bottle to Bar": the bottle opened behind the bar, the bar product that
// takes its shots (or a new one made from the bottle), the size and the number of
// bottles, with a preview of the shots, the shot price and the per-shot cost. The
// transfer runs after the dialog has closed; its outcome is the transfer controller's
// state, whose failure the dialog shows when it opens again.
class TransferToBarDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMostBottles = 100000;
    static constexpr int kChipTitleLength = 34;

    TransferToBarDialog(state::ProviderContainer& container, TillCartLines cart, QWidget* parent = nullptr);

    // The size typed, 70 when it is not a whole number; and the bottles typed, 1 when
    // not a whole number, held to 1 … 100000.
    int sizeCl() const;
    int bottles() const;
    bool canTransfer() const;

    ProductSearchField* bottleField() const { return bottleField_; }
    ProductSearchField* barField() const { return barField_; }
    QComboBox* bottleVariants() const { return bottleVariants_; }
    QComboBox* barVariants() const { return barVariants_; }
    QLineEdit* sizeField() const { return size_; }
    QLineEdit* bottlesField() const { return bottles_; }
    QPushButton* transferButton() const { return transfer_; }
    QWidget* chips() const { return chips_; }
    QLabel* noMatch() const { return noMatch_; }
    QLabel* newProductNote() const { return newNote_; }
    QLabel* error() const { return error_; }
    QWidget* preview() const { return preview_; }
    // The preview's value for a row label ("Shots per bottle" …); empty without one.
    QString previewValue(const QString& label) const;

    void chooseBottle(const ProductRecord& product);
    void chooseBar(const ProductRecord& product);
    void chooseNewProduct();
    // Starts the transfer without waiting, closes the dialog and says it started.
    void transfer();

private:
    void redraw();
    // The candidates are worked out again only when the catalogue changes, not at each
    // key typed.
    void refreshCandidates();
    void redrawChips();
    void redrawPreview();

    state::ProviderContainer& container_;
    TillCartLines cart_;
    Catalogue bottleCandidates_;
    ProductRecord bottle_;
    std::optional<ProductVariant> bottleVariant_;
    ProductRecord bar_;
    std::optional<ProductVariant> barVariant_;
    bool newProduct_ = false;

    QWidget* chipsBox_ = nullptr;
    QWidget* chips_ = nullptr;
    ProductSearchField* bottleField_ = nullptr;
    QWidget* bottleVariantRow_ = nullptr;
    QComboBox* bottleVariants_ = nullptr;
    ProductSearchField* barField_ = nullptr;
    QLabel* newNote_ = nullptr;
    QLabel* noMatch_ = nullptr;
    QWidget* barVariantRow_ = nullptr;
    QComboBox* barVariants_ = nullptr;
    QLineEdit* size_ = nullptr;
    QLineEdit* bottles_ = nullptr;
    QWidget* preview_ = nullptr;
    QVBoxLayout* previewRows_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* transfer_ = nullptr;
};

// Opens the dialog over the parent with open(); it is deleted once closed.
TransferToBarDialog* openTransferToBar(state::ProviderContainer& container, TillCartLines cart, QWidget* parent);

} // namespace ravelin::bar
