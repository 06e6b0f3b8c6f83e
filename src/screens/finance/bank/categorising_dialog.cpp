/*
 * Lets the user give one bank line its category, with the VAT, card link and auto-assign rule that
 * go with it. The constructor fills the fields from the line and from a rule that matches its
 * description; after that choose() takes a new category and redraw() decides which parts are shown
 * and whether "Save" is usable. submit() turns the fields into values and save() writes them in
 * order: an existing rule, the line, then the card link. The rules must be loaded before the
 * dialog is built, which open() sees to.
 */
#include "screens/finance/bank/categorising_dialog.h"

#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/vat_category_rates_provider.h"
#include "screens/finance/bank/bank_line_texts.h"
#include "screens/finance/bank/bank_look.h"
#include "screens/finance/bank/credit_card_picker.h"
#include "screens/finance/bank/grouped_category_picker.h"
#include "screens/finance/bank/linked_invoice_card.h"
#include "screens/finance/bank/supplier_dropdown.h"
#include "screens/finance/bank/vat_input_section.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/payables/typed_amount.h"
#include "utils/payables/vat_estimate.h"
#include "utils/pence.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/sheet_write.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

// A custom category rules this out even when the built-in category beside it says card payment.
bool isCardRepayment(const CategorySelection& selection)
{
    return !selection.customCategoryId && selection.category == BankCategory::creditCardPayment;
}

bool isSupplierPayment(const CategorySelection& selection)
{
    return !selection.customCategoryId && selection.category == BankCategory::supplierPayment;
}

} // namespace

