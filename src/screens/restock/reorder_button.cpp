/*
 * Decides how a restock line's cart button looks and carries out its tap. The supplier catalogue
 * is indexed by variant into offers_, and look() checks that index against the current cart. tap()
 * asks look() again, then removes the variant, adds its one offer, or opens a picker whose choice
 * ends in the same add(). Changes to the catalogue or the cart come back as changed(), which tells
 * the list to paint again.
 */
#include "screens/restock/reorder_button.h"

#include "models/suppliers/supplier.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/stock/restock_reorder.h"
#include "widgets/dialog_title.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::restock {

namespace {

const QString kReorderPath = QStringLiteral("/suppliers/reorder");

} // namespace

ReorderButtons::ReorderButtons(state::ProviderContainer& container, QWidget* context)
    : QObject(context), container_(container), context_(context)
{
    // The index is rebuilt whole on each catalogue change, so a withdrawn offer leaves no stale
    // entry behind.
    ui::follow(this, container_, activeSupplierCatalogueProvider, [this](const QList<SupplierProduct>& rows) {
        offers_ = reorderOffersByVariant(rows);
        emit changed();
    });
    // Nothing is stored from the cart here, because look() reads its state afresh on each call.
    ui::follow(this, container_, reorderCartProvider, [this](const ReorderCart&) { emit changed(); }, ui::Now::No);
}

ReorderButtons::Look ReorderButtons::look(const SuggestedItem& line) const
{
    const auto offers = offers_.constFind(line.variantId());
    // A variant with an empty offer list counts as unmapped too, which lets tap() call
    // offers.first() without a further check.
    if (offers == offers_.constEnd() || offers->isEmpty())
        return Look::unmapped;
    const ReorderCart& cart = container_.notifier(reorderCartProvider).state();
    return suppliersWithVariantInCart(*offers, cart, line.variantId()).isEmpty() ? Look::add : Look::inCart;
}

QString ReorderButtons::tooltip(Look look)
{
    switch (look) {
    case Look::unmapped:
        return QStringLiteral("No supplier mapped for this product");
    case Look::inCart:
        return QStringLiteral("In reorder cart \u2014 tap to remove");
    case Look::add:
        return QStringLiteral("Add to reorder cart");
    }
    return {};
}

void ReorderButtons::tap(const SuggestedItem& line)
{
    const QList<SupplierProduct> offers = offers_.value(line.variantId());
    switch (look(line)) {
    case Look::unmapped:
        return;
    case Look::inCart: {
        ReorderCartNotifier& cart = container_.notifier(reorderCartProvider);
        // The variant may sit in several suppliers' carts at once, and one tap clears it from all
        // those the offers lead to.
        for (const QString& supplier : suppliersWithVariantInCart(offers, cart.state(), line.variantId()))
            cart.remove(supplier, line.variantId());
        return;
    }
    case Look::add:
        // With one offer there is nothing to choose, so the picker opens only from two offers up.
        if (offers.size() == 1)
            add(line, offers.first());
        else
            openPicker(line, offers);
        return;
    }
}

void ReorderButtons::add(const SuggestedItem& line, const SupplierProduct& offer)
{
    const QList<Supplier> suppliers = container_.notifier(suppliersProvider).state();
    const auto supplier = std::find_if(
        suppliers.cbegin(), suppliers.cend(), [&](const Supplier& s) { return s.id == offer.supplierId; });
    // An offer whose supplier is not in the list is still added, with a null supplier passed on.
    const ReorderCartAdd added = reorderCartAdd(offer, supplier == suppliers.cend() ? nullptr : &*supplier, line);
    container_.notifier(reorderCartProvider).addOrUpdate(added.supplierId, added.line);
    // The message's button can be pressed much later, so its action holds the container and not
    // this object.
    state::ProviderContainer* container = &container_;
    ui::showStayingMessage(context_, reorderAddedMessage(added), QStringLiteral("View orders"),
        [container] { container->notifier(tabManagerProvider).openOrFocus(kReorderPath); });
}

QString ReorderButtons::supplierName(const QString& supplierId) const
{
    for (const Supplier& supplier : container_.notifier(suppliersProvider).state()) {
        if (supplier.id == supplierId)
            return supplier.name;
    }
    return supplierId;
}

void ReorderButtons::openPicker(const SuggestedItem& line, const QList<SupplierProduct>& offers)
{
    auto* dialog = new QDialog(context_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("chooseSupplier"));
    dialog->setWindowTitle(QStringLiteral("Choose Supplier"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Choose Supplier"), dialog));
    auto* entries = new QListWidget(dialog);
    entries->setObjectName(QStringLiteral("supplierChoices"));
    for (const SupplierProduct& offer : offers) {
        // Rounding matters here: 4.35 * 100 is 434.99999999999994 as a double, which llround makes
        // 435 where a plain cast would give 434.
        auto* item = new QListWidgetItem(supplierName(offer.supplierId) + QLatin1Char('\n') + money::total(std::llround(offer.price * 100))
                + QStringLiteral(" / case"),
            entries);
        item->setData(Qt::UserRole, offer.id);
    }
    layout->addWidget(entries);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // open() returns at once and the click comes later, so the line and the offers are copied into
    // the handler.
    const SuggestedItem chosenLine = line;
    connect(entries, &QListWidget::itemClicked, dialog, [this, dialog, chosenLine, offers](QListWidgetItem* item) {
        // The id is taken before accept(), since the item belongs to the closing dialog's list.
        const QString id = item->data(Qt::UserRole).toString();
        dialog->accept();
        for (const SupplierProduct& offer : offers) {
            if (offer.id == id) {
                add(chosenLine, offer);
                return;
            }
        }
    });
    // picker_ is a QPointer, so it turns null by itself once the closed dialog is deleted.
    picker_ = dialog;
    dialog->open();
}

} // namespace ravelin::restock
