/*
 * Works out selling prices from a typed cost, on one card for each standard mark-up and one for a
 * mark-up the user types. Every accepted edit in either field runs recompute(), which parses both
 * texts, asks markup::markupOn for each result and hands it to the card. The two fields are the
 * only input and results live just in the labels, so there is no other state to keep in step.
 * AmountValidator filters typing before it gets that far.
 */
#include "screens/pricing/markup_screen.h"

#include "design/widgets/theme.h"
#include "screens/pricing/help/pricing_help.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QValidator>
#include <QVBoxLayout>

#include <iterator>

namespace ravelin::pricing {

namespace {

// Takes an edit only when the field keeps all of it: digits, at most one point and at
// most two decimals. Anything else typed is dropped and the field keeps its text.
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;

    // QLineEdit takes back a typed edit that is judged Invalid. Intermediate is never returned, so
    // there is no half-valid state: the text either survives keptAmountText unchanged or the edit
    // is refused. With two decimals as the limit, a 5 typed after "12.34" is dropped.
    State validate(QString& input, int&) const override
    {
        return markup::keptAmountText(input) == input ? Acceptable : Invalid;
    }
};

QLabel* styled(QLabel* label, const QString& style)
{
    label->setStyleSheet(style);
    return label;
}

QString colourName(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

// A labelled amount field: the label above, the prefix and suffix beside the edit.
QWidget* labelled(const QString& label, const QString& prefix, QLineEdit* edit, const QString& suffix, QWidget* parent)
{
    // The edit arrives owned by the page and moves into the box, which then destroys it along with
    // the labels. An empty prefix or suffix gets no label at all, as an empty one would still take
    // up the row's spacing.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::plainLabel(label, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    if (!prefix.isEmpty())
        row->addWidget(ui::plainLabel(prefix, box));
    edit->setParent(box);
    row->addWidget(edit, 1);
    if (!suffix.isEmpty())
        row->addWidget(ui::plainLabel(suffix, box));
    column->addLayout(row);
    return box;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return styled(ui::plainLabel(text, parent), QStringLiteral("font-weight: bold; font-size: 13pt;"));
}

} // namespace

// Builds the card without any amounts; setMarkup() fills them in. The colours are read from the
// palette once, here, and written into style sheets as fixed values.
MarkupCard::MarkupCard(bool custom, QWidget* parent) : QFrame(parent)
{
    // The style sheet below selects by this name, so the tint and the rounded corners apply to the
    // card itself and not to the labels and frames inside it.
    setObjectName(QStringLiteral("markupCard"));
    setFrameShape(QFrame::StyledPanel);
    const QPalette& colours = palette();
    const QColor accent = custom ? colours.color(QPalette::Link) : colours.color(QPalette::Highlight);
    if (custom) {
        QColor tint = accent;
        tint.setAlphaF(0.08);
        // HexArgb keeps the alpha of 0.08 in the colour text; the plain #rrggbb form used for the
        // pill would turn the faint tint into a solid colour.
        setStyleSheet(QStringLiteral("#markupCard { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);

    pill_ = styled(ui::plainLabel(QString(), this),
        QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 2px 10px; font-weight: bold;")
            .arg(colourName(accent)));
    column->addWidget(pill_, 0, Qt::AlignLeft);
    incVat_ = ui::plainLabel(QString(), this);
    column->addWidget(incVat_);
    column->addWidget(styled(ui::plainLabel(QStringLiteral("inc VAT"), this), QStringLiteral("color: gray;")));

    // The divider and the three rows share one parent widget, so setMarkup() can show or hide them
    // in a single call.
    details_ = new QWidget(this);
    auto* rows = new QGridLayout(details_);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(details_);
    divider->setFrameShape(QFrame::HLine);
    rows->addWidget(divider, 0, 0, 1, 2);
    // Adds a caption and an empty amount label and returns the amount for the caller to keep. Row
    // 0 holds the divider, so the details start at 1.
    const auto detailRow = [&](int at, const QString& label) {
        rows->addWidget(ui::plainLabel(label, details_), at, 0);
        QLabel* amount = ui::plainLabel(QString(), details_);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(amount, at, 1);
        return amount;
    };
    exVat_ = detailRow(1, QStringLiteral("Ex VAT"));
    vat_ = detailRow(2, QStringLiteral("VAT (20%)"));
    profit_ = styled(detailRow(3, QStringLiteral("Profit (ex VAT)")),
        QStringLiteral("font-weight: bold; color: %1;").arg(colourName(statusForeground(design::statusThemeOf(colours), StatusTone::good))));
    column->addWidget(details_);
    column->addStretch(1);
}

// Without a result the detail labels keep their previous amounts, which is harmless only because
// details_ is hidden in the same call. The font size is the same in both style sheets, so the
// price line keeps its height when a dash replaces an amount.
void MarkupCard::setMarkup(qint64 markupHundredths, const std::optional<markup::MarkupResult>& result)
{
    pill_->setText(markup::markupLabel(markupHundredths));
    if (result) {
        incVat_->setText(money::pounds(result->incVatPence));
        incVat_->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
        exVat_->setText(money::pounds(result->exVatPence));
        vat_->setText(money::pounds(result->vatPence));
        profit_->setText(money::pounds(result->profitPence));
    } else {
        incVat_->setText(QStringLiteral("\u2014"));
        incVat_->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold; color: gray;"));
    }
    details_->setVisible(result.has_value());
}

MarkupScreen::MarkupScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("markupScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = new ui::PageHeader(QStringLiteral("Markup Calculator"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showMarkupHelp(this); });
    layout->addWidget(header_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    cost_ = amountField(page);
    column->addWidget(labelled(QStringLiteral("Cost Price (ex VAT)"), QStringLiteral("\u00A3 "), cost_, QString(), page));

    column->addWidget(heading(QStringLiteral("Standard Markups"), page));
    auto* cards = new QHBoxLayout;
    // One card for each entry of kStandardMarkups, in the same order; recompute() pairs them by
    // index.
    for (int i = 0; i < int(std::size(kStandardMarkups)); ++i) {
        auto* card = new MarkupCard(false, page);
        standard_.append(card);
        cards->addWidget(card, 1);
    }
    column->addLayout(cards);

    column->addWidget(heading(QStringLiteral("Custom Markup"), page));
    auto* customRow = new QHBoxLayout;
    markup_ = amountField(page);
    customRow->addWidget(labelled(QStringLiteral("Markup %"), QString(), markup_, QStringLiteral("%"), page), 1);
    custom_ = new MarkupCard(true, page);
    customRow->addWidget(custom_, 1);
    column->addLayout(customRow);
    column->addStretch(1);

    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    // The fields start empty and have sent no signal yet, so this first call gives the standard
    // cards their pills. It has to come last, because recompute() uses custom_ and both fields.
    recompute();
}

QLineEdit* MarkupScreen::amountField(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setValidator(new AmountValidator(edit));
    connect(edit, &QLineEdit::textChanged, this, [this] { recompute(); });
    return edit;
}

// Focus goes to the cost field on the first showing alone. Later showings leave it where the user
// had it.
void MarkupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focused_) {
        focused_ = true;
        cost_->setFocus();
    }
}

// Mark-ups are passed in hundredths of a percent, so 20 % is 2000, and the typed mark-up must
// reach markupOn in that same unit. A cost that cannot be parsed is passed on as an empty value,
// and the cards then show whatever markupOn makes of it.
void MarkupScreen::recompute()
{
    const std::optional<qint64> cost = markup::hundredthsOf(cost_->text());
    for (int i = 0; i < standard_.size(); ++i)
        standard_[i]->setMarkup(kStandardMarkups[i], markup::markupOn(cost, kStandardMarkups[i]));
    const std::optional<qint64> custom = markup::hundredthsOf(markup_->text());
    const std::optional<markup::MarkupResult> result = markup::markupOn(cost, custom);
    // Reading *custom relies on markupOn giving no result when the mark-up is missing. Without a
    // result the card keeps its old contents, but the next line hides it.
    if (result)
        custom_->setMarkup(*custom, result);
    custom_->setVisible(result.has_value());
}

} // namespace ravelin::pricing
