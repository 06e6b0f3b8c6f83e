/*
 * Shows the card fees charged per payment method beside the contracted rates, and lets those rates
 * be added, edited and removed. Two providers feed it, the payout transactions and the payment
 * rates; a change in either is copied into a member, and rebuild then draws the summary, the
 * breakdown and the rates again. The per-method figures are not kept here but asked of the
 * transactions notifier at each draw. Edits go the other way: the editor and the delete buttons
 * write through the rates notifier, and the screen changes when that provider reports the new
 * rates.
 */
#include "screens/finance/sales/finance_payment_analytics_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/online_store/payouts_providers.h"
#include "screens/finance/sales/fee_rate_editor.h"
#include "screens/finance/sales/help/sales_history_help.h"
#include "screens/finance/sales/history_list.h"
#include "screens/finance/sales/history_panels.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/sales/fee_comparison.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

// The cards look alike and differ in their object name, by which one can be found among the
// children of the body.
QFrame* feesCard(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// The pixmap is drawn for the parent's pixel ratio, so that the icon is not a small picture scaled
// up on a dense display.
QLabel* feesIcon(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(ui::materialPixmap(name, size, colour, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A large figure over a muted caption. The given name goes on the host, while the figure inside is
// called "figureValue" in each of them, so a figure is found through its host. Without a colour
// the value keeps the normal text colour.
QWidget* feesFigure(const QString& value, const QString& caption, std::optional<QColor> colour, const char* name, QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(host);
    QLabel* shown = ui::boldPlainLabel(value, host);
    shown->setObjectName(QStringLiteral("figureValue"));
    QFont f = shown->font();
    // Scaled from the label's own size, so that the figure follows the application's font: 10
    // points become 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    shown->setFont(f);
    shown->setAlignment(Qt::AlignCenter);
    if (colour)
        historyTint(shown, *colour);
    column->addWidget(shown);
    QLabel* under = historyMuted(caption, host);
    under->setAlignment(Qt::AlignCenter);
    column->addWidget(under);
    return host;
}

QColor deltaColour(FeeDeltaTone tone)
{
    // There is no default label, so compilers can warn when a tone is added without a colour. The
    // return after the switch covers a value outside the enumeration.
    switch (tone) {
    case FeeDeltaTone::onTarget:
        return kHistoryGreen;
    case FeeDeltaTone::over:
        return kHistoryOrange;
    case FeeDeltaTone::under:
        return kHistoryBlue;
    }
    return kHistoryGreen;
}

} // namespace

FinancePaymentAnalyticsScreen::FinancePaymentAnalyticsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("financePaymentAnalyticsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Transaction Fees"), ui::PageHeader::Back::None, this);
    spinner_ = new ui::ProgressRing(16, palette().color(QPalette::Highlight), header);
    spinner_->setObjectName(QStringLiteral("transactionsLoading"));
    header->addBarWidget(spinner_);
    refresh_ = new QToolButton(header);
    refresh_->setObjectName(QStringLiteral("refresh"));
    refresh_->setIcon(ui::materialIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText)));
    refresh_->setToolTip(QStringLiteral("Refresh"));
    refresh_->setAutoRaise(true);
    connect(refresh_, &QToolButton::clicked, this, &FinancePaymentAnalyticsScreen::reload);
    header->addBarWidget(refresh_);
    // A header can come without a help button, in which case there is nothing to put the tooltip
    // on.
    if (header->helpButton())
        header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinancePaymentAnalyticsHelp(this); });
    column->addWidget(header);

    body_ = new HistoryList(this);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(body_, 1);

    // Neither follow asks for a first call (Now::No). The starting values are read below instead,
    // so that the first rebuild runs once with both in place, not once per provider with the other
    // still at its default.
    ui::follow(this, container_, shopifyPayoutTransactionsProvider,
        [this](const state::AsyncValue<QList<ShopifyPayoutTransaction>>& next) {
            transactions_ = next;
            rebuild();
        }, ui::Now::No);
    ui::follow(this, container_, paymentRatesProvider, [this](const PaymentRates& next) {
        rates_ = next;
        rebuild();
    }, ui::Now::No);
    transactions_ = container_.read(shopifyPayoutTransactionsProvider);
    rates_ = container_.read(paymentRatesProvider);
    rebuild();
}

