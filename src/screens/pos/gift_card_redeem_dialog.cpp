/*
 * Looks up a gift card by code, lets the cashier pick among several matches, and passes the chosen
 * amount to the cart as a tender. The first page feeds lookUp, which starts search as a detached
 * coroutine; its result reaches showFound, which reports nothing found, selects a single card or
 * lists several. The select method moves to the second page, where redeem checks the amount and
 * hands it over. A running number, generation_, ties a result to the latest look-up, and selected_
 * must be set before redeem does anything. The limit is worked out in whole pence from the balance
 * and the cart's current total.
 */
#include "screens/pos/gift_card_redeem_dialog.h"

#include "utils/pence.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/shopify_gift_cards_api_provider.h"
#include "services/pos/shopify_gift_cards_api.h"
#include "state/provider_container.h"
#include "utils/pos/typed_money.h"
#include "utils/money_text.h"
#include "widgets/code_capture_field.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// Plain text keeps codes and service values from being read as markup. The object name is set only
// when one is given.
QLabel* plain(const QString& text, QWidget* parent, const QString& name = QString())
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

// The balance is rounded down to whole pence before comparing, so a fraction of a penny is not
// offered. A balance of £10.00 against a sale of 750 pence gives 750; a negative total gives 0
// instead of a negative limit.
qint64 GiftCardRedeemDialog::maximumPence(double balancePounds, qint64 saleTotalPence)
{
    return std::max<qint64>(0, std::min(pence::floored(balancePounds), saleTotalPence));
}

GiftCardRedeemDialog::GiftCardRedeemDialog(state::ProviderContainer& container, QWidget* parent)
    : TillFormDialog(QStringLiteral("giftCardRedeemDialog"), QStringLiteral("Redeem gift card"), parent)
    , container_(container)
{
    setFixedWidth(420);
    // The order of adding pages matters: finding is index 0 and the chosen card is index 1, which
    // select uses by number.
    pages_ = new QStackedWidget(this);

    // Finding the card.
    auto* finding = new QWidget(pages_);
    auto* findColumn = new QVBoxLayout(finding);
    findColumn->setContentsMargins(0, 0, 0, 0);
    code_ = new ui::CodeCaptureField(QStringLiteral("Gift card code"),
        QStringLiteral("Scan the QR, photograph the text, or type it"), QStringLiteral("search"), QStringLiteral("Look up"),
        finding);
    // The field's Enter looks up already; as the dialog's default the button would be
    // pressed by the same Enter again.
    code_->button()->setDefault(false);
    // A push button inside a dialog is auto-default unless told otherwise, so clearing the default
    // flag alone would not keep Enter away from it.
    code_->button()->setAutoDefault(false);
    findColumn->addWidget(code_);
    progress_ = new ui::ProgressRing(24, palette().color(QPalette::Highlight), finding);
    progress_->hide();
    findColumn->addWidget(progress_, 0, Qt::AlignHCenter);
    matchesTitle_ = plain(QStringLiteral("Multiple matches — choose one:"), finding, QStringLiteral("matchesTitle"));
    matchesTitle_->hide();
    findColumn->addWidget(matchesTitle_);
    matchList_ = new QListWidget(finding);
    matchList_->setObjectName(QStringLiteral("giftCardMatches"));
    matchList_->setFrameShape(QFrame::NoFrame);
    matchList_->hide();
    findColumn->addWidget(matchList_);
    pages_->addWidget(finding);

    // A card chosen.
    auto* chosen = new QWidget(pages_);
    auto* chosenColumn = new QVBoxLayout(chosen);
    chosenColumn->setContentsMargins(0, 0, 0, 0);
    cardLine_ = plain(QString(), chosen, QStringLiteral("giftCardLine"));
    balanceLine_ = plain(QString(), chosen, QStringLiteral("giftCardBalance"));
    chosenColumn->addWidget(cardLine_);
    chosenColumn->addWidget(balanceLine_);
    auto* field = new AffixedField(QStringLiteral("Amount to redeem"), QStringLiteral("£"), chosen);
    amount_ = field->edit();
    applyAmountRule(amount_);
    chosenColumn->addWidget(field);
    // The button belongs to the dialog and not to the page, because it goes into the shared button
    // row. It is made before the amount message, which takes it as an argument.
    redeem_ = dialogButton(QStringLiteral("Redeem"), this);
    chosenColumn->addWidget(amountFieldMessage(amount_, redeem_, chosen));
    maxLine_ = plain(QString(), chosen, QStringLiteral("giftCardMaximum"));
    chosenColumn->addWidget(maxLine_);
    pages_->addWidget(chosen);
    column()->addWidget(pages_);
    addErrorLine();
    // Changing pages does not affect a button outside them, so it is hidden by hand until select
    // shows it.
    redeem_->hide();
    addButtons(nullptr, QStringLiteral("Cancel"), true, {redeem_});

    connect(code_, &ui::CodeCaptureField::submitted, this, &GiftCardRedeemDialog::lookUp);
    // A captured code goes into the field first because lookUp reads its code from there; the
    // cashier also sees what was scanned.
    connect(code_, &ui::CodeCaptureField::codeCaptured, this, [this](const QString& code) {
        code_->setText(code);
        lookUp();
    });
    connect(matchList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = matchList_->row(item);
        if (row >= 0 && row < matches_.size())
            select(matches_[row]);
    });
    // Typing clears an old error. The signal is textEdited, which setText does not send, so
    // filling the field from code leaves the error line alone.
    connect(amount_, &QLineEdit::textEdited, this, [this] { setError(QString()); });
    connect(amount_, &QLineEdit::returnPressed, this, &GiftCardRedeemDialog::redeem);
    connect(redeem_, &QPushButton::clicked, this, &GiftCardRedeemDialog::redeem);
    code_->edit()->setFocus();
}

