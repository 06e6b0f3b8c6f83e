#include "screens/suppliers/policy_tab.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "screens/suppliers/removable_chip.h"
#include "screens/suppliers/section_card.h"
#include "screens/suppliers/section_field.h"
#include "screens/suppliers/substitutions_section.h"
#include "screens/suppliers/suggested_pattern_dialog.h"
#include "utils/suppliers/invoice_ref_pattern.h"
#include "widgets/await_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/form_field.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr std::array<CasePolicy, 3> kSegments = {CasePolicy::fullCasesOnly, CasePolicy::splitCase, CasePolicy::both};

// This tab's own names for the policies; other screens word them differently.
QString segmentLabel(CasePolicy policy)
{
    switch (policy) {
    case CasePolicy::fullCasesOnly:
        return QStringLiteral("Full cases");
    case CasePolicy::splitCase:
        return QStringLiteral("Split case");
    case CasePolicy::both:
        return QStringLiteral("Either");
    }
    return {};
}

QLabel* note(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    return label;
}

QToolButton* iconButton(const QString& icon, const QString& tip, bool filled, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QPalette& colours = parent->palette();
    const QColor ink = colours.color(filled ? QPalette::HighlightedText : QPalette::Highlight);
    button->setIcon(ui::materialIcon(icon, ink, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(false);
    if (filled)
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 4px; padding: 4px; }"
                                             "QToolButton:pressed { background: %2; }")
                .arg(colours.color(QPalette::Highlight).name(), colours.color(QPalette::Highlight).darker(120).name()));
    return button;
}

QFont fixedWidth() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

} // namespace

PolicyTab::PolicyTab(state::ProviderContainer& container, Actions actions, QWidget* parent)
    : QWidget(parent), container_(container), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("policyTab"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(orderingCard());
    column->addWidget(onlineOrderingCard());
    column->addWidget(notesCard());
    column->addWidget(matchingCard());
    column->addWidget(patternsCard());
    column->addStretch(1);
}

QLineEdit* PolicyTab::numberField(SectionCard* card, FormText field, const QString& label, bool digitsOnly)
{
    ui::FormField* made =
        sectionField(label, card, digitsOnly ? FieldKeyboard::number : FieldKeyboard::decimal, digitsOnly);
    card->addChild(made);
    numberFields_.append({field, made});
    // A text that cannot be saved says so under the field for as long as it stands.
    const auto check = [made, field] { made->setError(formTextProblem(field, made->text()).value_or(QString())); };
    connect(made->edit(), &QLineEdit::textChanged, made, check);
    connect(made->edit(), &QLineEdit::textEdited, made, check);
    return made->edit();
}

QWidget* PolicyTab::orderingCard()
{
    auto* card = new SectionCard(QStringLiteral("Ordering Policy"), QStringLiteral("policy"), this);
    card->addChild(ui::plainLabel(QStringLiteral("Case Policy"), card));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        const CasePolicy policy = kSegments[i];
        auto* segment = new QPushButton(segmentLabel(policy), card);
        segment->setObjectName(QStringLiteral("caseSegment"));
        segment->setCheckable(true);
        segments_[i] = segment;
        segments->addWidget(segment);
        // The selected segment tapped again clears the policy.
        connect(segment, &QPushButton::clicked, this, [this, policy] {
            const std::optional<CasePolicy> next = casePolicy_ == policy ? std::nullopt : std::optional(policy);
            setCasePolicy(next);
            actions_.casePolicy(next);
        });
    }
    segments->addStretch(1);
    card->addChildLayout(segments);
    fields_.moq = numberField(card, FormText::moq, QStringLiteral("Minimum Order Quantity (cases)"), true);
    fields_.moqValue = numberField(card, FormText::moqValue, QStringLiteral("Minimum Order Value (\u00a3)"), false);
    fields_.leadTimeDays = numberField(card, FormText::leadTimeDays, QStringLiteral("Lead Time (days)"), true);

    card->addChild(ui::plainLabel(QStringLiteral("Payment Terms"), card));
    paymentTerms_ = new QComboBox(card);
    paymentTerms_->setObjectName(QStringLiteral("paymentTerms"));
    paymentTerms_->setAccessibleName(QStringLiteral("Payment Terms"));
    paymentTerms_->addItem(paymentTermsLabel(std::nullopt));
    paymentTerms_->setItemData(0, paymentTerms_->palette().color(QPalette::PlaceholderText), Qt::ForegroundRole);
    for (std::size_t i = 0; i < kPaymentTermsPolicyNames.size(); ++i)
        paymentTerms_->addItem(paymentTermsLabel(PaymentTermsPolicy(i)));
    connect(paymentTerms_, &QComboBox::activated, this, [this](int index) {
        actions_.paymentTerms(index > 0 ? std::optional(PaymentTermsPolicy(index - 1)) : std::nullopt);
    });
    card->addChild(paymentTerms_);
    ui::FormField* note = sectionField(QStringLiteral("Payment terms note"), card);
    note->edit()->setPlaceholderText(QStringLiteral("e.g. invoice must quote PO number"));
    fields_.paymentTermsNote = note->edit();
    card->addChild(note);
    setCasePolicy(std::nullopt);
    return card;
}

