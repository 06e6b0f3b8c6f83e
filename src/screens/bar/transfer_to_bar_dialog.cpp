/*
 * Chooses a shop bottle and the bar product that receives its shots, previews the effect and
 * starts the transfer in the background. The bottle comes from the search field or from a chip for
 * a product in the cart; the target is an existing bar product or a new one made from the bottle.
 * The choose methods change the state and then call redraw(), which derives the rows, notes,
 * preview and button from it. refreshCandidates() renews the two search lists and the chips when
 * products change. transfer() hands the choices to the controller and closes without waiting for
 * the result.
 */
#include "screens/bar/transfer_to_bar_dialog.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/bar_identity.h"
#include "platform/detached_task.h"
#include "providers/accounting_config_provider.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/online_store/products_provider.h"
#include "screens/bar/bar_form_parts.h"
#include "screens/bar/help/bar_help.h"
#include "screens/bar/product_search_field.h"
#include "services/bar/bar_products.h"
#include "utils/pence.h"
#include "utils/money_text.h"
#include "widgets/dialog_title.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::bar {

namespace {

constexpr int kMostMatches = 8;
constexpr int kListHeight = 300;
const QString kNewProductOption = QStringLiteral("+ New bar product from this bottle");

// Keeps bar products out of the bottle choices, so that shots cannot be picked as the bottle to
// open. Tags and title both go into the decision.
Catalogue withoutBarProducts(const Catalogue& products)
{
    Catalogue out;
    for (const ProductRecord& product : products) {
        if (!BarMatcher::builtIn().isBarProduct(product->tags, product->title))
            out.append(product);
    }
    return out;
}

// A labelled drop-down of a product's variants by title.
QWidget* variantRow(const QString& label, QComboBox*& combo, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::plainLabel(label, row));
    // Handed back through the reference, so the constructor's combo member is set by the same call
    // that builds its row.
    combo = new QComboBox(row);
    combo->setAccessibleName(label);
    column->addWidget(combo);
    return row;
}

// Refills the drop-down and selects the chosen variant by id, not by position, since the list may
// have changed. With ids A, B and C and B chosen, the index is 1; with nothing chosen or the id
// gone, it falls back to 0.
void fillVariants(QComboBox* combo, const ShopifyProduct& product, const std::optional<ProductVariant>& chosen)
{
    // redraw() calls this, and the combo's index signal calls redraw(). Without the blocker,
    // clear() and setCurrentIndex() would start it again from inside itself.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const ProductVariant& variant : product.variants)
        combo->addItem(variant.title);
    const auto at = std::find_if(product.variants.begin(), product.variants.end(),
        [&](const ProductVariant& v) { return chosen && v.id == chosen->id; });
    combo->setCurrentIndex(at == product.variants.end() ? 0 : int(at - product.variants.begin()));
}

// The field can be left empty despite the validator; sizeCl() and bottles() supply a default for
// that.
QLineEdit* digitsField(int maxLength, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
    field->setMaxLength(maxLength);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

// A product without variants gives no variant, which leaves canTransfer() false for it instead of
// reading past an empty list.
std::optional<ProductVariant> firstVariant(const ShopifyProduct& product)
{
    return product.variants.isEmpty() ? std::nullopt : std::optional(product.variants.first());
}

} // namespace