// Serves both the header's button and Retry. The task is started and not waited for; its outcome
// reaches the screen through the follow on the transactions provider, which redraws.
void FinancePaymentAnalyticsScreen::reload()
{
    platform::startDetached(
        container_.notifier(shopifyPayoutTransactionsProvider).refresh(), QStringLiteral("payout-transactions-refresh"));
}

// Draws the whole body anew from transactions_ and rates_, so those must be set before the call.
// No widget made here is updated in place; whatever depends on the data has to be created in one
// of the three add methods.
void FinancePaymentAnalyticsScreen::rebuild()
{
    spinner_->setVisible(transactions_.isLoading());
    // The Add button belongs to the content about to be replaced. Clearing the pointer keeps
    // addButton() from giving out the old one until addRates has made the next.
    add_ = nullptr;
    // restart opens a new round of content and finish closes it, so the sections have to be added
    // between the two.
    QVBoxLayout* content = body_->restart();
    QWidget* host = body_->content();
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(12);
    addSummary(content, host);
    addBreakdown(content, host);
    addRates(content, host);
    body_->finish();
}

// Adds up the same methodStats that the breakdown lists row by row, so that the totals and the
// table agree.
void FinancePaymentAnalyticsScreen::addSummary(QVBoxLayout* column, QWidget* host)
{
    const QList<MethodStats> methods = container_.notifier(shopifyPayoutTransactionsProvider).methodStats();
    const FeeTotals totals = feeTotals(methods);
    QFrame* card = feesCard(host, "feesSummary");
    auto* row = new QHBoxLayout(card);
    row->addWidget(feesFigure(money::wholeGrouped(totals.netSalesPence), QStringLiteral("Total Net Sales"), kHistoryGreen,
                       "totalNetSales", card),
        1);
    row->addWidget(
        feesFigure(money::wholeGrouped(totals.feesPence), QStringLiteral("Total Fees"), kHistoryAmber, "totalFees", card), 1);
    // While the transactions load a dash stands for the rate, so that a percentage from totals not
    // yet in is not taken for a result. The two sums are shown either way.
    row->addWidget(feesFigure(transactions_.isLoading() ? QStringLiteral("—") : percentText(totals.effectiveRate),
                       QStringLiteral("Effective Rate"), std::nullopt, "effectiveRate", card),
        1);
    column->addWidget(card);
}

