/*
 * Adds bar products to one tab from a search field that can also be filled by the camera. Each
 * change of the text, the products or the bar location runs refresh, which fills the suggestion
 * list; a click on a suggestion starts addPicked, which settles the variant and adds one of it to
 * the tab. That step runs detached and can outlast this widget, so it checks that the widget still
 * exists after each wait. Custom items are only requested by signal.
 */
#include "screens/bar/quick_add_bar.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/products_provider.h"
#include "screens/bar/bar_product_list_model.h"
#include "screens/bar/variant_chooser.h"
#include "services/bar/bar_tab_lines.h"
#include "widgets/barcode_scanner_view.h"
#include "widgets/code_capture/camera_owner.h"
#include "widgets/dialog_wait.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::bar {

QuickAddBar::QuickAddBar(state::ProviderContainer& container, QString localId, QWidget* parent)
    : QWidget(parent), container_(container), localId_(std::move(localId))
{
    setObjectName(QStringLiteral("quickAddBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 4);
    // A device with a camera reads bottles' codes into the field, which then offers the
    // bottles they belong to.
    const ui::BarcodeScannerView::Services camera = ui::BarcodeScannerView::servicesOf(container_);
    if (camera.owner->hasCamera()) {
        ui::BarcodeScannerView::Options options;
        // Captures this rather than field_, which is not created until further down.
        options.onCode = [this](const QString& code) { field_->setText(code); };
        options.repeatWindowMs = kScanRepeatWindowMs;
        options.hint = QStringLiteral("Scan a bar product");
        options.height = kScannerHeight;
        camera_ = new ui::BarcodeScannerView(std::move(options), camera, this);
        column->addWidget(camera_);
    }
    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Quick add \u2014 type to search"));
    field_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 20),
        QLineEdit::LeadingPosition);
    field_->setClearButtonEnabled(true);
    row->addWidget(field_, 1);
    custom_ = new QPushButton(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Custom"), this);
    custom_->setAutoDefault(false);
    row->addWidget(custom_);
    column->addLayout(row);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("quickAddSuggestions"));
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new BarProductListModel(BarProductListModel::Titles::WithoutBarName, list_);
    list_->setModel(model_);
    showStockBeside(list_);
    list_->hide();
    column->addWidget(list_);

    // textChanged, unlike textEdited, is also sent when the code sets or clears the text, so
    // scanned codes and the clear after an add refresh the list too.
    connect(field_, &QLineEdit::textChanged, this, &QuickAddBar::refresh);
    connect(custom_, &QPushButton::clicked, this, &QuickAddBar::customRequested);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const auto product = index.data(BarProductListModel::kProductRole).value<ProductRecord>();
        if (product)
            platform::startDetached(addPicked(product), QStringLiteral("bar-tab-quick-add"));
    });
    // Products or a bar location that arrive after the user has typed update the suggestions
    // without another key press.
    ui::follow(this, container_, barProductsProvider, [this](const auto&) { refresh(); }, ui::Now::No);
    ui::follow(this, container_, barLocationIdProvider, [this](const auto&) { refresh(); }, ui::Now::No);
    field_->setFocus();
}

Catalogue QuickAddBar::suggested() const { return model_->products(); }

void QuickAddBar::refresh()
{
    const QString query = field_->text();
    if (query.isEmpty()) {
        model_->setProducts({}, std::nullopt);
        list_->hide();
        return;
    }
    // Until the products are available this is an empty list, so nothing matches and the
    // suggestions stay hidden.
    const Catalogue products = container_.read(barProductsProvider).valueOr({});
    model_->setProducts(matchingBarProducts(products, query), container_.read(barLocationIdProvider));
    list_->setVisible(model_->rowCount() > 0);
    placeSuggestions();
}

void QuickAddBar::placeSuggestions()
{
    const int room = window()->height() - 320;
    // The room is kept between 96 and 220: a window 400 high leaves 80 and gets 96, one of 500
    // gets 180, and one of 700 leaves 380 and gets 220.
    list_->setMaximumHeight(std::clamp(room, 96, 220));
}

// The product is taken by value, so the coroutine keeps its own copy while the suggestions change
// during a wait. No variant to choose from, or a chooser closed without a choice, ends it with the
// typed text left in place.
QCoro::Task<> QuickAddBar::addPicked(ProductRecord product)
{
    const QPointer<QuickAddBar> self(this);
    const std::optional<QString> bar = container_.read(barLocationIdProvider);
    const QList<VariantChoice> choices = variantChoices(*product, bar);
    if (choices.isEmpty())
        co_return;
    std::optional<QString> chosen;
    // A single variant needs no question and is added straight away.
    if (choices.size() == 1) {
        chosen = choices[0].id;
    } else {
        // The chooser is a child of this widget and is deleted with it, so a guarded pointer is
        // needed to tell after the wait whether it still exists.
        QPointer<VariantChooser> chooser = new VariantChooser(withoutBarName(product->title), choices, this);
        co_await ui::awaitDialog(chooser.data());
        if (!chooser || !self)
            co_return;
        chosen = chooser->chosen();
        // Read the choice first, then release the dialog, which would otherwise stay until this
        // widget is destroyed.
        chooser->deleteLater();
        if (!chosen)
            co_return;
    }
    QString failure;
    try {
        co_await container_.notifier(barTabsProvider).addItem(localId_, *chosen, 1);
    } catch (...) {
        // The error is kept as text and shown after the check below, since the widget that would
        // show it may be gone by now.
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        ui::showTransientMessage(this, QStringLiteral("Failed to add item: ") + failure, ui::MessageTone::Error);
    // Runs after a failure as well as a success. Clearing the text triggers refresh, which empties
    // and hides the suggestions, and the focus returns for the next search.
    field_->clear();
    field_->setFocus();
}

} // namespace ravelin::bar
