/*
 * Works out what a tasting of bar bottles would earn and cost while the user types, then records
 * it. Edits, provider changes and state changes end in redraw(), which rebuilds the candidates,
 * the chosen rows and the summary from the chosen ids, the two number fields and the products and
 * settings cached in the container. record() and refreshPrices() are coroutines that set a flag,
 * redraw, wait, then clear the flag and redraw or close. The dialog can be deleted during such a
 * wait, so both check a QPointer before they touch a member again.
 */
#include "screens/bar/tasting_dialog.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/accounting_config_provider.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/online_store/products_provider.h"
#include "screens/bar/bar_form_parts.h"
#include "screens/bar/help/bar_help.h"
#include "screens/bar/product_search_field.h"
#include "services/bar/bar_shot_pricing.h"
#include "services/bar/bar_tasting.h"
#include "utils/exact_decimal.h"
#include "utils/pence.h"
#include "utils/money_text.h"
#include "widgets/dialog_title.h"
#include "widgets/progress_ring.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::bar {

namespace {

constexpr int kMostMatches = 8;
constexpr int kListHeight = 280;

// Takes pounds and goes through pence, so the summary's amounts get the same text form as those in
// the bottle rows.
QString tastingMoney(double pounds) { return money::total(pence::fromPounds(pounds)); }

// The validator limits which characters can be typed, not whether they form a number: "1.2.3" fits
// the price pattern. people() and pricePencePerPerson() therefore still handle text that does not
// parse.
QLineEdit* numberField(const QString& allowed, Qt::InputMethodHints hints, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), field));
    field->setInputMethodHints(hints);
    return field;
}

// The product must have at least one variant, as first() on an empty list is undefined;
// redrawSummary() checks this before calling. The cost may be absent, the price may not.
TastingBottle tastingBottle(const ShopifyProduct& product)
{
    const ProductVariant& variant = product.variants.first();
    return {retailPence(variant.price), costTenThousandths(variant.unitCost)};
}

} // namespace

TastingDialog::TastingDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("tastingDialog"));
    setWindowTitle(QStringLiteral("Record a tasting"));
    resize(520, 680);
    const QColor ink = palette().color(QPalette::WindowText);
    auto* column = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(ui::dialogTitle(QStringLiteral("Record a tasting"), this), 1);
    refresh_ = new QToolButton(this);
    refresh_->setIcon(ui::materialIcon(QStringLiteral("refresh"), ink));
    refresh_->setToolTip(QStringLiteral("Refresh product prices from Shopify"));
    connect(refresh_, &QToolButton::clicked, this,
        [this] { platform::startDetached(refreshPrices(), QStringLiteral("tasting-price-refresh")); });
    titleRow->addWidget(refresh_);
    refreshRing_ = new ui::ProgressRing(18, ink, this);
    refreshRing_->hide();
    titleRow->addWidget(refreshRing_);
    auto* help = new QToolButton(this);
    help->setIcon(ui::materialIcon(QStringLiteral("help_outline"), ink));
    help->setToolTip(QStringLiteral("Help"));
    connect(help, &QToolButton::clicked, this, [this] { showTastingHelp(this); });
    titleRow->addWidget(help);
    column->addLayout(titleRow);

    column->addWidget(ui::plainLabel(QStringLiteral("Bottles tasted"), this));
    // Only the title is lower-cased here, so a match that ignores case relies on the query
    // arriving in lower case.
    search_ = new ProductSearchField(QStringLiteral("Add a bottle \u2014 type to search"), kMostMatches, kListHeight,
        [](const ShopifyProduct& p, const QString& q) { return p.title.toLower().contains(q); }, this);
    search_->edit()->addAction(ui::materialIcon(QStringLiteral("add"), ink, 20), QLineEdit::TrailingPosition);
    column->addWidget(search_);
    chosen_ = new QWidget(this);
    chosen_->setObjectName(QStringLiteral("chosenBottles"));
    chosenRows_ = new QVBoxLayout(chosen_);
    chosenRows_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chosen_);

    auto* fields = new QHBoxLayout;
    people_ = numberField(QStringLiteral("\\d*"), Qt::ImhDigitsOnly, this);
    // Six digits keep the count at 999999 or less, far inside the range of the qint64 that
    // people() returns.
    people_->setMaxLength(6);
    people_->setText(QStringLiteral("6"));
    price_ = numberField(QStringLiteral("[0-9.]*"), Qt::ImhFormattedNumbersOnly, this);
    price_->setMaxLength(9);
    fields->addWidget(labelled(QStringLiteral("People tasting"), people_, this));
    fields->addWidget(labelled(QStringLiteral("Tasting price / person (\u00A3)"), price_, this));
    column->addLayout(fields);

    summary_ = new QFrame(this);
    summary_->setObjectName(QStringLiteral("tastingSummary"));
    // summary_ is declared as a plain QWidget, so the frame call needs the cast back to what was
    // just created.
    static_cast<QFrame*>(summary_)->setFrameShape(QFrame::StyledPanel);
    summaryRows_ = new QVBoxLayout(summary_);
    column->addWidget(summary_);

    estimate_ = ui::plainLabel(QStringLiteral("Cost of some shots is estimated from the bar price \u2014 set the bar product's "
                                          "unit cost in Shopify for an accurate figure."),
        this);
    QFont italic = estimate_->font();
    italic.setItalic(true);
    estimate_->setFont(italic);
    column->addWidget(estimate_);
    progress_ = new QProgressBar(this);
    // An empty range makes Qt draw a moving busy bar; recording reports no steps that could fill a
    // real one.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    column->addWidget(progress_);
    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("tastingError"));
    error_->setStyleSheet(design::errorTextStyle(palette()));
    column->addWidget(error_);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel_);
    record_ = new QPushButton(ui::materialIcon(QStringLiteral("wine_bar"), palette().color(QPalette::ButtonText)),
        QStringLiteral("Record tasting"), this);
    record_->setDefault(true);
    // A slot cannot wait for a coroutine, so the task runs detached. record() catches standard
    // exceptions itself and puts them in the error label.
    connect(record_, &QPushButton::clicked, this,
        [this] { platform::startDetached(record(), QStringLiteral("tasting-record")); });
    actions->addWidget(record_);
    column->addLayout(actions);

    connect(search_, &ProductSearchField::productChosen, this, &TastingDialog::addBottle);
    connect(people_, &QLineEdit::textChanged, this, &TastingDialog::redraw);
    // textEdited fires for the user's typing but not for setText(), so a price filled in from the
    // settings does not count as edited.
    connect(price_, &QLineEdit::textEdited, this, [this] { priceEdited_ = true; });
    connect(price_, &QLineEdit::textChanged, this, &TastingDialog::redraw);
    // Takes whatever state a provider passes and drops it, because redraw() reads the current
    // values from the container itself.
    const auto again = [this](const auto&) { redraw(); };
    ui::follow(this, container_, barProductsProvider, again, ui::Now::No);
    ui::follow(this, container_, accountingConfigProvider, again, ui::Now::No);
    // Draws the first state, now that the widgets redraw() touches exist. It also fills in the
    // ticket price if the settings are already there.
    redraw();
}