TransferToBarDialog::TransferToBarDialog(state::ProviderContainer& container, TillCartLines cart, QWidget* parent)
    : QDialog(parent), container_(container), cart_(std::move(cart))
{
    setObjectName(QStringLiteral("transferToBarDialog"));
    setWindowTitle(QStringLiteral("Transfer bottle to Bar"));
    resize(520, 640);
    auto* column = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(ui::dialogTitle(QStringLiteral("Transfer bottle to Bar"), this), 1);
    auto* help = new QToolButton(this);
    help->setIcon(ui::materialIcon(QStringLiteral("help_outline"), palette().color(QPalette::WindowText)));
    help->setToolTip(QStringLiteral("Help"));
    connect(help, &QToolButton::clicked, this, [this] { showTransferToBarHelp(this); });
    titleRow->addWidget(help);
    column->addLayout(titleRow);

    chipsBox_ = new QWidget(this);
    auto* chipsColumn = new QVBoxLayout(chipsBox_);
    chipsColumn->setContentsMargins(0, 0, 0, 0);
    chipsColumn->addWidget(ui::plainLabel(QStringLiteral("In the cart \u2014 tap to use"), chipsBox_));
    chips_ = new QWidget(chipsBox_);
    // The layout installs itself on chips_, and redrawChips() gets it back through layout().
    new ui::FlowLayout(chips_);
    chipsColumn->addWidget(chips_);
    column->addWidget(chipsBox_);

    bottleField_ = new ProductSearchField(QStringLiteral("Bottle (shop product) \u2014 type to search"), kMostMatches,
        kListHeight, [](const ShopifyProduct& p, const QString& q) { return productMatchesQuery(p.title, q); }, this);
    column->addWidget(bottleField_);
    bottleVariantRow_ = variantRow(QStringLiteral("Bottle variant"), bottleVariants_, this);
    column->addWidget(bottleVariantRow_);

    barField_ = new ProductSearchField(QStringLiteral("Bar product (shots) \u2014 type to search"), kMostMatches,
        kListHeight, [](const ShopifyProduct& p, const QString& q) { return productMatchesQuery(p.title, q); }, this);
    column->addWidget(barField_);
    newNote_ = ui::plainLabel(QStringLiteral("A new bar product will be created from this bottle when you press Transfer."), this);
    newNote_->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name()));
    column->addWidget(newNote_);
    noMatch_ = ui::plainLabel(QString(), this);
    noMatch_->setObjectName(QStringLiteral("noBarProductMatch"));
    column->addWidget(noMatch_);
    barVariantRow_ = variantRow(QStringLiteral("Bar variant"), barVariants_, this);
    column->addWidget(barVariantRow_);

    auto* numbers = new QHBoxLayout;
    size_ = digitsField(4, this);
    // The same size that sizeCl() falls back on when the field is empty. Choosing a bottle
    // replaces it with a guess from the title.
    size_->setText(QStringLiteral("70"));
    bottles_ = digitsField(6, this);
    bottles_->setText(QStringLiteral("1"));
    numbers->addWidget(labelled(QStringLiteral("Bottle size (cl)"), size_, this));
    numbers->addWidget(labelled(QStringLiteral("Bottles"), bottles_, this));
    column->addLayout(numbers);

    preview_ = new QWidget(this);
    preview_->setObjectName(QStringLiteral("transferPreview"));
    previewRows_ = new QVBoxLayout(preview_);
    column->addWidget(preview_);

    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("transferError"));
    error_->setStyleSheet(design::errorTextStyle(palette()));
    column->addWidget(error_);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    transfer_ = new QPushButton(ui::materialIcon(QStringLiteral("local_bar"), palette().color(QPalette::ButtonText)),
        QStringLiteral("Transfer"), this);
    transfer_->setDefault(true);
    connect(transfer_, &QPushButton::clicked, this, &TransferToBarDialog::transfer);
    actions->addWidget(transfer_);
    column->addLayout(actions);

    connect(bottleField_, &ProductSearchField::productChosen, this, &TransferToBarDialog::chooseBottle);
    connect(barField_, &ProductSearchField::productChosen, this, &TransferToBarDialog::chooseBar);
    connect(barField_, &ProductSearchField::leadingChosen, this, &TransferToBarDialog::chooseNewProduct);
    // Typing changes whether the "no bar product matches" note applies, so the dialog redraws
    // although no product has been chosen.
    connect(barField_, &ProductSearchField::queryChanged, this, &TransferToBarDialog::redraw);
    // Qt reports -1 when nothing is selected, hence the range check. The variant is copied out,
    // and the redraw brings the preview in line with it.
    connect(bottleVariants_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (bottle_ && index >= 0 && index < bottle_->variants.size())
            bottleVariant_ = bottle_->variants[index];
        redraw();
    });
    connect(barVariants_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (bar_ && index >= 0 && index < bar_->variants.size())
            barVariant_ = bar_->variants[index];
        redraw();
    });
    connect(size_, &QLineEdit::textChanged, this, &TransferToBarDialog::redraw);
    connect(bottles_, &QLineEdit::textChanged, this, &TransferToBarDialog::redraw);

    // New products change the search lists as well as the chips, while new settings or a new
    // controller state need just the redraw.
    const auto candidatesAgain = [this](const auto&) {
        refreshCandidates();
        redraw();
    };
    const auto again = [this](const auto&) { redraw(); };
    ui::follow(this, container_, allProductsUnfilteredProvider, candidatesAgain, ui::Now::No);
    ui::follow(this, container_, barProductsProvider, candidatesAgain, ui::Now::No);
    ui::follow(this, container_, accountingConfigProvider, again, ui::Now::No);
    ui::follow(this, container_, barTransferControllerProvider, again, ui::Now::No);
    // The cart's notifier is optional. Without it the chips still follow product changes, but not
    // changes in the cart.
    if (cart_.changes)
        connect(cart_.changes, &state::NotifierBase::changed, this, &TransferToBarDialog::redrawChips);
    // Comes before the first redraw, which asks the bar field for its matches.
    refreshCandidates();
    redraw();
}

