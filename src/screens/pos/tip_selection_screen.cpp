/*
 * Lets a gratuity be added to a sale before payment, with selection_ as the single state behind
 * the page. The constructor gives it the sale value, takes the preset options from it and builds
 * the widgets. From then on a card click, an edit or a switch between pounds and percent changes
 * selection_ first and then calls refresh, which redraws the page from it. proceed sends the sale
 * with its tip to the payment route; leaving in another way makes the destructor release the tab
 * ending of a draft order.
 */
#include "screens/pos/tip_selection_screen.h"

#include "navigation/router.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/shell/till_idle_providers.h"
#include "screens/pos/help/tip_selection_help.h"
#include "screens/pos/pos_routes.h"
#include "screens/pos/till_dialog_parts.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kContentWidth = 720;
constexpr int kGap = 12;
constexpr int kColumns = 3;

// The primary colour lightened into the fill of a selected card.
QColor primaryContainer(const QPalette& palette)
{
    QColor fill = palette.color(QPalette::Highlight);
    // An alpha of 0.18 is about 46 of 255, so the page shows through the fill.
    fill.setAlphaF(0.18f);
    return fill;
}

} // namespace

TipCard::TipCard(const QString& label, QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("tipCard"));
    // The selected look comes from present, not from the button's own checked state, so a click on
    // the chosen card cannot switch it off.
    setCheckable(false);
    setMinimumHeight(72);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    label_ = plainTextLabel(label, this, "tipCardLabel");
    label_->setWordWrap(true);
    setBold(label_, 1.15);
    sub_ = plainTextLabel(QString(), this, "tipCardSubLine");
    sub_->setWordWrap(true);
    texts->addWidget(label_);
    texts->addWidget(sub_);
    row->addLayout(texts, 1);
    check_ = plainTextLabel(QStringLiteral("✓"), this, "tipCardCheck");
    setBold(check_, 1.3);
    row->addWidget(check_, 0, Qt::AlignTop);
    // The labels lie over the button; mouse events pass through them, so a click on the text
    // counts as a click on the card.
    for (QLabel* part : {label_, sub_, check_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Comes last, because present uses the labels made above.
    present(QString(), false);
}

QString TipCard::label() const { return label_->text(); }

QString TipCard::subLine() const { return sub_->text(); }

void TipCard::present(const QString& subLine, bool selected)
{
    sub_->setText(subLine);
    selected_ = selected;
    check_->setVisible(selected);
    const QColor primary = palette().color(QPalette::Highlight);
    const QString border = selected ? QStringLiteral("3px solid %1").arg(primary.name())
                                    : QStringLiteral("1px solid %1").arg(palette().color(QPalette::Mid).name());
    // HexArgb keeps the alpha in the colour's name; the default format drops it and would give a
    // solid fill.
    const QString fill = selected ? primaryContainer(palette()).name(QColor::HexArgb) : QStringLiteral("transparent");
    // In a style sheet selector the :: of a namespaced class is written as --. Naming the class
    // keeps the border and fill off the labels inside the card.
    setStyleSheet(QStringLiteral("ravelin--pos--TipCard { border: %1; border-radius: 12px; background: %2; text-align: left; }")
                      .arg(border, fill));
    check_->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
}

TipSelectionScreen::TipSelectionScreen(
    state::ProviderContainer& container, navigation::Router& router, PosPaymentArgs args, QWidget* parent)
    : QWidget(parent), KeepScreenAwake(container.read(tillIdleProvider)), container_(container), router_(&router),
      args_(std::move(args))
{
    setObjectName(QStringLiteral("tipSelectionScreen"));
    // Reads args_ because args has been moved from. The sale value is set before the options are
    // asked for, and options_ is then kept unchanged, so card numbers and options stay in step.
    selection_.basePence = args_.saleValuePence();
    options_ = selection_.options();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Add a tip"), ui::PageHeader::Back::Shown, this);
    connect(header, &ui::PageHeader::backClicked, this, [this] {
        if (router_)
            router_->go(navigation::kHomePath);
    });
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showTillHelp<TipSelectionHelp>(this); });
    outer->addWidget(header);

    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = centredScrollColumn(this, kContentWidth, column);
    // The column is the layout of the scrolled content widget, so its parent widget is the right
    // parent for what goes into the column.
    QWidget* content = column->parentWidget();
    column->setSpacing(kGap);
    column->addWidget(buildSummary(content));

    QLabel* heading = plainTextLabel(QStringLiteral("Add a gratuity?"), content, "tipHeading");
    setBold(heading, 1.3);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* hint = plainTextLabel(QStringLiteral("Optional — choose an amount or skip."), content, "tipHint");
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    // Runs one step past the options to add the Custom card, so cards_ holds at least that one and
    // it is the last. With four options, Custom is i = 4 and lands in row 1, column 1, both
    // counted from 0.
    for (int i = 0; i <= options_.size(); ++i) {
        auto* card = new TipCard(i < options_.size() ? options_[i].label : QStringLiteral("Custom"), content);
        connect(card, &QPushButton::clicked, this, [this, i] { choose(i); });
        grid->addWidget(card, i / kColumns, i % kColumns);
        cards_.append(card);
    }
    // Equal stretch shares spare width evenly among the columns, also when the last row is not
    // full.
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addWidget(buildCustomRow(content));
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    proceed_ = new QPushButton(this);
    proceed_->setObjectName(QStringLiteral("tipProceed"));
    proceed_->setFixedHeight(56);
    proceed_->setDefault(true);
    connect(proceed_, &QPushButton::clicked, this, &TipSelectionScreen::proceed);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(proceed_);
    outer->addLayout(bottom);
    // refresh touches the summary, the cards, the custom row and the proceed button, so it can run
    // only once all of them exist.
    refresh();
}