// Later parts depend on earlier ones: the line gives the first values, the matching rule may
// replace the supplier, and the widgets are then built from the result.
CategorisingDialog::CategorisingDialog(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent)
    : QDialog(parent), container_(container), line_(std::move(line))
{
    setObjectName(QStringLiteral("categorisingDialog"));
    const QString title = QStringLiteral("Categorise transaction");
    setWindowTitle(title);
    setMinimumSize(500, 640);
    selection_ = line_.categorySelection();
    supplierId_ = line_.suggestedSupplierId;
    cardId_ = line_.linkedCreditCardId;
    // Looked up once and kept: it decides the wording below and whether save() updates a rule or
    // asks for a new one.
    matchedRule_ = container_.notifier(bankCategoryRulesProvider).firstMatching(line_.description);
    if (matchedRule_ && matchedRule_->supplierId)
        supplierId_ = matchedRule_->supplierId;

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::dialogTitle(title, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->addWidget(summary());
    if (line_.matchedInvoiceId) {
        linked_ = new LinkedInvoiceCard(container_, line_.id, *line_.matchedInvoiceId, [this] { viewInvoice(); }, body);
        column->addWidget(linked_);
    }
    auto* heading = new QLabel(QStringLiteral("Category"), body);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(heading);
    // A single line has a known direction, so it is passed to the picker along with the selection.
    picker_ = new GroupedCategoryPicker(container_, selection_, moneyOut() ? MoneyDirection::out : MoneyDirection::in,
        [this](const CategorySelection& selection) { choose(selection); }, body);
    column->addWidget(picker_);

    autoAssign_ = new QCheckBox(matchedRule_ ? QStringLiteral("Update auto-assign rule")
                                             : QStringLiteral("Auto-assign all matching transactions"), body);
    // An existing rule starts ticked, so saving updates it unless the user clears the box. Without
    // a rule nothing is created unless the box is ticked.
    autoAssign_->setChecked(matchedRule_.has_value());
    column->addWidget(autoAssign_);
    autoSubtitle_ = new QLabel(matchedRule_ ? QStringLiteral("Existing rule: \"") + matchedRule_->pattern + u'"'
                                            : QStringLiteral("Creates a rule that auto-categorises future matching transactions"),
        body);
    // The pattern is free text and may contain characters that look like markup; plain format
    // shows them as they are.
    autoSubtitle_->setTextFormat(Qt::PlainText);
    autoSubtitle_->setWordWrap(true);
    column->addWidget(autoSubtitle_);
    patternArea_ = new QWidget(body);
    auto* patternColumn = new QVBoxLayout(patternArea_);
    patternColumn->setContentsMargins(0, 0, 0, 0);
    patternColumn->addWidget(new QLabel(QStringLiteral("Match pattern (edit to generalise)"), patternArea_));
    // Without a rule the whole description is the starting pattern, which is often too narrow:
    // "PARCELS REF 0412" could be cut to "PARCELS" to take in other references.
    pattern_ = new QLineEdit(matchedRule_ ? matchedRule_->pattern : line_.description, patternArea_);
    patternColumn->addWidget(pattern_);
    auto* help = new QLabel(QStringLiteral("Transactions whose description contains this text will be auto-assigned"), patternArea_);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: palette(dark);"));
    patternColumn->addWidget(help);
    supplier_ = new SupplierDropdown(container_, supplierId_, [this](const std::optional<QString>& id) { supplierId_ = id; }, patternArea_);
    patternColumn->addWidget(supplier_);
    column->addWidget(patternArea_);

    vatArea_ = new QWidget(body);
    auto* vatColumn = new QVBoxLayout(vatArea_);
    vatColumn->setContentsMargins(0, 0, 0, 0);
    vatColumn->addWidget(bankDivider(vatArea_));
    bool reclaimable = false;
    QString vatText;
    const std::optional<double> rate = rateOf(selection_);
    // An amount stored on the line wins over an estimate, and the switch then follows the exempt
    // flag. Without one, an outgoing line that is not exempt and whose category has a rate starts
    // with the estimate. In the remaining cases the switch is off and the field empty.
    if (line_.vatAmount) {
        reclaimable = !line_.vatExempt;
        vatText = money::decimals(pence::fromPounds(*line_.vatAmount));
    } else if (!line_.vatExempt && moneyOut() && rate) {
        reclaimable = true;
        vatText = estimateText(selection_);
    }
    // Turning the switch on puts in the estimate for the category chosen at that time, and turning
    // it off clears the field, so an amount typed earlier is not kept.
    vat_ = new VatInputSection(line_.amount, reclaimable, [this](bool on) {
        vat_->amountField()->setText(on ? estimateText(selection_) : QString());
    }, vatArea_);
    // The section's constructor takes only the state of the switch, so the starting text is set
    // separately.
    vat_->amountField()->setText(vatText);
    vatColumn->addWidget(vat_);
    column->addWidget(vatArea_);

    cardArea_ = new QWidget(body);
    auto* cardColumn = new QVBoxLayout(cardArea_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(bankDivider(cardArea_));
    card_ = new CreditCardPicker(container_, cardId_, [this](const std::optional<QString>& id) { cardId_ = id; }, cardArea_);
    cardColumn->addWidget(card_);
    column->addWidget(cardArea_);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelCategorising"));
    cancel->setAutoDefault(false);
    save_ = new ui::BusyButton(QStringLiteral("Save"), this);
    save_->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(save_);
    outer->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // A running save makes "Cancel" do nothing, so the dialog is not rejected from here in the
        // middle of the writes.
        if (!save_->isBusy())
            reject();
    });
    connect(save_, &QPushButton::clicked, this, &CategorisingDialog::submit);
    // Connected after all the widgets are made: redraw() touches the VAT and card areas and
    // "Save", which did not exist yet when the box was first ticked above.
    connect(autoAssign_, &QCheckBox::toggled, this, &CategorisingDialog::redraw);
    connect(pattern_, &QLineEdit::textChanged, this, &CategorisingDialog::redraw);
    // Sets the first visibility of the optional parts, since the signals above report only later
    // changes.
    redraw();
}