// An empty field does not parse and so counts as 0, which keeps canSave() false.
qint64 TastingDialog::people() const
{
    bool ok = false;
    const qint64 count = people_->text().trimmed().toLongLong(&ok);
    return ok ? count : 0;
}

// Reads the text as an exact decimal and scales it by two places, so "12.50" gives 1250 without
// passing through a double.
qint64 TastingDialog::pricePencePerPerson() const
{
    const std::optional<ExactDecimal> price = readExactDecimal(price_->text());
    return price ? price->scaledTo(2) : 0;
}

// The price is not required, so a free tasting can be recorded. recording_ makes this false during
// a recording, which both disables the button and turns away a second call to record().
bool TastingDialog::canSave() const { return !chosenIds_.isEmpty() && people() > 0 && !recording_; }

// Looks the ids up in the current bar products and keeps the order in which they were chosen. An
// id with no product at the moment is skipped here but stays in chosenIds_, so the bottle shows
// again if the product comes back.
Catalogue TastingDialog::chosenBottles() const
{
    const Catalogue bar = container_.read(barProductsProvider).valueOr({});
    Catalogue chosen;
    for (const QString& id : chosenIds_) {
        const auto found = std::find_if(bar.begin(), bar.end(), [&](const ProductRecord& p) { return p->id == id; });
        if (found != bar.end())
            chosen.append(*found);
    }
    return chosen;
}

void TastingDialog::addBottle(const ProductRecord& product)
{
    // Keeps the ids unique; without this test a repeated bottle would be counted twice in the
    // summary and passed twice to the recording.
    if (!chosenIds_.contains(product->id))
        chosenIds_.append(product->id);
    search_->setText(QString());
    redraw();
}

void TastingDialog::removeBottle(const QString& productId)
{
    chosenIds_.removeAll(productId);
    redraw();
}