// Under its two headings this draws one of four states: loading, failed, empty or the table. The
// first three return early, so the code for the table can count on a finished read with at least
// one method.
void FinancePaymentAnalyticsScreen::addBreakdown(QVBoxLayout* column, QWidget* host)
{
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Actual Breakdown"), host));
    column->addWidget(historyMuted(QStringLiteral("From 10 most recent settled payouts"), host));
    if (transactions_.isLoading()) {
        auto* ring = new ui::ProgressRing(28, palette().color(QPalette::Highlight), host);
        ring->setObjectName(QStringLiteral("breakdownLoading"));
        column->addWidget(ring, 0, Qt::AlignCenter);
        return;
    }
    // Tested before the list of methods is looked at, so that a failed read is not presented as a
    // shop without transactions.
    if (transactions_.hasError()) {
        QFrame* card = feesCard(host, "breakdownError");
        auto* inner = new QVBoxLayout(card);
        QLabel* text = historyLabel(QStringLiteral("Could not load payout transactions: ") + transactions_.error(), card);
        text->setObjectName(QStringLiteral("errorText"));
        text->setWordWrap(true);
        historyTint(text, design::errorColour(palette()));
        inner->addWidget(text);
        auto* retry = new QPushButton(QStringLiteral("Retry"), card);
        retry->setObjectName(QStringLiteral("retry"));
        connect(retry, &QPushButton::clicked, this, &FinancePaymentAnalyticsScreen::reload);
        inner->addWidget(retry, 0, Qt::AlignLeft);
        column->addWidget(card);
        return;
    }
    const QList<MethodStats> methods = container_.notifier(shopifyPayoutTransactionsProvider).methodStats();
    if (methods.isEmpty()) {
        QFrame* card = feesCard(host, "breakdownEmpty");
        auto* inner = new QVBoxLayout(card);
        inner->addWidget(feesIcon(QStringLiteral("credit_card_off"), historyMutedColour(this), 40, card));
        QLabel* title = ui::boldPlainLabel(QStringLiteral("No transaction data available"), card);
        title->setAlignment(Qt::AlignCenter);
        inner->addWidget(title);
        QLabel* why = historyMuted(QStringLiteral("Shopify Payments balance transactions were empty or not accessible."), card);
        why->setAlignment(Qt::AlignCenter);
        inner->addWidget(why);
        column->addWidget(card);
        return;
    }
    QFrame* card = feesCard(host, "breakdownTable");
    auto* grid = new QGridLayout(card);
    const QStringList headings{QStringLiteral("Method"), QStringLiteral("Sales"), QStringLiteral("Fees"),
        QStringLiteral("Actual%"), QStringLiteral("Config%"), QStringLiteral("Δ")};
    for (int c = 0; c < headings.size(); ++c) {
        QLabel* heading = historyMuted(headings[c], card);
        historySemiBold(heading);
        if (c > 0)
            heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(heading, 0, c);
        // The name column gets three shares of the stretch and the five figure columns one each,
        // so names take 3 parts of 8.
        grid->setColumnStretch(c, c == 0 ? 3 : 1);
    }
    // Row 0 holds the headings, so the methods start at 1.
    int row = 1;
    for (const MethodStats& method : methods) {
        auto* name = new QWidget(card);
        name->setObjectName(QStringLiteral("methodName"));
        auto* nameColumn = new QVBoxLayout(name);
        nameColumn->setContentsMargins(0, 0, 0, 0);
        QLabel* label = historyLabel(method.displayName(), name);
        historySemiBold(label);
        nameColumn->addWidget(label);
        // The test is made on whole pence, so the line appears only for refunds of at least a
        // penny. The transaction count is part of that line, and a method without refunds shows
        // its name alone.
        const qint64 refundsPence = pence::fromPounds(method.refunds);
        if (refundsPence > 0)
            nameColumn->addWidget(historyMuted(QString::number(method.count) + QStringLiteral(" txns · ")
                    + money::wholeGrouped(refundsPence) + QStringLiteral(" refunds"),
                name));
        grid->addWidget(name, row, 0);
        // Writes one figure into the current row, which it sees by reference, so it has to be
        // called before row is raised. Cells of one column share their object name; the "method"
        // property tells which method a cell belongs to.
        auto cell = [&](int c, const QString& text, const QColor& colour, const QString& cellName, bool semiBold = false) {
            QLabel* l = historyFigure(text, card);
            l->setObjectName(cellName);
            l->setProperty("method", method.method);
            historyTint(l, colour);
            if (semiBold)
                historySemiBold(l);
            grid->addWidget(l, row, c);
        };
        const QColor plain = palette().color(QPalette::WindowText);
        // Net of refunds: sales of 500 and refunds of 20 show as 480. The subtraction is done in
        // pounds, so that the conversion to pence happens once, on the result.
        cell(1, money::wholeGrouped(pence::fromPounds(method.sales - method.refunds)), kHistoryGreen, QStringLiteral("sales"));
        cell(2, money::wholeGrouped(pence::fromPounds(method.fees)), kHistoryAmber, QStringLiteral("fees"));
        cell(3, percentText(method.effectiveFeeRate()), plain, QStringLiteral("actual"));
        // Empty in two cases, when there is no configuration at all and when it has no rate for
        // this method. Both show dashes, since a configured share of 0 would make the whole actual
        // fee look like an overcharge.
        const std::optional<PaymentMethodRate> rate =
            rates_.config ? rates_.config->rateFor(method.method) : std::nullopt;
        if (rate) {
            const double configured = configuredFeeShare(*rate);
            // Actual less configured: the delta is positive when the method cost more than its
            // contracted rate and negative when it cost less. The tone that picks the colour is
            // taken from this same signed value.
            const double delta = method.effectiveFeeRate() - configured;
            cell(4, percentText(configured), historyMutedColour(this), QStringLiteral("config"));
            cell(5, signedPercentText(delta), deltaColour(feeDeltaTone(delta)), QStringLiteral("delta"), true);
        } else {
            cell(4, QStringLiteral("—"), historyMutedColour(this), QStringLiteral("config"));
            cell(5, QStringLiteral("—"), historyMutedColour(this), QStringLiteral("delta"));
        }
        ++row;
    }
    column->addWidget(card);
}

