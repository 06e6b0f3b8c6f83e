#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ravelin {
namespace ui {
class PageHeader;
class ProgressRing;
} // namespace ui
namespace state {
class ProviderContainer;
}
} // namespace ravelin

namespace ravelin::purchasing {

// One purchase order, followed live: its status, lines (a draft's quantities edited in
// place), total and what its status allows: send, receive into the online store's stock
// at a location, open its supplier invoice, export it, delete the draft. An unfinished
// receipt of this device is shown with a way to finish it or give it up.
class SupplierOrderDetailScreen : public QWidget {
    Q_OBJECT
public:
    SupplierOrderDetailScreen(state::ProviderContainer& container, QString orderId, QString tabId, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }

private:
    void rebuild();
    void buildBody(const SupplierOrder& order, const std::optional<Supplier>& supplier);
    QWidget* lineRow(const SupplierOrder& order, int index, QWidget* parent);
    QWidget* actions(const SupplierOrder& order, const std::optional<Supplier>& supplier, QWidget* parent);
    void showHelp();

    void updateLine(int index, int quantity);
    void removeLine(int index);
    // Writes a draft's lines as edited from the order shown; a refusal is shown.
    void saveLines(SupplierOrder shown, QList<SupplierOrderLine> lines);
    // Marks the order sent (nothing is sent by it), then says so and, where the
    // supplier has an orders e-mail, offers to e-mail the order's PDF there.
    void markSent();
    void emailOrder(SupplierOrder order, Supplier supplier, QString address);
    void markReceived(const std::optional<Supplier>& supplier);
    void receiveAt(QString locationId, QString reference);
    void deleteDraft();
    void exportAs(bool pdf);
    void fail(const QString& message);

    std::optional<SupplierOrder> order() const;
    std::optional<Supplier> supplierOf(const SupplierOrder& order) const;

    state::ProviderContainer& container_;
    QString orderId_;
    QString tabId_;
    bool exporting_ = false;
    bool sending_ = false;
    bool receiving_ = false;
    bool tabTitled_ = false;
    ui::PageHeader* header_ = nullptr;
    QToolButton* export_ = nullptr;
    ui::ProgressRing* exportBusy_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* notFound_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace ravelin::purchasing