// The one place that brings the widgets in line with the state. It can run at any time, also while
// a recording or a price refresh is waiting, so it derives everything afresh and keeps nothing
// from the last run.
void TastingDialog::redraw()
{
    const AccountingConfig settings = container_.read(accountingConfigProvider).config;
    // Fills in the usual ticket price, which may arrive after the dialog opens. It needs an empty,
    // untouched field: a price the user has cleared stays cleared, and one already filled in is
    // not replaced when the settings change later.
    if (!priceEdited_ && price_->text().isEmpty() && settings.tastingPricePerPerson > 0) {
        // Without the blocker, setText() would emit textChanged and start a second redraw() inside
        // this one.
        const QSignalBlocker quiet(price_);
        price_->setText(money::plainNumber(settings.tastingPricePerPerson));
    }
    // Bottles already chosen are left out of the suggestions; removing one makes it a candidate
    // again on the next redraw.
    Catalogue addable;
    for (const ProductRecord& product : sortedByTitle(container_.read(barProductsProvider).valueOr({}))) {
        if (!chosenIds_.contains(product->id))
            addable.append(product);
    }
    search_->setCandidates(addable);
    const Catalogue bottles = chosenBottles();
    redrawChosen(bottles);
    redrawSummary(bottles);
    progress_->setVisible(recording_);
    // The label's own text is the error state: record() clears it at the start and fills it on
    // failure, and an empty one takes no space.
    error_->setVisible(!error_->text().isEmpty());
    cancel_->setEnabled(!recording_);
    record_->setEnabled(canSave());
    refresh_->setVisible(!refreshing_);
    refreshRing_->setVisible(refreshing_);
}