// Builds the box with the line's description, date, amount and, if known, balance. Its parent is
// the dialog at first; adding it to the body's column moves it into the scrolling body.
QWidget* CategorisingDialog::summary()
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("lineSummary"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    auto* description = new QLabel(line_.description, box);
    // The description is shown as plain text, so characters in it are not read as markup.
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(description);
    auto* facts = new QHBoxLayout;
    facts->addWidget(new QLabel(bankDate(line_.date, kBankLongDate), box));
    amount_ = new QLabel(signedLineAmount(line_.amount), box);
    amount_->setStyleSheet(QStringLiteral("color: %1;").arg(lineAmountColour(line_.amount).name()));
    facts->addWidget(amount_);
    if (line_.runningBalance)
        facts->addWidget(new QLabel(QStringLiteral("Balance: ") + money::pounds(pence::fromPounds(*line_.runningBalance)), box));
    facts->addStretch(1);
    column->addLayout(facts);
    return box;
}

// Gives the VAT rate for a selection, or nothing when it has none. Callers test for presence and
// not size, so a rate of zero still counts as a rate.
std::optional<double> CategorisingDialog::rateOf(const CategorySelection& selection) const
{
    // Custom categories have no rate of their own here and take that of "other".
    const BankCategory category = selection.customCategoryId ? BankCategory::other : selection.category;
    return container_.read(vatCategoryRatesProvider).value(category);
}

// The VAT field's text for this line at the category's rate; empty when there is no rate, so the
// result can go into the field as it is.
QString CategorisingDialog::estimateText(const CategorySelection& selection) const
{
    const std::optional<double> rate = rateOf(selection);
    if (!rate)
        return QString();
    return money::decimals(vatEstimatePence(pence::fromPounds(line_.amount), *rate));
}

// Takes a new choice from the picker. VAT starts afresh from the new category, so an amount that
// was stored or typed for the old one is replaced.
void CategorisingDialog::choose(const CategorySelection& selection)
{
    selection_ = selection;
    const bool estimated = rateOf(selection_) && moneyOut();
    vat_->setReclaimable(estimated);
    // Set after the switch, so the field ends with this text whatever changing the switch did to
    // it.
    vat_->amountField()->setText(estimated ? estimateText(selection_) : QString());
    picker_->setSelection(selection_);
    redraw();
}

// Works out everything that depends on the choices from their present state, so it can be called
// after any change and in any order.
void CategorisingDialog::redraw()
{
    const bool autoAssign = autoAssign_->isChecked();
    autoSubtitle_->setVisible(!autoAssign);
    patternArea_->setVisible(autoAssign);
    // The drop-down sits inside the pattern area, so it appears only when auto-assign is ticked
    // and the category is a supplier payment.
    supplier_->setVisible(isSupplierPayment(selection_));
    // VAT is offered only for money out in a category that has a rate.
    vatArea_->setVisible(moneyOut() && rateOf(selection_).has_value());
    cardArea_->setVisible(isCardRepayment(selection_));
    // The pattern matters only with auto-assign: a pattern of spaces blocks "Save" when the box is
    // ticked and is ignored when it is not.
    save_->setEnabled(!save_->isBusy() && !(autoAssign && pattern_->text().trimmed().isEmpty()));
}

// Closes the dialog without saving and opens the linked invoice over the parent's window, or a
// message there if the invoice is not in the list.
void CategorisingDialog::viewInvoice()
{
    std::optional<Invoice> invoice;
    // Copies the matching invoice out of the list, so the later call does not depend on the list
    // staying as it is.
    for (const Invoice& listed : container_.read(invoicesProvider)) {
        if (listed.id == line_.matchedInvoiceId)
            invoice = listed;
    }
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Closed first, so that what opens next lies over the window and not over this dialog. Without
    // a parent nothing more is opened.
    reject();
    if (!window)
        return;
    if (!invoice)
        ui::showTransientMessage(window, QStringLiteral("Linked invoice not found \u2014 it may have been deleted."));
    else
        FinanceInvoiceDetailScreen::openSheet(container_, invoice, InvoiceType::supplierInvoice, window);
}