// Sorts both lists by title. The chips are picked from bottleCandidates_, so they are redrawn
// after it is replaced. A product already chosen keeps the record it was chosen with.
void TransferToBarDialog::refreshCandidates()
{
    bottleCandidates_ = sortedByTitle(withoutBarProducts(container_.read(allProductsUnfilteredProvider).valueOr({})));
    bottleField_->setCandidates(bottleCandidates_);
    barField_->setCandidates(sortedByTitle(container_.read(barProductsProvider).valueOr({})));
    redrawChips();
}

// An empty field reads as 70, the value the dialog starts with, so the preview still has a size to
// work from while the user retypes it.
int TransferToBarDialog::sizeCl() const
{
    bool ok = false;
    const int size = size_->text().trimmed().toInt(&ok);
    return ok ? size : 70;
}

// Stays between 1 and kMostBottles whatever is typed: an empty field or "0" gives 1. The preview
// and the transfer both read it here, so they agree even when the field shows something else.
int TransferToBarDialog::bottles() const
{
    bool ok = false;
    const int count = bottles_->text().trimmed().toInt(&ok);
    return std::clamp(ok ? count : 1, 1, kMostBottles);
}

// Needs a bottle with a variant, and either the new-product choice or a bar product with a
// variant. The size and count do not matter here because their readers supply usable defaults for
// empty fields.
bool TransferToBarDialog::canTransfer() const
{
    return bottle_ && bottleVariant_ && (newProduct_ || (bar_ && barVariant_));
}

// The record and variant are set before the text fields, because a changed size redraws at once
// and must find the new bottle. The guess from the title overwrites a size typed earlier.
void TransferToBarDialog::chooseBottle(const ProductRecord& product)
{
    bottle_ = product;
    bottleVariant_ = firstVariant(*product);
    bottleField_->setText(product->title);
    size_->setText(QString::number(guessSizeCl(product->title)));
    // Still needed after the line above: setText() with the size already shown emits no signal.
    redraw();
}

// Leaves new-product mode, as the two targets exclude each other. The first variant is
// preselected, so a product with a single variant needs no further choice.
void TransferToBarDialog::chooseBar(const ProductRecord& product)
{
    newProduct_ = false;
    bar_ = product;
    barVariant_ = firstVariant(*product);
    barField_->setText(product->title);
    redraw();
}

// Forgets the bar product chosen before, so that transfer() passes none along with the new-product
// flag. The field is emptied because the note below it now tells what will happen.
void TransferToBarDialog::chooseNewProduct()
{
    newProduct_ = true;
    bar_.reset();
    barVariant_.reset();
    barField_->setText(QString());
    redraw();
}

// Derives the dialog's rows, notes and button from the current choices. It leaves the chips alone,
// so tapping a chip does not remove the button whose click is still being handled.
void TransferToBarDialog::redraw()
{
    // A new bar product is made from the chosen bottle, so the option is offered once there is
    // one.
    barField_->setLeadingOption(bottle_ ? std::optional(kNewProductOption) : std::nullopt);

    bottleVariantRow_->setVisible(bottle_ && bottle_->variants.size() > 1);
    if (bottleVariantRow_->isVisible())
        fillVariants(bottleVariants_, *bottle_, bottleVariant_);
    newNote_->setVisible(newProduct_);
    const QString query = barField_->query();
    // An empty query is not a failed search and shows no note.
    noMatch_->setVisible(!query.isEmpty() && barField_->matches().isEmpty());
    noMatch_->setText(QStringLiteral("No bar product matches \"%1\". Check the spelling, or use \"New bar product from "
                                     "this bottle\" to create one.")
                          .arg(query));
    barVariantRow_->setVisible(!newProduct_ && bar_ && bar_->variants.size() > 1);
    if (barVariantRow_->isVisible())
        fillVariants(barVariants_, *bar_, barVariant_);
    redrawPreview();

    // The error comes from the controller's state in the container and not from this dialog, since
    // transfer() closes the dialog before its outcome is known. A failure still held there shows
    // when the dialog is opened again.
    const BarTransferController::State& outcome = container_.read(barTransferControllerProvider);
    error_->setVisible(outcome.hasError());
    error_->setText(outcome.error());
    transfer_->setEnabled(canTransfer());
}