// Lists the contracted rates with their edit and delete buttons under the heading that holds Add.
// It depends on rates_ alone, so the rates can be managed while the transactions are loading or
// have failed.
void FinancePaymentAnalyticsScreen::addRates(QVBoxLayout* column, QWidget* host)
{
    auto* heading = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(ui::boldPlainLabel(QStringLiteral("Configured Fee Rates"), host));
    titles->addWidget(historyMuted(QStringLiteral("Your contracted rates from Shopify. Used to compare against actual charges."), host));
    heading->addLayout(titles, 1);
    add_ = new QPushButton(QStringLiteral("Add"), host);
    add_->setObjectName(QStringLiteral("addRate"));
    add_->setIcon(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText)));
    // A rate added before the stored ones are read would be shown alone until they are.
    add_->setEnabled(rates_.loaded);
    connect(add_, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    heading->addWidget(add_, 0, Qt::AlignTop);
    column->addLayout(heading);

    QFrame* card = feesCard(host, "configuredRates");
    auto* inner = new QVBoxLayout(card);
    // A missing configuration and one without rates both give an empty list. The placeholder is
    // then drawn and the loop below has nothing to do, so no else is needed.
    const QList<PaymentMethodRate> rates = rates_.config ? rates_.config->rates : QList<PaymentMethodRate>();
    if (rates.isEmpty()) {
        inner->addWidget(feesIcon(QStringLiteral("percent"), historyMutedColour(this), 36, card));
        QLabel* title = ui::boldPlainLabel(QStringLiteral("No fee rates configured"), card);
        title->setObjectName(QStringLiteral("noRates"));
        title->setAlignment(Qt::AlignCenter);
        inner->addWidget(title);
        QLabel* hint = historyMuted(QStringLiteral("Tap Add to enter your contracted Shopify rates."), card);
        hint->setAlignment(Qt::AlignCenter);
        inner->addWidget(hint);
    }
    for (const PaymentMethodRate& rate : rates) {
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("rateRow"));
        // Rows and their buttons repeat the same object names, so the method is kept on the row to
        // tell them apart.
        line->setProperty("method", rate.method);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        QLabel* label = historyLabel(rate.label(), line);
        label->setObjectName(QStringLiteral("rateLabel"));
        historySemiBold(label);
        texts->addWidget(label);
        QLabel* sides = historyMuted(QStringLiteral("Online: ") + rateSideText(rate.onlineRatePct, rate.onlineFixedGbp)
                + QStringLiteral("  ·  In-person: ") + rateSideText(rate.inPersonRatePct, rate.inPersonFixedGbp),
            line);
        sides->setObjectName(QStringLiteral("rateSides"));
        texts->addWidget(sides);
        row->addLayout(texts, 1);
        auto* edit = new QToolButton(line);
        edit->setObjectName(QStringLiteral("editRate"));
        edit->setIcon(ui::materialIcon(QStringLiteral("edit"), palette().color(QPalette::ButtonText)));
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setAutoRaise(true);
        // The rate is captured by value: the loop variable refers into a list that is gone once
        // this method returns, long before a click. The editor therefore opens with the figures
        // this row shows.
        connect(edit, &QToolButton::clicked, this, [this, rate] { openEditor(rate); });
        row->addWidget(edit);
        auto* remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("deleteRate"));
        remove->setIcon(ui::materialIcon(QStringLiteral("delete"), design::errorColour(palette())));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAutoRaise(true);
        // The method alone identifies the rate to remove, and it is copied for the same reason as
        // above. The click starts the removal at once, and the row goes when the rates provider
        // reports the change and the body is rebuilt.
        connect(remove, &QToolButton::clicked, this, [this, method = rate.method] {
            platform::startDetached(
                container_.notifier(paymentRatesProvider).removeRate(method), QStringLiteral("payment-rate-remove"));
        });
        row->addWidget(remove);
        inner->addWidget(line);
    }
    column->addWidget(card);
}

// Returns as soon as the sheet is on screen, because open() does not block as exec() would. The
// saved rate is not handed back to the caller; it arrives through the follow on the rates
// provider.
FeeRateEditor* FinancePaymentAnalyticsScreen::openEditor(std::optional<PaymentMethodRate> rate)
{
    auto* editor = new FeeRateEditor(container_, std::move(rate), this);
    // The sheet deletes itself when it closes, so the returned pointer must not be kept beyond
    // that. The screen is its parent, from which it also takes the window height for its size.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    return editor;
}

} // namespace ravelin::sales
