/*
 * Shows one till settlement with the bank credits that may be its payout, and links the chosen
 * one. The choice is kept as a line id in selected_, not as a row number, so it survives a new
 * candidate list. choose() and setCandidates() both end in redrawRows(), which rebuilds the rows
 * and the button from candidates_, selected_ and linking_. linkSelected() writes the link through
 * the bank ledger and must allow for the tile being removed while it waits.
 */
#include "screens/finance/bank/settlement_match_tile.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/bank_look.h"
#include "state/provider_container.h"
#include "utils/payables/payout_matching.h"
#include "widgets/busy_button.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ravelin::payables {

namespace {


// A candidate credit, chosen by a tap anywhere on it.
class CandidateRow : public QFrame {
public:
    // The style rules name the object because QLabel is itself a QFrame; a rule for every QFrame
    // would draw the border around the labels inside as well.
    CandidateRow(const BankLedgerEntry& line, bool selected, std::function<void()> onTap, QWidget* parent)
        : QFrame(parent), onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("candidateRow"));
        // The tile reads this id back in choose() and shownIds(), so the rows need no separate
        // list of ids.
        setProperty("lineId", line.id);
        setCursor(Qt::PointingHandCursor);
        const QColor primary = palette().color(QPalette::Highlight);
        if (selected) {
            QColor container = primary;
            container.setAlphaF(0.15);
            // HexArgb keeps the transparency in the colour text: an alpha of 0.15 becomes 26 in
            // hex, where the plain name would give a solid fill.
            setStyleSheet(QStringLiteral("QFrame#candidateRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(container.name(QColor::HexArgb), primary.name()));
        } else {
            setStyleSheet(QStringLiteral("QFrame#candidateRow { border: 1px solid %1; border-radius: 8px; }")
                              .arg(palette().color(QPalette::Mid).name()));
        }
        auto* line_ = new QHBoxLayout(this);
        line_->addWidget(bankIcon(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
            selected ? primary : palette().color(QPalette::PlaceholderText), this));
        auto* texts = new QVBoxLayout;
        auto* description = new ui::ElidedLabel(line.description, this);
        description->setObjectName(QStringLiteral("description"));
        texts->addWidget(description);
        texts->addWidget(bankMutedLabel(bankDate(line.date, kBankLongDate), this));
        line_->addLayout(texts, 1);
        QLabel* amount = ui::plainLabel(bankMoney(line.amount), this);
        amount->setWordWrap(false);
        setSemiBold(amount);
        line_->addWidget(amount);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The widget that took the press also gets a release outside it, so the position test lets
        // the user drag off the row to cancel. The tap makes the tile rebuild its rows, yet this
        // row is still valid for the call below because it is deleted later.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

// Only a count of exactly 1 is singular: "1 transaction", but "0 transactions" and "2
// transactions".
QString transactionsText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" transaction") + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

SettlementMatchTile::SettlementMatchTile(
    PosSettlement settlement, QList<BankLedgerEntry> candidates, state::ProviderContainer& container, QWidget* parent)
    : QFrame(parent), container_(container), settlement_(std::move(settlement)), candidates_(std::move(candidates))
{
    setObjectName(QStringLiteral("settlementMatchTile"));
    setFrameShape(QFrame::StyledPanel);
    // The one place where a credit is chosen without a tap; later candidate lists can drop the
    // choice but do not make a new one.
    selected_ = preselectedPayout(candidates_, settlement_.netCardPayoutPence);
    auto* column = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(bankIcon(QStringLiteral("point_of_sale"), palette().color(QPalette::Text), this));
    QLabel* day = ui::plainLabel(settlement_.date, this);
    day->setObjectName(QStringLiteral("day"));
    day->setWordWrap(false);
    setSemiBold(day);
    top->addWidget(day, 1);
    // Amounts are held in whole pence and divided only for display: 12345 becomes 123.45.
    QLabel* expected = ui::plainLabel(bankMoney(double(settlement_.netCardPayoutPence) / 100.0), this);
    expected->setObjectName(QStringLiteral("expectedPayout"));
    expected->setWordWrap(false);
    setBold(expected);
    expected->setStyleSheet(QStringLiteral("color: %1;").arg(kPayoutTeal.name()));
    top->addWidget(expected);
    column->addLayout(top);

    const QString payoutDate =
        settlement_.expectedPayoutDate ? bankDate(*settlement_.expectedPayoutDate, kBankLongDate) : QStringLiteral("\u2014");
    detail_ = bankMutedLabel(QStringLiteral("Expected payout: ") + payoutDate + QStringLiteral("  \u2022  ")
            + transactionsText(settlement_.transactionCount) + QStringLiteral("  \u2022  Fees: ")
            + bankMoney(double(settlement_.stripeFeesPence) / 100.0),
        this);
    detail_->setObjectName(QStringLiteral("detail"));
    column->addWidget(detail_);

    body_ = new QWidget(this);
    bodyColumn_ = new QVBoxLayout(body_);
    bodyColumn_->setContentsMargins(0, 4, 0, 0);
    column->addWidget(body_);
    redrawRows();
}

QString SettlementMatchTile::detailText() const { return detail_->text(); }

// Replaces the credits but keeps the choice while its line is still among the rows shown.
void SettlementMatchTile::setCandidates(QList<BankLedgerEntry> candidates)
{
    candidates_ = std::move(candidates);
    // Limited as in redrawRows(), so a line that moved past the last row shown is dropped too;
    // otherwise "Link" could act on a choice the user cannot see.
    const qsizetype shown = std::min(candidates_.size(), kPayoutCandidatesShown);
    if (selected_
        && std::none_of(candidates_.cbegin(), candidates_.cbegin() + shown,
            [&](const BankLedgerEntry& line) { return line.id == *selected_; }))
        selected_.reset();
    redrawRows();
}

QStringList SettlementMatchTile::shownIds() const
{
    QStringList ids;
    for (const QWidget* row : rows_)
        ids << row->property("lineId").toString();
    return ids;
}

void SettlementMatchTile::choose(int row)
{
    // Valid rows run from 0 to one less than the rows shown, so with three rows choose(3) changes
    // nothing.
    if (row < 0 || row >= rows_.size())
        return;
    selected_ = rows_[row]->property("lineId").toString();
    redrawRows();
}

void SettlementMatchTile::redrawRows()
{
    // Empties the layout from the front. Widgets are deleted later because this can run inside a
    // row's own mouse handler; the layout item is not a QObject and is deleted directly.
    while (QLayoutItem* item = bodyColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    rows_.clear();
    // Cleared with the rows, since without candidates no new button is made and redrawButton()
    // must not touch the old one.
    link_ = nullptr;
    if (candidates_.isEmpty()) {
        QLabel* none = bankMutedLabel(QStringLiteral("No matching bank transaction found yet."), body_);
        none->setObjectName(QStringLiteral("noCandidates"));
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        bodyColumn_->addWidget(none);
        return;
    }
    bodyColumn_->addWidget(bankMutedLabel(QStringLiteral("Bank transaction"), body_));
    const qsizetype shown = std::min(candidates_.size(), kPayoutCandidatesShown);
    for (qsizetype i = 0; i < shown; ++i) {
        const BankLedgerEntry& line = candidates_[i];
        const int index = int(i);
        // An empty selected_ equals no id, so without a choice every row is drawn unchecked.
        auto* row = new CandidateRow(line, selected_ == line.id, [this, index] { choose(index); }, body_);
        rows_.append(row);
        bodyColumn_->addWidget(row);
    }
    auto* actionRow = new QWidget(body_);
    auto* actions = new QHBoxLayout(actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    link_ = new ui::BusyButton(QStringLiteral("Link"), actionRow);
    link_->setObjectName(QStringLiteral("link"));
    link_->setIcon(ui::materialIcon(QStringLiteral("link"), palette().color(QPalette::ButtonText)));
    link_->setDefault(true);
    actions->addWidget(link_);
    bodyColumn_->addWidget(actionRow);
    connect(link_, &QPushButton::clicked, this,
        [this] { platform::startDetached(linkSelected(), QStringLiteral("link till payout")); });
    // The button is new after each rebuild, so a link still running has to be shown on it again
    // from linking_.
    redrawButton();
}

void SettlementMatchTile::redrawButton()
{
    if (!link_)
        return;
    link_->setBusy(linking_);
    // Needs a chosen line and no running link, the same two conditions linkSelected() tests on
    // entry.
    link_->setEnabled(selected_.has_value() && !linking_);
}

QCoro::Task<> SettlementMatchTile::linkSelected()
{
    if (!selected_ || linking_)
        co_return;
    QPointer self(this);
    // Copied before the wait because setCandidates() may clear selected_ meanwhile, and the tile
    // with its settlement may be gone afterwards.
    const QString lineId = *selected_;
    const QString day = settlement_.date;
    // The window is remembered as a second place for the message, since a successful link can take
    // this tile out of the sheet.
    QPointer<QWidget> context = window();
    linking_ = true;
    redrawButton();
    BankLedgerNotifier& ledger = container_.notifier(bankLedgerProvider);
    std::optional<QString> failure;
    try {
        co_await ledger.linkPosSettlement(lineId, day);
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    // Prefers the tile, then its former window; when both are gone, no message is shown.
    QWidget* shownOver = self ? static_cast<QWidget*>(self) : context.data();
    if (shownOver) {
        if (failure)
            ui::showTransientMessage(shownOver, QStringLiteral("Link failed: ") + *failure, ui::MessageTone::Error);
        else
            ui::showTransientMessage(shownOver, day + QStringLiteral(" settlement linked to bank transaction."), ui::MessageTone::Success);
    }
    // Comes after the message, which needs no tile, and before the members, which do.
    if (!self)
        co_return;
    linking_ = false;
    redrawButton();
}

} // namespace ravelin::payables
