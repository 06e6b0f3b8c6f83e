/*
 * Builds the accounting settings form and keeps it in step with accountingConfigProvider. follow()
 * copies the provider's config into working_ and the text fields while nothing is unsaved, and
 * redraw() then sets the controls from working_. Edits go back along two paths: the radio buttons,
 * the price base and the gift card box save at once through choose(), while typed text and the
 * pension controls set dirty_ and wait for save(). Text stays in the line edits until typed()
 * gathers it and foldedInto() merges it into a config. The edits are looked up by their visible
 * label, so that label is also their key.
 */
#include "screens/finance/accounting/accounting_settings_body.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounting_config_provider.h"
#include "widgets/busy_button.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::finance {

namespace {

// The validator matches these against the whole text, and the star lets a field be emptied.
// kDecimal filters characters: it takes 12.5, but is no proof that a text parses as a number.
const QString kDigits = QStringLiteral("\\d*");
const QString kDecimal = QStringLiteral("[0-9.]*");

const QString kNetPayNote = QStringLiteral(
    "Taken from pay BEFORE tax, so the employee gets relief at their own tax rate straight away. Tax is worked out on "
    "gross minus the contribution. National Insurance is still on the full gross.");
// The 4% is the agreed 5% less the 20% relief on it: 5 - 5 * 0.20 = 4.
const QString kReliefAtSourceNote = QStringLiteral(
    "Taken from pay AFTER tax. The provider claims 20% basic-rate relief from HMRC and adds it to the pot, so 5% agreed "
    "means 4% leaves the pay packet. Tax is worked out on the full gross.");

// Small grey text under a control, cut to at most `maxLines` lines when given.
QLabel* smallGrey(const QString& text, QWidget* parent, int maxLines = 0)
{
    QLabel* label = ui::plainLabel(text, parent);
    if (maxLines > 0)
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return label;
}

// A card with its title in bold and a small grey subtitle, then its content.
QVBoxLayout* card(const QString& title, const QString& subtitle, QVBoxLayout* into, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(frame);
    column->addWidget(ui::boldPlainLabel(title, frame));
    if (!subtitle.isEmpty())
        column->addWidget(smallGrey(subtitle, frame));
    into->addWidget(frame);
    // Gives back the inner column and not the frame, so the caller goes on filling the card. A
    // widget added there is reparented to the frame by the layout, even if it was made with
    // another parent.
    return column;
}

// The group makes the choices of one card exclude each other. The note is a separate label, so a
// click on it chooses nothing.
QRadioButton* radio(const QString& title, const QString& note, QButtonGroup* group, QVBoxLayout* into, QWidget* parent)
{
    auto* button = new QRadioButton(title, parent);
    group->addButton(button);
    into->addWidget(button);
    QLabel* under = smallGrey(note, parent);
    under->setContentsMargins(24, 0, 0, 4);
    into->addWidget(under);
    return button;
}

// Sets a button from the state without telling listeners. The handlers in this form hang on
// clicked, which setChecked() doesn't emit, and the blocker holds back toggled too, so a redraw
// can't start a save.
void setChecked(QAbstractButton* button, bool checked)
{
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

} // namespace

// Makes the widgets once; later changes of state alter their texts, checks, visibility and
// enabling.
AccountingSettingsBody::AccountingSettingsBody(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("accountingSettingsBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* noteRow = new QHBoxLayout;
    loadNote_ = ui::plainLabel(QString(), this);
    loadNote_->setObjectName(QStringLiteral("accountingLoadNote"));
    noteRow->addWidget(loadNote_, 1);
    // Belongs to the body and not to form_: redraw() disables form_ while the config can't be
    // saved, and the retry has to stay clickable then.
    retry_ = new QPushButton(QStringLiteral("Try again"), this);
    connect(retry_, &QPushButton::clicked, this, [this] { container_.notifier(accountingConfigProvider).reload(); });
    noteRow->addWidget(retry_);
    outer->addLayout(noteRow);

    form_ = new QWidget(this);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form_);

    auto* revenue = new QButtonGroup(this);
    QVBoxLayout* revenueCard = card(QStringLiteral("Revenue source"), QStringLiteral("Where the P&L recognises sales from."), column, form_);
    // The titles are the keys of options_. The connects below and redraw() look the buttons up by
    // the same text, so a title has to change in those places together.
    options_.insert(QStringLiteral("POS + Shopify orders"),
        radio(QStringLiteral("POS + Shopify orders"),
            QStringLiteral("POS/bar from EoD settlements, online from Shopify orders. Bank is reconciliation only."), revenue,
            revenueCard, form_));
    options_.insert(QStringLiteral("Bank ledger"),
        radio(QStringLiteral("Bank ledger"), QStringLiteral("Revenue derived from categorised bank credits (legacy behaviour)."),
            revenue, revenueCard, form_));
    // A click on the radio that is already chosen runs choose() as well, and so saves again with
    // whatever has been typed.
    connect(options_[QStringLiteral("POS + Shopify orders")], &QRadioButton::clicked, this,
        [this] { choose([](AccountingConfig& c) { c.revenueSource = RevenueSourceMode::posAndShopify; }); });
    connect(options_[QStringLiteral("Bank ledger")], &QRadioButton::clicked, this,
        [this] { choose([](AccountingConfig& c) { c.revenueSource = RevenueSourceMode::bankLedger; }); });

    auto* cash = new QButtonGroup(this);
    QVBoxLayout* cashCard = card(QStringLiteral("Cash takings"), QStringLiteral("How physical cash is recognised in the accounts."), column, form_);
    options_.insert(QStringLiteral("On deposit only"),
        radio(QStringLiteral("On deposit only"), QStringLiteral("Cash is revenue when the bank deposit is categorised. (Default.)"),
            cash, cashCard, form_));
    options_.insert(QStringLiteral("On sale, reconcile on deposit"),
        radio(QStringLiteral("On sale, reconcile on deposit"),
            QStringLiteral("Recognised at day-close into Undeposited Funds, cleared when banked."), cash, cashCard, form_));
    connect(options_[QStringLiteral("On deposit only")], &QRadioButton::clicked, this,
        [this] { choose([](AccountingConfig& c) { c.cashMode = CashMode::onDeposit; }); });
    connect(options_[QStringLiteral("On sale, reconcile on deposit")], &QRadioButton::clicked, this,
        [this] { choose([](AccountingConfig& c) { c.cashMode = CashMode::onSaleReconcile; }); });

    auto* stock = new QButtonGroup(this);
    QVBoxLayout* stockCard = card(QStringLiteral("Stock source"), QStringLiteral("Where inventory and cost data are managed."), column, form_);
    options_.insert(QStringLiteral("Shopify"),
        radio(QStringLiteral("Shopify"), QStringLiteral("Inventory and unit cost held in Shopify."), stock, stockCard, form_));
    QRadioButton* appManaged = radio(QStringLiteral("App-managed  \u00B7  coming soon"),
        QStringLiteral("App-managed stock backend (not yet available)."), stock, stockCard, form_);
    // Disabled and without a handler, so it can't be picked here. It is still kept in options_, so
    // that redraw() can show it checked when the config holds appManaged.
    appManaged->setEnabled(false);
    options_.insert(QStringLiteral("App-managed  \u00B7  coming soon"), appManaged);
    connect(options_[QStringLiteral("Shopify")], &QRadioButton::clicked, this,
        [this] { choose([](AccountingConfig& c) { c.stockSource = StockSource::shopify; }); });

    QVBoxLayout* bar = card(QStringLiteral("Bar pricing (Brindle's Bar)"),
        QStringLiteral("Shot cost = base \u00F7 shots-for-size; shot price = base \u00F7 price divisor."), column, form_);
    auto* baseRow = new QHBoxLayout;
    auto* baseTexts = new QVBoxLayout;
    baseTexts->addWidget(ui::plainLabel(QStringLiteral("Price base"), form_));
    baseTexts->addWidget(smallGrey(QStringLiteral("Figure the shot formula is derived from"), form_));
    baseRow->addLayout(baseTexts, 1);
    retail_ = new QPushButton(QStringLiteral("Retail"), form_);
    cost_ = new QPushButton(QStringLiteral("Cost"), form_);
    // A checkable QPushButton doesn't exclude its neighbour by itself; the group, exclusive by
    // default, makes the two a switch.
    auto* base = new QButtonGroup(this);
    for (QPushButton* segment : {retail_, cost_}) {
        segment->setCheckable(true);
        base->addButton(segment);
        baseRow->addWidget(segment);
    }
    connect(retail_, &QPushButton::clicked, this, [this] { choose([](AccountingConfig& c) { c.barPricing.base = PricingBase::retail; }); });
    connect(cost_, &QPushButton::clicked, this, [this] { choose([](AccountingConfig& c) { c.barPricing.base = PricingBase::cost; }); });
    bar->addLayout(baseRow);
    const auto pair = [&](QVBoxLayout* into, QWidget* left, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        into->addLayout(row);
    };
    // Puts a caption over a new line edit and, when given, a note of up to three lines below it.
    // The caption goes to addField() as the key, so it has to be unique in the form: a second
    // field of the same name would replace the first in fields_.
    const auto labelled = [&](const QString& label, const QString& allowed, const QString& note = QString()) {
        auto* box = new QWidget(form_);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->addWidget(ui::plainLabel(label, box));
        lines->addWidget(addField(label, allowed, box));
        if (!note.isEmpty())
            lines->addWidget(smallGrey(note, box, 3));
        return box;
    };
    pair(bar, labelled(QStringLiteral("Shots per 70cl"), kDigits), labelled(QStringLiteral("Shots per 50cl"), kDigits));
    // Kept by name because the problem line is added to this box's own layout, right under the
    // field it speaks of.
    QWidget* divisor = labelled(QStringLiteral("Shot price divisor (\u00F7)"), kDecimal);
    divisorProblem_ = ui::plainLabel(QString(), divisor);
    divisorProblem_->setObjectName(QStringLiteral("divisorProblem"));
    divisorProblem_->setStyleSheet(design::errorTextStyle(palette()));
    divisor->layout()->addWidget(divisorProblem_);
    pair(bar, divisor, labelled(QStringLiteral("Measure (ml)"), kDigits));
    pair(bar,
        labelled(QStringLiteral("Bar name (in product titles)"), QString(),
            QStringLiteral("Products whose title contains this are treated as bar stock. Matched loosely, so a missing or "
                           "curly apostrophe still counts.")),
        labelled(QStringLiteral("Bar tag (in Shopify)"), QString(),
            QStringLiteral("A product with this tag counts as bar stock even if its title is wrong \u2014 which catches "
                           "typos.")));

    bar->addWidget(ui::boldPlainLabel(QStringLiteral("Workplace pension"), form_));
    pension_ = new QCheckBox(QStringLiteral("Deduct pension in pay runs"), form_);
    bar->addWidget(pension_);
    bar->addWidget(smallGrey(QStringLiteral("Off leaves pay runs exactly as they are. Turning it on makes Calculate work "
                                            "out contributions and assess each employee for auto-enrolment."),
        form_));
    // Pension changes are staged by changePension() and wait for the save button, unlike the radio
    // buttons above.
    connect(pension_, &QCheckBox::clicked, this,
        [this](bool on) { changePension([on](PensionSchemeConfig& p) { p.enabled = on; }); });
    // One container for the pension's details, so that redraw() shows or hides them together.
    pensionFields_ = new QWidget(form_);
    auto* pensionColumn = new QVBoxLayout(pensionFields_);
    pensionColumn->setContentsMargins(0, 0, 0, 0);
    // Made ahead of the pair, since field() finds the edit only after addField() has registered
    // it.
    QWidget* provider = labelled(QStringLiteral("Provider"), QString());
    field(QStringLiteral("Provider"))->setPlaceholderText(QStringLiteral("e.g. NEST"));
    pair(pensionColumn, provider, labelled(QStringLiteral("Scheme reference"), QString()));
    pair(pensionColumn, labelled(QStringLiteral("Employee %"), kDecimal), labelled(QStringLiteral("Employer %"), kDecimal));
    minimum_ = ui::plainLabel(QStringLiteral("\u26A0 Below the statutory minimum of 8% total with at least 3% from the employer."),
        pensionFields_);
    minimum_->setObjectName(QStringLiteral("pensionMinimumWarning"));
    minimum_->setStyleSheet(design::errorTextStyle(palette()));
    pensionColumn->addWidget(minimum_);
    pensionColumn->addWidget(ui::plainLabel(QStringLiteral("Tax relief method"), pensionFields_));
    relief_ = new QComboBox(pensionFields_);
    // The order counts: index 0 is relief at source and 1 is net pay, both in the handler below
    // and in redraw().
    relief_->addItem(QStringLiteral("Relief at source"));
    relief_->addItem(QStringLiteral("Net pay arrangement"));
    pensionColumn->addWidget(relief_);
    // activated reports a choice made by the user and not a setCurrentIndex() from redraw().
    connect(relief_, &QComboBox::activated, this, [this](int index) {
        changePension([index](PensionSchemeConfig& p) {
            p.taxRelief = index == 1 ? PensionTaxRelief::netPay : PensionTaxRelief::reliefAtSource;
        });
    });
    reliefNote_ = smallGrey(QString(), pensionFields_);
    pensionColumn->addWidget(reliefNote_);
    qualifying_ = new QCheckBox(QStringLiteral("Use qualifying earnings"), pensionFields_);
    pensionColumn->addWidget(qualifying_);
    pensionColumn->addWidget(smallGrey(QStringLiteral("On: contributions are worked out on the slice of pay between the "
                                                      "lower and upper limits (the statutory default). Off: on all "
                                                      "pensionable pay, which gives a noticeably larger contribution."),
        pensionFields_));
    connect(qualifying_, &QCheckBox::clicked, this,
        [this](bool on) { changePension([on](PensionSchemeConfig& p) { p.useQualifyingEarnings = on; }); });
    bar->addWidget(pensionFields_);

    bar->addWidget(ui::boldPlainLabel(QStringLiteral("Tastings"), form_));
    pair(bar, labelled(QStringLiteral("Shots per person"), kDecimal),
        labelled(QStringLiteral("Tasting price / person (\u00A3)"), kDecimal));

    QVBoxLayout* tax = card(QStringLiteral("Corporation tax provision"),
        QStringLiteral("UK defaults. Provision estimate only \u2014 not an HMRC filing."), column, form_);
    pair(tax, labelled(QStringLiteral("Small profits rate (%)"), kDecimal), labelled(QStringLiteral("Main rate (%)"), kDecimal));
    pair(tax, labelled(QStringLiteral("Small profits limit (\u00A3)"), kDigits),
        labelled(QStringLiteral("Marginal upper limit (\u00A3)"), kDigits));
    tax->addWidget(labelled(QStringLiteral("Manual provision override (\u00A3, optional)"), kDecimal));

    QVBoxLayout* gifts = card(QStringLiteral("Gift cards & loyalty"), QString(), column, form_);
    giftCards_ = new QCheckBox(QStringLiteral("Gift cards enabled"), form_);
    gifts->addWidget(giftCards_);
    gifts->addWidget(smallGrey(QStringLiteral("Redeem Shopify gift cards in the POS"), form_));
    // Saved at once, together with what is typed or staged elsewhere in the form.
    connect(giftCards_, &QCheckBox::clicked, this, [this](bool on) { choose([on](AccountingConfig& c) { c.giftCardEnabled = on; }); });
    gifts->addWidget(labelled(QStringLiteral("Loyalty point value (\u00A3 per point)"), kDecimal));

    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    save_ = new ui::BusyButton(QStringLiteral("Save accounting settings"), form_);
    save_->setIcon(ui::materialIcon(QStringLiteral("save"), palette().color(QPalette::ButtonText), 18));
    // A slot can't await, so the coroutine is started detached; save() reports a failed save to
    // the user itself.
    connect(save_, &QPushButton::clicked, this, [this] { platform::startDetached(save(), QStringLiteral("accounting-settings-save")); });
    saveRow->addWidget(save_);
    column->addLayout(saveRow);

    ui::follow(this, container_, accountingConfigProvider, [this](const AccountingConfigState&) { follow(); }, ui::Now::No);
    // The first fill comes last, because redraw() dereferences widgets from the whole form, from
    // retry_ to save_.
    follow();
}

QPushButton* AccountingSettingsBody::saveButton() const { return save_; }

// Makes a line edit and registers it under its label for typed() and syncFrom(). An empty
// `allowed` means free text without a validator. textEdited reports the user's typing and not
// setText(), so syncFrom() can fill the field without marking the form dirty.
QLineEdit* AccountingSettingsBody::addField(const QString& label, const QString& allowed, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(label);
    if (!allowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    connect(edit, &QLineEdit::textEdited, this, [this] {
        // Set before redraw(), which enables the save button from it.
        dirty_ = true;
        redraw();
    });
    fields_.insert(label, edit);
    return edit;
}

// Gathers the texts in the order of the members of AccountingSettingsFields. They are matched by
// position and are all strings, so a swapped pair would still compile and end up under the wrong
// setting. The order isn't that of the form: the main rate comes before the small profits rate
// here.
AccountingSettingsFields AccountingSettingsBody::typed() const
{
    const auto text = [this](const char* label) { return fields_.value(QString::fromUtf8(label))->text(); };
    return {text("Bar name (in product titles)"), text("Provider"), text("Scheme reference"), text("Employee %"),
        text("Employer %"), text("Bar tag (in Shopify)"), text("Shot price divisor (\u00F7)"), text("Shots per 70cl"),
        text("Shots per 50cl"), text("Measure (ml)"), text("Main rate (%)"), text("Small profits rate (%)"),
        text("Small profits limit (\u00A3)"), text("Marginal upper limit (\u00A3)"),
        text("Manual provision override (\u00A3, optional)"), text("Loyalty point value (\u00A3 per point)"),
        text("Shots per person"), text("Tasting price / person (\u00A3)")};
}

// Takes up the provider's state. A clean form copies the held config; a dirty one keeps its
// working copy and typed text, and has just its note and controls refreshed. If 12 has been typed
// and another config arrives before the save, the 12 stays.
void AccountingSettingsBody::follow()
{
    const AccountingConfigState& held = container_.read(accountingConfigProvider);
    // working_ is empty until the first call, which therefore fills the form whatever dirty_ says.
    if (!working_ || !dirty_) {
        working_ = held.config;
        syncFrom(held.config);
    }
    redraw();
}

// The counterpart of typed(). Here each label is paired with its text by name, so the order of the
// list is free, but a field added to one of the two methods has to be added to the other.
void AccountingSettingsBody::syncFrom(const AccountingConfig& config)
{
    const AccountingSettingsFields f = fieldsOf(config);
    const QList<QPair<const char*, QString>> texts{{"Bar name (in product titles)", f.barName}, {"Provider", f.pensionProvider},
        {"Scheme reference", f.pensionSchemeReference}, {"Employee %", f.employeePercent}, {"Employer %", f.employerPercent},
        {"Bar tag (in Shopify)", f.barTag}, {"Shot price divisor (\u00F7)", f.priceDivisor}, {"Shots per 70cl", f.shotsPer70cl},
        {"Shots per 50cl", f.shotsPer50cl}, {"Measure (ml)", f.measureMl}, {"Main rate (%)", f.mainRatePercent},
        {"Small profits rate (%)", f.smallRatePercent}, {"Small profits limit (\u00A3)", f.smallProfitsLimit},
        {"Marginal upper limit (\u00A3)", f.marginalUpperLimit}, {"Manual provision override (\u00A3, optional)", f.manualOverride},
        {"Loyalty point value (\u00A3 per point)", f.loyaltyPointValue}, {"Shots per person", f.tastingShotsPerPerson},
        {"Tasting price / person (\u00A3)", f.tastingPricePerPerson}};
    for (const auto& [label, text] : texts)
        fields_.value(QString::fromUtf8(label))->setText(text);
}

// Applies one choice and saves the config at once. The save carries the typed texts and the staged
// pension changes too: with 5 typed under Employee % and Bank ledger clicked next, both go into
// the config that is sent.
void AccountingSettingsBody::choose(const std::function<void(AccountingConfig&)>& change)
{
    // The disabled form already keeps clicks away while saving isn't possible; the test is made
    // here again, before working_ is read.
    if (!working_ || !container_.read(accountingConfigProvider).canSave())
        return;
    // A copy, so that working_ is replaced in one step when the choice and the typed texts are
    // both in.
    AccountingConfig next = *working_;
    change(next);
    next = foldedInto(next, typed());
    working_ = next;
    // Cleared before the save begins, because follow() takes over a state only while the form is
    // clean. A failed save sets it again in savingChoice().
    dirty_ = false;
    platform::startDetached(
        savingChoice(QPointer(this), container_.notifier(accountingConfigProvider).save(next)),
        QStringLiteral("accounting-settings-save"));
    redraw();
}

// Waits for the save that choose() began. Success needs no more work, as the form already shows
// the choice. The form is reached through a QPointer passed by value, which the coroutine keeps in
// its own frame, so after the wait it can tell whether the form has been closed.
QCoro::Task<> AccountingSettingsBody::savingChoice(QPointer<AccountingSettingsBody> self, QCoro::Task<> saving)
{
    try {
        // A failed save is thrown again here and leads to the handler below.
        co_await std::move(saving);
    } catch (const std::exception& e) {
        // The choice is held at once either way; the form stays dirty, so the button
        // saves it again.
        if (!self)
            co_return;
        self->dirty_ = true;
        ui::showTransientMessage(self, QStringLiteral("Save failed: ") + errorMessage(e), ui::MessageTone::Error);
        self->redraw();
    }
}

// Changes the pension part of working_ in place and leaves the saving to the button. dirty_ keeps
// follow() from putting the provider's values back over the change.
void AccountingSettingsBody::changePension(const std::function<void(PensionSchemeConfig&)>& change)
{
    if (!working_)
        return;
    change(working_->pension);
    dirty_ = true;
    redraw();
}

// Brings the widgets in line with the provider's load state and with working_. It doesn't write to
// the line edits, so running it on each keystroke leaves the text and the cursor alone.
void AccountingSettingsBody::redraw()
{
    const AccountingConfigState& held = container_.read(accountingConfigProvider);
    const bool canSave = held.canSave();
    form_->setEnabled(canSave);
    retry_->setVisible(held.load == AccountingConfigState::Load::failed);
    // The load state is tested before the problem text, because a failed load is worded
    // differently from a config that was read in part.
    if (held.isLoading())
        loadNote_->setText(QStringLiteral("Loading the accounting settings\u2026"));
    else if (held.load == AccountingConfigState::Load::failed)
        loadNote_->setText(QStringLiteral("The accounting settings could not be read: ") + held.problem);
    else if (!held.problem.isEmpty())
        loadNote_->setText(QStringLiteral("Some accounting settings could not be read and show their defaults (") + held.problem
            + QStringLiteral("). Saving writes what is shown."));
    // When none of the cases above applies, the label keeps its last text, so its visibility is
    // set on every run.
    loadNote_->setVisible(!held.isWhole());
    loadNote_->setStyleSheet(held.isLoading() ? QString() : design::errorTextStyle(palette()));
    // The note and the retry button need no config, but the controls below do.
    if (!working_)
        return;
    const AccountingConfig& c = *working_;
    // Qt refuses to uncheck the checked button of an exclusive group, so these calls work
    // together: going from orders to the bank ledger, the first changes nothing, and the second
    // checks Bank ledger, on which the group unchecks the other.
    setChecked(options_[QStringLiteral("POS + Shopify orders")], c.revenueSource == RevenueSourceMode::posAndShopify);
    setChecked(options_[QStringLiteral("Bank ledger")], c.revenueSource == RevenueSourceMode::bankLedger);
    setChecked(options_[QStringLiteral("On deposit only")], c.cashMode == CashMode::onDeposit);
    setChecked(options_[QStringLiteral("On sale, reconcile on deposit")], c.cashMode == CashMode::onSaleReconcile);
    setChecked(options_[QStringLiteral("Shopify")], c.stockSource == StockSource::shopify);
    setChecked(options_[QStringLiteral("App-managed  \u00B7  coming soon")], c.stockSource == StockSource::appManaged);
    setChecked(retail_, c.barPricing.base == PricingBase::retail);
    setChecked(cost_, c.barPricing.base == PricingBase::cost);
    setChecked(giftCards_, c.giftCardEnabled);
    setChecked(pension_, c.pension.enabled);
    setChecked(qualifying_, c.pension.useQualifyingEarnings);
    {
        const QSignalBlocker quiet(relief_);
        relief_->setCurrentIndex(c.pension.taxRelief == PensionTaxRelief::netPay ? 1 : 0);
    }
    reliefNote_->setText(c.pension.taxRelief == PensionTaxRelief::netPay ? kNetPayNote : kReliefAtSourceNote);
    pensionFields_->setVisible(c.pension.enabled);
    // Sits inside pensionFields_, so it can be seen only while the pension is on.
    minimum_->setVisible(!c.pension.meetsStatutoryMinimum());
    // Tested against the text in the field and not against working_, so the message comes and goes
    // as the user types.
    const std::optional<QString> divisorRefused = divisorProblem(field(QStringLiteral("Shot price divisor (\u00F7)"))->text());
    divisorProblem_->setText(divisorRefused.value_or(QString()));
    divisorProblem_->setVisible(divisorRefused.has_value());
    // Needs something unsaved, no save under way and a config that may be saved; save() tests the
    // same conditions again.
    save_->setEnabled(dirty_ && !saving_ && canSave);
}

// Saves working_ with the typed texts folded in. After a failure dirty_ stays set, so the button
// can be pressed again with the form's values still there.
QCoro::Task<> AccountingSettingsBody::save()
{
    if (!working_ || !dirty_ || saving_ || !container_.read(accountingConfigProvider).canSave())
        co_return;
    // The form may be destroyed during the wait, so this pointer is tested before a member is
    // touched again.
    QPointer self(this);
    // Set before the wait: redraw() then disables the button, and a second call returns at the
    // top.
    saving_ = true;
    save_->setBusy(true);
    redraw();
    const AccountingConfig next = foldedInto(*working_, typed());
    try {
        co_await container_.notifier(accountingConfigProvider).save(next);
        if (self) {
            dirty_ = false;
            ui::showTransientMessage(self, QStringLiteral("Accounting settings saved"), ui::MessageTone::Normal, 4000);
        }
    } catch (const std::exception& e) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Save failed: ") + errorMessage(e), ui::MessageTone::Error);
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the button is freed in both cases.
    saving_ = false;
    save_->setBusy(false);
    redraw();
}

} // namespace ravelin::finance