QWidget* PolicyTab::onlineOrderingCard()
{
    auto* card = new SectionCard(QStringLiteral("Online Ordering"), QStringLiteral("language"), this);
    auto* row = new QHBoxLayout;
    ui::FormField* website = sectionField(QStringLiteral("Order Website URL"), card, FieldKeyboard::url);
    fields_.onlineOrderUrl = website->edit();
    row->addWidget(website, 1);
    openWebsite_ = iconButton(QStringLiteral("open_in_new"), QStringLiteral("Open"), false, card);
    connect(openWebsite_, &QToolButton::clicked, this, [this] { actions_.openWebsite(); });
    row->addWidget(openWebsite_, 0, Qt::AlignVCenter);
    card->addChildLayout(row);
    return card;
}

QWidget* PolicyTab::notesCard()
{
    auto* card = new SectionCard(QStringLiteral("Order Process Notes"), QStringLiteral("notes"), this);
    auto* notes = new QPlainTextEdit(card);
    notes->setObjectName(QStringLiteral("orderProcessNotes"));
    notes->setAccessibleName(QStringLiteral("Order Process Notes"));
    notes->setPlaceholderText(
        QStringLiteral("e.g. Email orders to orders@supplier.co.uk by 5pm Tues for Thu delivery..."));
    // Three to five lines in sight; longer notes scroll.
    const int line = notes->fontMetrics().lineSpacing();
    const int frame = 2 * int(notes->document()->documentMargin()) + 2 * notes->frameWidth();
    notes->setMinimumHeight(3 * line + frame);
    notes->setMaximumHeight(5 * line + frame);
    fields_.orderProcessNotes = notes;
    card->addChild(notes);
    return card;
}

QWidget* PolicyTab::matchingCard()
{
    auto* card = new SectionCard(QStringLiteral("Catalogue Matching"), QStringLiteral("search"), this);
    card->addChild(note(QStringLiteral("The supplier's name and brands are stripped from Shopify titles automatically. "
                                       "Add extra aliases here only when Shopify uses a different name (e.g. add "
                                       "\"G&M\" if titles use that abbreviation instead of \"Gordon & MacPhail\")."),
        card));
    aliasChips_ = new QWidget(card);
    new ui::FlowLayout(aliasChips_, 6);
    aliasChips_->hide();
    card->addChild(aliasChips_);
    auto* row = new QHBoxLayout;
    ui::FormField* entry = sectionField(QStringLiteral("Add vendor alias"), card);
    entry->edit()->setPlaceholderText(QStringLiteral("e.g. Gordon & MacPhail"));
    fields_.aliasEntry = entry->edit();
    connect(fields_.aliasEntry, &QLineEdit::returnPressed, this, [this] { actions_.addAlias(); });
    row->addWidget(entry, 1);
    addAlias_ = iconButton(QStringLiteral("add"), QStringLiteral("Add"), true, card);
    connect(addAlias_, &QToolButton::clicked, this, [this] { actions_.addAlias(); });
    row->addWidget(addAlias_, 0, Qt::AlignVCenter);
    card->addChildLayout(row);
    return card;
}