void CategorisingDialog::submit()
{
    // Brings "Save" up to date first, so the test below rests on the present pattern and busy
    // state.
    redraw();
    if (!save_->isEnabled())
        return;
    std::optional<double> vatAmount;
    if (vat_->reclaimable()) {
        // Typed pence become pounds: 1250 gives 12.50. Text that cannot be read leaves the amount
        // unset, and since the switch is on the line is not marked exempt either; opened again, it
        // would start from the estimate.
        if (const std::optional<qint64> typed = typedPence(vat_->amountField()->text()))
            vatAmount = double(*typed) / 100;
    }
    // Exempt means that VAT could have been claimed and was declined. Money in, or a category
    // without a rate, is not marked, as there was nothing to decline.
    const bool vatExempt = moneyOut() && !vat_->reclaimable() && rateOf(selection_).has_value();
    save_->setBusy(true);
    ui::startSheetWrite(this, save_,
        save(selection_, autoAssign_->isChecked(), pattern_->text().trimmed(), supplierId_, cardId_, vatAmount, vatExempt),
        QStringLiteral("Failed to save category"), QStringLiteral("bank-line-categorise"));
}

// The parameters are taken by value, so the coroutine's frame owns them after submit() has
// returned. The writes run one after another, and an exception from one skips those that follow.
QCoro::Task<> CategorisingDialog::save(CategorySelection selection, bool autoAssign, QString pattern,
    std::optional<QString> supplierId, std::optional<QString> cardId, std::optional<double> vatAmount, bool vatExempt)
{
    // What the write needs is taken now: the dialog may close while it runs.
    state::ProviderContainer& container = container_;
    const BankLedgerEntry line = line_;
    const std::optional<BankCategoryRule> matched = matchedRule_;
    // An existing rule is changed in place, before the line, with the edited pattern, category and
    // supplier.
    if (autoAssign && matched) {
        BankCategoryRule updated = matched->copyWith({.pattern = pattern, .selection = selection, .supplierId = supplierId});
        co_await container.notifier(bankCategoryRulesProvider).save(std::move(updated));
    }
    // Only a ticked box without a matching rule asks the ledger for a new one. With a match the
    // rule has been saved above, and asking again would request a second rule for the same text.
    const bool newRule = autoAssign && !matched;
    LedgerCategoryChange change;
    change.autoAssign = newRule;
    change.customCategoryId = selection.customCategoryId;
    if (newRule)
        change.pattern = pattern;
    // The supplier goes with the line whenever auto-assign is ticked, for a new rule or an updated
    // one; otherwise it is left unset in the change.
    if (autoAssign)
        change.supplierId = supplierId;
    change.vatAmount = vatAmount;
    change.vatExempt = vatExempt;
    // The category is written before the card link, so the link is touched only once the line's
    // new category has been accepted.
    co_await container.notifier(bankLedgerProvider).updateCategory(line.id, selection.category, change);
    // Only a card repayment keeps a card link; one left on a line moved elsewhere would
    // count it as a repayment still.
    if (isCardRepayment(selection) && cardId)
        co_await container.notifier(bankLedgerProvider).linkCreditCard(line.id, cardId);
    else if (line.linkedCreditCardId)
        co_await container.notifier(bankLedgerProvider).linkCreditCard(line.id, std::nullopt);
}

// Waits for the rules and then for the dialog. The constructor looks up the matching rule without
// waiting, so with the rules not yet loaded it could miss one and offer to create it again.
QCoro::Task<> CategorisingDialog::open(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent)
{
    // The parent may be destroyed while the rules load; the guarded pointer then turns null and no
    // dialog is opened.
    QPointer<QWidget> host(parent);
    co_await container.notifier(bankCategoryRulesProvider).ensureLoaded();
    if (!host)
        co_return;
    co_await ui::awaitDialog(new CategorisingDialog(container, std::move(line), host));
}

} // namespace ravelin::payables