// Rebuilds the shortcuts for bottles in the cart. One matching variant is enough, and a product
// gets one chip however many of its variants are in the cart. A cart without a variant source
// counts as empty.
void TransferToBarDialog::redrawChips()
{
    const QStringList inCart = cart_.variantIds ? cart_.variantIds() : QStringList();
    auto* layout = chips_->layout();
    clearRows(layout);
    const QColor ink = palette().color(QPalette::ButtonText);
    Catalogue shortcuts;
    for (const ProductRecord& product : bottleCandidates_) {
        // Empty ids are passed over; otherwise a variant without an id would match an empty id
        // from the cart.
        if (std::any_of(product->variants.begin(), product->variants.end(),
                [&](const ProductVariant& v) { return !v.id.isEmpty() && inCart.contains(v.id); }))
            shortcuts.append(product);
    }
    for (const ProductRecord& product : shortcuts) {
        const QString title = product->title.size() > kChipTitleLength
            ? product->title.left(kChipTitleLength) + QStringLiteral("\u2026")
            : product->title;
        // A button takes "&" for a shortcut mark; a title shows it as it is.
        auto* chip = new QPushButton(
            ui::materialIcon(QStringLiteral("qr_code_scanner"), ink, 18), QString(title).replace(u'&', QStringLiteral("&&")), chips_);
        chip->setObjectName(QStringLiteral("cartChip"));
        // The record is copied into the handler, because the shortcuts list is gone by the time a
        // chip is tapped.
        connect(chip, &QPushButton::clicked, this, [this, product] { chooseBottle(product); });
        layout->addWidget(chip);
    }
    // Hides the caption together with the chips, so that "In the cart" does not stand over
    // nothing.
    chipsBox_->setVisible(!shortcuts.isEmpty());
}

// Recomputes the figures for the chosen variant, size and bottle count. Until there is a variant
// the panel is hidden and left empty.
void TransferToBarDialog::redrawPreview()
{
    clearRows(previewRows_);
    preview_->setVisible(bottleVariant_.has_value());
    if (!bottleVariant_)
        return;
    const AccountingConfigState& settings = container_.read(accountingConfigProvider);
    const BarShotPricing pricing = computeBarShot(*bottleVariant_, settings.config.barPricing, sizeCl());
    // The total is shots per bottle times bottles: 28 shots from each of 3 bottles would show 84.
    // The prices are for a single shot and do not change with the count.
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Shop stock removed"), QStringLiteral("\u2212%1 bottle(s)").arg(bottles())},
        {QStringLiteral("Shots per bottle"), QString::number(pricing.shotsPerBottle)},
        {QStringLiteral("Total shots added"), QString::number(pence::times(pricing.shotsPerBottle, bottles()))},
        {QStringLiteral("Shot price"), money::total(pricing.shotPricePence)},
        {QStringLiteral("Per-shot cost"), money::total(pricing.perShotCostPence())},
    };
    for (const auto& [label, value] : rows) {
        auto* row = new QWidget(preview_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(ui::plainLabel(label, row), 1);
        QLabel* shown = ui::plainLabel(value, row);
        // The label doubles as the object name by which previewValue() finds the figure, so the
        // row labels must stay distinct.
        shown->setObjectName(label);
        shown->setAlignment(Qt::AlignRight);
        line->addWidget(shown);
        previewRows_->addWidget(row);
    }
    // The transfer waits for the settings as stored; say when the preview cannot yet.
    if (!settings.isWhole()) {
        // The plus binds tighter than the conditional, so the problem text is joined to the
        // failure message and not to the loading one.
        QLabel* note = ui::plainLabel(settings.isLoading() ? QStringLiteral("Loading the bar pricing\u2026")
                                                       : QStringLiteral("The accounting settings could not be read: ")
                    + settings.problem,
            preview_);
        note->setObjectName(QStringLiteral("pricingNote"));
        previewRows_->addWidget(note);
    }
}

// The name must match the row label exactly. With no variant chosen there are no rows to look in,
// and the result is meant to be read as "no figure".
QString TransferToBarDialog::previewValue(const QString& label) const
{
    const auto* value = preview_->findChild<QLabel*>(label);
    return value ? value->text() : QString();
}

void TransferToBarDialog::transfer()
{
    // Also guards the dereferences below, because the method can be reached without the button.
    if (!canTransfer())
        return;
    BarTransferController& controller = container_.notifier(barTransferControllerProvider);
    // The choices are read now, while the dialog still exists. bar_ is empty for a new product, so
    // the controller gets either the flag or an existing product.
    platform::startDetached(controller.createAndTransfer(*bottle_, *bottleVariant_, bottles(), newProduct_,
                                bar_ ? std::optional(*bar_) : std::nullopt, barVariant_, sizeCl()),
        QStringLiteral("bar-transfer"));
    // Says that the work has started, not that it is done, as nothing here waits for the task.
    const QString message = newProduct_ ? QStringLiteral("Creating the bar product and transferring in the background\u2026")
                                        : QStringLiteral("Transfer started in the background\u2026");
    // Shown over the parent, since this dialog closes on the next step.
    if (QWidget* context = parentWidget())
        ui::showTransientMessage(context, message);
    accept();
}

// The dialog takes over the cart access and deletes itself on closing, so the returned pointer
// must not be used after that.
TransferToBarDialog* openTransferToBar(state::ProviderContainer& container, TillCartLines cart, QWidget* parent)
{
    auto* dialog = new TransferToBarDialog(container, std::move(cart), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace ravelin::bar
