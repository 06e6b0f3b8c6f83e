#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "utils/purchasing/new_order_lines.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::purchasing {

class OrderLineTile;

// Records an order already placed with a supplier by phone or e-mail: the supplier, then
// lines picked from its catalogue, pasted from its confirmation or typed, each with the
// stock its variant holds; notes; saved as a draft or as sent. Choosing another supplier
// asks before it discards lines. A save waits for the store: once stored the order's
// tab opens and this one stays saved; a failure says why and gives the buttons back,
// and a retry writes the same order again.
class NewPurchaseOrderScreen : public QWidget {
    Q_OBJECT
public:
    NewPurchaseOrderScreen(state::ProviderContainer& container, std::optional<QString> supplierId, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    QComboBox* supplierBox() const { return supplierBox_; }
    QLabel* chooseText() const { return choose_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* pasteButton() const { return paste_; }
    QPushButton* addLineButton() const { return addLine_; }
    QLabel* noLinesText() const { return noLines_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QLabel* totalText() const { return total_; }
    QPushButton* draftButton() const { return draft_; }
    QPushButton* sentButton() const { return sent_; }
    const QList<OrderLineTile*>& tiles() const { return tiles_; }

    const std::optional<QString>& supplierId() const { return supplierId_; }
    const QList<SupplierOrderLine>& lines() const { return lines_; }
    bool isSaving() const { return saving_; }
    // Ordered by the bottle: the chosen supplier splits cases.
    bool orderByBottle() const;

    // The controls' actions.
    void chooseSupplier(std::optional<QString> supplierId);
    QCoro::Task<> pickFromCatalogue();
    QCoro::Task<> pasteOrder();
    QCoro::Task<> addFreeTextLine();
    QCoro::Task<> editLine(int index);
    void removeLine(int index);
    QCoro::Task<> save(bool sent);

signals:
    // The order was stored; its tab is being opened.
    void saved(QString orderId);

private:
    QCoro::Task<> changeSupplier(std::optional<QString> supplierId);
    void setSupplier(std::optional<QString> supplierId);
    void fillSuppliers();
    void warmUp();
    QList<SupplierProduct> catalogue() const;
    LineStock stockOf(const SupplierOrderLine& line) const;
    void appendLines(const QList<SupplierOrderLine>& lines);
    void refreshStock();
    void refresh();

    state::ProviderContainer& container_;
    std::optional<QString> supplierId_;
    QList<SupplierOrderLine> lines_;
    bool saving_ = false;
    bool stored_ = false;
    // The order a failed save tried to store, kept so that a retry stores it under the
    // same id (the store may hold it after all).
    std::optional<SupplierOrder> unsaved_;
    VariantStockIndex stockIndex_;
    ui::PageHeader* header_ = nullptr;
    QComboBox* supplierBox_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* choose_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* addLine_ = nullptr;
    QLabel* noLines_ = nullptr;
    QVBoxLayout* tileColumn_ = nullptr;
    QList<OrderLineTile*> tiles_;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* draft_ = nullptr;
    QPushButton* sent_ = nullptr;
};

} // namespace ravelin::purchasing