QWidget* PolicyTab::patternsCard()
{
    auto* card = new SectionCard(QStringLiteral("Invoice Reference Matching"), QStringLiteral("receipt"), this);
    card->addChild(note(QStringLiteral("Regex patterns used to extract invoice reference numbers from bank payment "
                                       "descriptions (e.g. WC-\\d+ matches WC-53090). Matched entries are "
                                       "automatically linked to the corresponding invoice."),
        card));
    patternChips_ = new QWidget(card);
    new ui::FlowLayout(patternChips_, 6);
    patternChips_->hide();
    card->addChild(patternChips_);
    auto* row = new QHBoxLayout;
    auto* entryColumn = new QVBoxLayout;
    entryColumn->setSpacing(0);
    ui::FormField* entry = sectionField(QStringLiteral("Add pattern"), card);
    fields_.patternEntry = entry->edit();
    fields_.patternEntry->setFont(fixedWidth());
    fields_.patternEntry->setPlaceholderText(QStringLiteral("e.g. INV-\\d+"));
    connect(fields_.patternEntry, &QLineEdit::returnPressed, this, &PolicyTab::tryAddPattern);
    entryColumn->addWidget(entry);
    entryColumn->addWidget(note(QStringLiteral("Must be a valid regex"), card));
    row->addLayout(entryColumn, 1);
    addPattern_ = iconButton(QStringLiteral("add"), QStringLiteral("Add pattern"), true, card);
    connect(addPattern_, &QToolButton::clicked, this, &PolicyTab::tryAddPattern);
    row->addWidget(addPattern_, 0, Qt::AlignVCenter);
    suggest_ = iconButton(QStringLiteral("auto_awesome"), QStringLiteral("Suggest pattern from invoices"), false, card);
    suggest_->hide();
    connect(suggest_, &QToolButton::clicked, this,
        [this] { platform::startDetached(suggestPattern(), QStringLiteral("invoice reference pattern suggestion")); });
    row->addWidget(suggest_, 0, Qt::AlignVCenter);
    card->addChildLayout(row);
    return card;
}

void PolicyTab::setSupplierId(std::optional<QString> id)
{
    suggest_->setVisible(id.has_value());
    if (id && !substitutions_) {
        substitutions_ = new SubstitutionsSection(container_, *id, this);
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(column->count() - 1, substitutions_);
    }
}

void PolicyTab::setCasePolicy(std::optional<CasePolicy> policy)
{
    casePolicy_ = policy;
    for (std::size_t i = 0; i < kSegments.size(); ++i)
        segments_[i]->setChecked(policy == kSegments[i]);
}

void PolicyTab::setPaymentTerms(std::optional<PaymentTermsPolicy> terms)
{
    paymentTerms_->setCurrentIndex(terms ? int(*terms) + 1 : 0);
}

void PolicyTab::fillChips(
    QWidget* holder, const QStringList& texts, bool fixed, const std::function<void(const QString&)>& remove)
{
    // A chip's own delete mark may be what changed the list: its chip goes once that
    // click is over.
    for (RemovableChip* chip : holder->findChildren<RemovableChip*>(Qt::FindDirectChildrenOnly)) {
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    for (const QString& text : texts) {
        auto* chip = new RemovableChip(text, holder);
        if (fixed)
            chip->label()->setFont(fixedWidth());
        connect(chip, &RemovableChip::removeClicked, this, [remove, text] { remove(text); });
        holder->layout()->addWidget(chip);
    }
    holder->setVisible(!texts.isEmpty());
}

void PolicyTab::setAliases(const QStringList& aliases)
{
    fillChips(aliasChips_, aliases, false, actions_.removeAlias);
}

void PolicyTab::setPatterns(const QStringList& patterns)
{
    patterns_ = patterns;
    fillChips(patternChips_, patterns, true, actions_.removePattern);
}

QList<RemovableChip*> PolicyTab::aliasChips() const
{
    return aliasChips_->findChildren<RemovableChip*>(Qt::FindDirectChildrenOnly);
}

QList<RemovableChip*> PolicyTab::patternChips() const
{
    return patternChips_->findChildren<RemovableChip*>(Qt::FindDirectChildrenOnly);
}

void PolicyTab::tryAddPattern()
{
    const std::optional<QRegularExpression> compiled = compileInvoiceRefPattern(fields_.patternEntry->text());
    if (compiled)
        actions_.addPattern(compiled->pattern());
}

QCoro::Task<> PolicyTab::suggestPattern()
{
    const std::optional<QString> pattern = actions_.suggestPattern();
    if (!pattern) {
        ui::showTransientMessage(this, QStringLiteral("Not enough invoice data to suggest a pattern."));
        co_return;
    }
    if (patterns_.contains(*pattern)) {
        ui::showTransientMessage(this, QStringLiteral("Pattern already added: ") + *pattern);
        co_return;
    }
    QPointer self(this);
    const int answer = co_await ui::awaitDialog(new SuggestedPatternDialog(*pattern, this));
    if (self && answer == QDialog::Accepted)
        actions_.addPattern(*pattern);
}

QAbstractButton* PolicyTab::caseSegment(CasePolicy policy) const
{
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        if (kSegments[i] == policy)
            return segments_[i];
    }
    return nullptr;
}

QString PolicyTab::problemShown(FormText field) const
{
    for (const auto& [held, made] : numberFields_) {
        if (held == field)
            return made->error();
    }
    return {};
}

} // namespace ravelin::suppliers