// Throws the rows away and builds them again, so new prices and costs reach bottles chosen
// earlier. Each row carries its product id as object name.
void TastingDialog::redrawChosen(const Catalogue& bottles)
{
    clearRows(chosenRows_);
    if (bottles.isEmpty()) {
        chosenRows_->addWidget(ui::plainLabel(QStringLiteral("No bottles selected yet."), chosen_));
        return;
    }
    const QColor ink = palette().color(QPalette::WindowText);
    for (const ProductRecord& product : bottles) {
        auto* row = new QWidget(chosen_);
        row->setObjectName(product->id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        QLabel* title = ui::plainLabel(product->title, row);
        title->setWordWrap(false);
        texts->addWidget(title);
        QString figures;
        // A product without variants has no price or cost to show; its row keeps an empty second
        // line.
        if (!product->variants.isEmpty()) {
            const ProductVariant& variant = product->variants.first();
            const std::optional<qint64> cost = costTenThousandths(variant.unitCost);
            // An unset unit cost reads "not set" instead of a zero amount. A known one is put into
            // a pricing whose other two values are zero, just to reuse its conversion to pence per
            // shot.
            figures = QStringLiteral("bar price %1/shot \u00B7 cost %2")
                          .arg(money::total(retailPence(variant.price)),
                              cost ? money::total(BarShotPricing{0, 0, *cost}.perShotCostPence()) + QStringLiteral("/shot")
                                   : QStringLiteral("not set"));
        }
        QLabel* detail = ui::plainLabel(figures, row);
        detail->setObjectName(QStringLiteral("bottleFigures"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setIcon(ui::materialIcon(QStringLiteral("close"), ink, 18));
        remove->setToolTip(QStringLiteral("Remove"));
        // Copied for the handler, which runs long after the list that product refers into has
        // gone.
        const QString id = product->id;
        connect(remove, &QToolButton::clicked, this, [this, id] { removeBottle(id); });
        line->addWidget(remove);
        chosenRows_->addWidget(row);
    }
}

// Hands the bottles, head count, shots per person, ticket price and bar pricing to
// summariseTasting() and lays the result out as label and value rows.
void TastingDialog::redrawSummary(const Catalogue& bottles)
{
    clearRows(summaryRows_);
    const AccountingConfig settings = container_.read(accountingConfigProvider).config;
    QList<TastingBottle> tasted;
    for (const ProductRecord& product : bottles) {
        // tastingBottle() reads the first variant, so a product with none stays out of the sums.
        if (!product->variants.isEmpty())
            tasted.append(tastingBottle(*product));
    }
    const TastingSummary summary = summariseTasting(
        tasted, people(), settings.tastingShotsPerPerson, pricePencePerPerson(), settings.barPricing);
    QString profit = tastingMoney(summary.profit);
    // The margin may be absent, and then the profit stands alone. Otherwise it is rounded to a
    // whole number: 41.6 is shown as "(42%)".
    if (summary.marginPercent)
        profit += QStringLiteral("  (%1%)").arg(std::llround(*summary.marginPercent));
    struct Row {
        QString label;
        QString value;
        bool bold = false;
    };
    // An empty entry stands for a dividing line. The total is shots per bottle times bottles, so 3
    // shots from each of 2 bottles shows 6.
    const QList<std::optional<Row>> rows{
        Row{QStringLiteral("Shots per bottle"), QStringLiteral("%1 \u00D7 %2 \u2192 %3")
                                                     .arg(people())
                                                     .arg(tastingRateText(settings.tastingShotsPerPerson))
                                                     .arg(summary.shotsPerBottle)},
        Row{QStringLiteral("Bottles"), QString::number(bottles.size())},
        Row{QStringLiteral("Total shots deducted"), QString::number(pence::times(summary.shotsPerBottle, bottles.size()))},
        std::nullopt,
        Row{QStringLiteral("Ticket revenue (incl VAT)"), tastingMoney(summary.ticketRevenueInclVat)},
        Row{QStringLiteral("Ticket revenue (ex VAT)"), tastingMoney(summary.ticketRevenueExVat)},
        Row{QStringLiteral("Cost of shots (ex VAT)"), tastingMoney(summary.costOfShots)},
        Row{QStringLiteral("Tasting profit (ex VAT)"), profit, true},
        std::nullopt,
        Row{QStringLiteral("Value at bar prices (incl VAT, for interest)"), tastingMoney(summary.valueAtBarPrices)},
    };
    for (const std::optional<Row>& row : rows) {
        if (!row) {
            auto* divider = new QFrame(summary_);
            divider->setFrameShape(QFrame::HLine);
            summaryRows_->addWidget(divider);
            continue;
        }
        auto* line = new QWidget(summary_);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* label = ui::plainLabel(row->label, line);
        QLabel* value = ui::plainLabel(row->value, line);
        // Names the value after its label so that summaryValue() can find it; two rows with the
        // same label would make that lookup ambiguous.
        value->setObjectName(row->label);
        value->setAlignment(Qt::AlignRight);
        if (row->bold) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            value->setFont(bold);
        }
        layout->addWidget(label, 1);
        layout->addWidget(value);
        summaryRows_->addWidget(line);
    }
    // The note about estimated costs follows the summary's own flag and goes away once no bottle's
    // cost is estimated.
    estimate_->setVisible(summary.costEstimated);
}

// Finds the label by object name, so the text must match the row label exactly. An unknown label
// gives an empty string.
QString TastingDialog::summaryValue(const QString& label) const
{
    const auto* value = summary_->findChild<QLabel*>(label);
    return value ? value->text() : QString();
}

// Records the chosen bottles' first variants and closes on success. On failure the choices and
// numbers stay as they were, so the user can press Record again.
QCoro::Task<> TastingDialog::record()
{
    if (!canSave())
        co_return;
    QPointer self(this);
    // Set before the first wait, so that a second press finds canSave() false. The redraw below
    // also disables Cancel and shows the busy bar.
    recording_ = true;
    error_->clear();
    redraw();
    // Collected before the wait. Later changes to the cached products or to the fields do not
    // alter what is recorded or the bottle count in the message.
    QList<ProductVariant> variants;
    for (const ProductRecord& product : chosenBottles()) {
        if (!product->variants.isEmpty())
            variants.append(product->variants.first());
    }
    const qint64 tasters = people();
    try {
        const qint64 shots = co_await container_.notifier(barTransferControllerProvider).recordTasting(variants, tasters);
        if (!self)
            co_return;
        const QString message = QStringLiteral("Tasting recorded \u2014 %1 shots deducted from each of %2 bottle(s).")
                                    .arg(shots)
                                    .arg(variants.size());
        // Shown over the parent because this dialog is about to close and would take the message
        // with it.
        if (QWidget* context = parentWidget())
            ui::showTransientMessage(context, message);
        recording_ = false;
        accept();
        co_return;
    } catch (const std::exception& e) {
        // The dialog may have gone by the time the recording fails, and then there is no label
        // left to write to.
        if (self)
            error_->setText(errorMessage(e));
    }
    if (!self)
        co_return;
    // Reached after a failure only. Clearing the flag lets the redraw enable the buttons again and
    // show the error.
    recording_ = false;
    redraw();
}

// Swaps the refresh button for the ring while the products download, which also keeps it from
// being pressed twice. The new prices reach the rows because redraw() reads the bar products
// again.
QCoro::Task<> TastingDialog::refreshPrices()
{
    QPointer self(this);
    refreshing_ = true;
    redraw();
    co_await container_.notifier(productsProvider).downloadAll();
    if (!self)
        co_return;
    refreshing_ = false;
    redraw();
}

// open() returns at once, so the caller gets a live dialog. The pointer is good until the dialog
// closes; code that keeps it longer needs a QPointer.
TastingDialog* openTastingDialog(state::ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new TastingDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace ravelin::bar