// Only the sale total is filled in here, as it stays fixed; the gratuity and the total to charge
// get their texts from refresh.
QWidget* TipSelectionScreen::buildSummary(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("tipSummary"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->addWidget(plainTextLabel(QStringLiteral("Sale total"), card), 0, 0);
    QLabel* sale = plainTextLabel(money::pounds(selection_.basePence), card, "tipSaleTotal");
    grid->addWidget(sale, 0, 1, Qt::AlignRight);
    gratuityCaption_ = plainTextLabel(QStringLiteral("Gratuity"), card);
    gratuity_ = plainTextLabel(QString(), card, "tipGratuity");
    const QString accent = QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name());
    gratuityCaption_->setStyleSheet(accent);
    gratuity_->setStyleSheet(accent);
    grid->addWidget(gratuityCaption_, 1, 0);
    grid->addWidget(gratuity_, 1, 1, Qt::AlignRight);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    grid->addWidget(divider, 2, 0, 1, 2);
    QLabel* caption = plainTextLabel(QStringLiteral("Total to charge"), card);
    total_ = plainTextLabel(QString(), card, "tipTotalToCharge");
    setBold(caption);
    setBold(total_, 1.2);
    grid->addWidget(caption, 3, 0);
    grid->addWidget(total_, 3, 1, Qt::AlignRight);
    return card;
}

