#pragma once

#include "models/online_store/shopify_location.h"
#include "models/purchasing/customer_request.h"
#include "utils/lookup/find_product_lookup.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::lookup {

// The customers waiting for a variant: an orange card with a headline of their number
// and one line per open request; a request that arrived but whose customer has not
// been told is bold and says "NOT YET TOLD".
class WaitingCustomersCard : public QFrame {
    Q_OBJECT
public:
    WaitingCustomersCard(const QList<CustomerRequest>& requests, QWidget* parent = nullptr);

    QLabel* headline() const { return headline_; }
    QList<QLabel*> lines() const { return lines_; }

private:
    QLabel* headline_ = nullptr;
    QList<QLabel*> lines_;
};

// The product on show in Find Product, with the variant opened: picture, title, price,
// chips, the waiting customers and the sections "Identity", "Pricing", "Stock" and
// "Reorder levels". What it shows is read again from the whole cached catalogue, the
// staff user's permissions and the variant's open requests whenever one of them
// changes, so an edit patched into the catalogue shows at once. Each edit asks in a
// dialog and then writes once; an edit saved while another is being written is dropped.
class ProductDetailView : public QScrollArea {
    Q_OBJECT
public:
    ProductDetailView(state::ProviderContainer& container, ProductMatch opened, QList<ShopifyLocation> locations,
        QWidget* parent = nullptr);

    void setLocations(QList<ShopifyLocation> locations);

    // The product and variant shown: the opened ones as the catalogue holds them now.
    ProductRecord product() const { return product_; }
    const ProductVariant& variant() const;
    bool saving() const { return saving_; }
    // How many times the view has been drawn from its data.
    int builds() const { return builds_; }

    QLabel* priceLabel() const { return price_; }
    // The compare-at price struck through beside the price; none when not shown.
    QLabel* struckCompareAt() const { return struck_; }
    QLabel* statusChip() const { return status_; }
    QLabel* variantsNote() const { return variantsNote_; }
    WaitingCustomersCard* waitingCard() const { return waiting_; }
    QStringList sectionTitles() const { return sectionTitles_; }
    // The value of the row of that label, and its edit button; none when absent.
    QLabel* rowValue(const QString& label) const;
    QToolButton* rowEdit(const QString& label) const;

    QCoro::Task<> editStock(QString locationId);
    QCoro::Task<> editPrice();
    QCoro::Task<> editReorderLevels();

private:
    void rebuild();
    QWidget* section(QWidget* parent, const QString& title, bool editable, QWidget* headerExtra = nullptr);
    void addRow(QWidget* section, const QString& label, const QString& value, bool bold, bool monospace,
        std::function<void()> onEdit);
    QCoro::Task<> runSave(std::function<QCoro::Task<QString>()> write);
    void askForCustomer();

    state::ProviderContainer& container_;
    ProductMatch opened_;
    QList<ShopifyLocation> locations_;
    ProductRecord product_;
    qsizetype variant_ = 0;
    QSet<QString> permissions_;
    QList<CustomerRequest> requests_;
    bool saving_ = false;
    int builds_ = 0;

    QLabel* price_ = nullptr;
    QLabel* struck_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* variantsNote_ = nullptr;
    WaitingCustomersCard* waiting_ = nullptr;
    QStringList sectionTitles_;
    QHash<QString, QLabel*> values_;
    QHash<QString, QToolButton*> edits_;
};

} // namespace ravelin::lookup