QLineEdit* GiftCardRedeemDialog::codeField() const { return code_->edit(); }

QPushButton* GiftCardRedeemDialog::lookUpButton() const { return code_->button(); }

// Changes the flag and the ring together, so isLookingUp agrees with what was last asked of the
// ring.
void GiftCardRedeemDialog::setLookingUp(bool on)
{
    lookingUp_ = on;
    progress_->setVisible(on);
}

// Starts a new look-up and returns at once. A blank code changes nothing, and without a connection
// the earlier matches stay; past those two checks, the old matches and choice are dropped before
// the search begins.
void GiftCardRedeemDialog::lookUp()
{
    const QString code = code_->text().trimmed();
    if (code.isEmpty())
        return;
    std::shared_ptr<ShopifyGiftCardsApi> giftCards = container_.read(shopifyGiftCardsApiProvider);
    if (!giftCards) {
        setError(QStringLiteral("Not connected to Shopify."));
        return;
    }
    setError(QString());
    matches_.clear();
    matchList_->clear();
    matchList_->hide();
    matchesTitle_->hide();
    // Without a selected card redeem returns at once, so an earlier card cannot be charged while
    // the new search runs.
    selected_.reset();
    setLookingUp(true);
    // Raising the number makes a search still in flight stale: if number 1 answers after number 2
    // has started, 1 no longer equals generation_ and its answer is dropped.
    platform::startDetached(search(std::move(giftCards), code, ++generation_), QStringLiteral("gift-card-look-up"));
}

// The parameters are taken by value because the coroutine outlives the call to lookUp; its own
// shared pointer keeps the service alive while it waits.
QCoro::Task<> GiftCardRedeemDialog::search(std::shared_ptr<ShopifyGiftCardsApi> giftCards, QString code, int generation)
{
    // The dialog may be destroyed during the wait, and this guarded pointer then becomes null.
    QPointer self(this);
    QList<GiftCardInfo> found;
    QString failure;
    try {
        found = co_await giftCards->searchGiftCardsByCode(code);
    } catch (...) {
        // The failure is kept as text and shown later, since no member may be touched until the
        // dialog is known to exist.
        failure = errorMessage(std::current_exception());
    }
    // The pointer is tested first because generation_ is itself a member. A stale search leaves
    // the ring alone, as it now belongs to the newer one.
    if (!self || generation != generation_)
        co_return;
    // The busy state ends before the visibility test, so a dialog closed during the wait is not
    // left marked as looking up.
    setLookingUp(false);
    if (!isVisible())
        co_return;
    if (!failure.isEmpty()) {
        setError(failure);
        co_return;
    }
    showFound(code, found);
}