QWidget* TipSelectionScreen::buildCustomRow(QWidget* parent)
{
    customRow_ = new QWidget(parent);
    customRow_->setObjectName(QStringLiteral("tipCustomRow"));
    auto* row = new QHBoxLayout(customRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* field = new QVBoxLayout;
    field->addWidget(plainTextLabel(QStringLiteral("Custom tip"), customRow_, "tipCustomLabel"));
    auto* entry = new QHBoxLayout;
    prefix_ = plainTextLabel(QStringLiteral("£"), customRow_, "tipCustomPrefix");
    suffix_ = plainTextLabel(QStringLiteral("%"), customRow_, "tipCustomSuffix");
    customField_ = new QLineEdit(customRow_);
    customField_->setObjectName(QStringLiteral("tipCustomField"));
    customField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited reports typing only, so setText in onCustomEdited does not call that method
    // again.
    connect(customField_, &QLineEdit::textEdited, this, &TipSelectionScreen::onCustomEdited);
    entry->addWidget(prefix_);
    entry->addWidget(customField_, 1);
    entry->addWidget(suffix_);
    field->addLayout(entry);
    customMessage_ = errorLine(customRow_);
    customMessage_->setObjectName(QStringLiteral("tipCustomMessage"));
    field->addWidget(customMessage_);
    row->addLayout(field, 1);

    auto* toggle = new QButtonGroup(customRow_);
    pounds_ = new QToolButton(customRow_);
    percent_ = new QToolButton(customRow_);
    pounds_->setObjectName(QStringLiteral("tipInPounds"));
    percent_->setObjectName(QStringLiteral("tipInPercent"));
    pounds_->setText(QStringLiteral("£"));
    percent_->setText(QStringLiteral("%"));
    for (QToolButton* part : {pounds_, percent_}) {
        part->setCheckable(true);
        part->setMinimumSize(44, 36);
        toggle->addButton(part);
        row->addWidget(part, 0, Qt::AlignBottom);
    }
    pounds_->setChecked(true);
    // One connection is enough: the button group is exclusive, so pressing £ unchecks % and
    // toggles it to false. Pressing the part already chosen toggles nothing and leaves the field
    // as it is.
    connect(percent_, &QToolButton::toggled, this, &TipSelectionScreen::setCustomInPercent);
    customRow_->setVisible(false);
    return customRow_;
}

void TipSelectionScreen::choose(int card)
{
    // The Custom card's number equals the number of options, so it has to be caught before
    // options_ is indexed.
    const bool custom = card >= options_.size();
    if (custom)
        selection_.chooseCustom();
    else
        selection_.choosePreset(options_[card].amountPence);
    refresh();
    // The focus is set from the event loop, after this click is dealt with and refresh has made
    // the row visible. With the field as context, the call is dropped if the page is deleted
    // first.
    if (custom)
        QTimer::singleShot(0, customField_, [field = customField_] { field->setFocus(); });
}

void TipSelectionScreen::setCustomInPercent(bool inPercent)
{
    selection_.setCustomInPercent(inPercent);
    // A 5 typed as pounds is not left standing as 5 percent. clear() sends no textEdited, so this
    // line changes the field alone and not selection_.customText.
    customField_->clear();
    refresh();
}

void TipSelectionScreen::onCustomEdited(const QString& typed)
{
    const QString kept = TipSelection::keptCustomText(typed);
    // The field is rewritten only when something was dropped, since setText moves the cursor to
    // the end. The old position is put back, capped at the new length: if 12x is cut to 12,
    // position 3 becomes 2.
    if (kept != typed) {
        const int cursor = std::min<int>(customField_->cursorPosition(), int(kept.size()));
        customField_->setText(kept);
        customField_->setCursorPosition(cursor);
    }
    selection_.customText = kept;
    refresh();
}

void TipSelectionScreen::refresh()
{
    for (int i = 0; i < options_.size(); ++i)
        cards_[i]->present(options_[i].subLine, selection_.isSelected(options_[i]));
    // The Custom card has no entry in options_, so it is drawn apart from the loop.
    cards_.last()->present(selection_.customSubLine(), selection_.customMode);
    customRow_->setVisible(selection_.customMode);
    prefix_->setVisible(!selection_.customInPercent);
    suffix_->setVisible(selection_.customInPercent);
    // A refusal is shown in custom mode only, so text left in the field raises no message while a
    // preset is chosen.
    setErrorLine(customMessage_, selection_.customMode ? selection_.customReading().refusal : QString());

    const qint64 tip = selection_.currentTipPence();
    // Without a tip the gratuity line disappears and the total stands directly under the sale.
    gratuityCaption_->setVisible(tip > 0);
    gratuity_->setVisible(tip > 0);
    gratuity_->setText(money::pounds(tip));
    total_->setText(money::pounds(selection_.totalPence()));
    proceed_->setText(selection_.proceedLabel());
    proceed_->setEnabled(selection_.canProceed());
}

void TipSelectionScreen::proceed()
{
    // Checked again here, so the rule does not rest on the button's enabled state alone.
    if (!selection_.canProceed() || !router_)
        return;
    // Set before navigating, because go may lead to this page's deletion and the destructor reads
    // the flag.
    proceeded_ = true;
    router_->go(kPaymentPath, QVariant::fromValue(args_.withTip(selection_.currentTipPence())));
}

TipSelectionScreen::~TipSelectionScreen()
{
    // Covers each way of leaving without proceeding, the header's back button included. After
    // proceed the tab ending is left in place for the payment. The container is used here, so it
    // must outlive the page.
    if (!proceeded_ && args_.draftOrder)
        container_.read(posSaleRoadProvider)->releaseTabEnding(args_.draftOrder->id);
}

} // namespace ravelin::pos