void GiftCardRedeemDialog::showFound(const QString& code, const QList<GiftCardInfo>& found)
{
    if (found.isEmpty()) {
        setError(QStringLiteral("No active gift card found for “") + code
                + QStringLiteral("”. Check the code and try again."));
        return;
    }
    // A single match skips the list and goes straight to the amount page.
    if (found.size() == 1) {
        select(found.front());
        return;
    }
    matches_ = found;
    const QColor ink = palette().color(QPalette::WindowText);
    // Rows are added in the order of matches_, so a row's number is also its index there.
    for (const GiftCardInfo& card : matches_) {
        auto* row = new QWidget(matchList_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 2, 6, 2);
        auto* icon = new QLabel(row);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("card_giftcard"), 20, ink, devicePixelRatioF()));
        layout->addWidget(icon);
        layout->addWidget(plain(QStringLiteral("•••• ") + card.lastCharacters, row, QStringLiteral("matchLast")), 1);
        QLabel* balance = plain(money::pounds(pence::floored(card.balance)), row, QStringLiteral("matchBalance"));
        QFont bold = balance->font();
        bold.setBold(true);
        balance->setFont(bold);
        layout->addWidget(balance);
        // The row widget covers its list item; letting mouse events through means the list
        // receives the click and reports itemClicked.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        addRowWidget(matchList_, row);
    }
    matchesTitle_->show();
    matchList_->show();
}

void GiftCardRedeemDialog::select(const GiftCardInfo& card)
{
    // The limit uses the cart's total at this moment; redeem works it out again.
    maximum_ = maximumPence(card.balance, container_.read(posCartProvider).saleTotalPence());
    selected_ = card;
    matches_.clear();
    matchList_->clear();
    cardLine_->setText(QStringLiteral("Gift card •••• ") + card.lastCharacters);
    balanceLine_->setText(QStringLiteral("Balance ") + money::pounds(pence::floored(card.balance)));
    maxLine_->setText(QStringLiteral("Max ") + money::pounds(maximum_)
        + QStringLiteral(" (balance or amount due, whichever is lower)"));
    // The field starts at the full limit, so redeeming as much as possible takes a single press.
    amount_->setText(money::decimals(maximum_));
    pages_->setCurrentIndex(1);
    redeem_->show();
    setError(QString());
    amount_->setFocus();
}

// Works out the limit afresh from the balance found at look-up and the cart as it is now, and
// refreshes the line showing it before checking the amount. The card's balance is not fetched
// again.
void GiftCardRedeemDialog::redeem()
{
    if (!selected_)
        return;
    maximum_ = maximumPence(selected_->balance, container_.read(posCartProvider).saleTotalPence());
    maxLine_->setText(QStringLiteral("Max ") + money::pounds(maximum_)
        + QStringLiteral(" (balance or amount due, whichever is lower)"));
    const typed_money::Reading amount = typed_money::read(amount_->text());
    if (amount.isRefused())
        return;
    if (!amount.pence || *amount.pence <= 0) {
        setError(QStringLiteral("Enter an amount to redeem."));
        return;
    }
    const qint64 pence = *amount.pence;
    // The limit itself is allowed: with 750, an amount of 750 passes and 751 is turned away. At a
    // limit of 0, no positive amount passes.
    if (pence > maximum_) {
        setError(QStringLiteral("Maximum is ") + money::pounds(maximum_) + QStringLiteral("."));
        return;
    }
    // The amount goes to the cart as whole pence, and the dialog closes only after the cart
    // notifier has returned.
    container_.notifier(posCartProvider).applyGiftCardTender(selected_->id, selected_->lastCharacters, pence);
    accept();
}

} // namespace ravelin::pos
