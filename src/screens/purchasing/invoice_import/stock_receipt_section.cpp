/*
 * Shows the receipt choices held by the session and sends the user's actions back to it. A click
 * on a mode or split button, or a confirmed quantity, goes to the session; its changed signal runs
 * refresh(), which reads the state again and sets texts, visibility and ticks. The confirmation
 * cards are rebuilt only when the set of lines needing one changes, and confirm() finds a line's
 * field through a map filled as its card is built. The session is held by reference and must
 * outlive the section.
 */
#include "screens/purchasing/invoice_import/stock_receipt_section.h"

#include "providers/purchasing/invoice_import_session.h"
#include "screens/purchasing/invoice_import/allocation_cards.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kCardsHeight = 520;

// Checkable only; that one button of a row is ticked at a time comes from the button group the
// caller adds it to.
QToolButton* receiptSegment(const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(label);
    button->setCheckable(true);
    button->setAutoRaise(false);
    return button;
}

QString receiptCountText(qsizetype n) { return QString::number(n) + (n == 1 ? " line" : " lines"); }

} // namespace

StockReceiptSection::StockReceiptSection(InvoiceImportSession& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("stockReceiptSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    empty_ = ui::plainLabel(QStringLiteral("No invoice lines to receive."), this);
    column->addWidget(empty_);

    confirmArea_ = new QWidget(this);
    auto* confirm = new QVBoxLayout(confirmArea_);
    confirm->setContentsMargins(0, 0, 0, 0);
    notice_ = ui::plainLabel(QString(), confirmArea_);
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("background: #FFF3E0; border: 1px solid #FFB74D; padding: 8px;"));
    confirm->addWidget(notice_);
    confirmCards_ = new QVBoxLayout;
    confirm->addLayout(confirmCards_);
    column->addWidget(confirmArea_);

    modeCard_ = new QFrame(this);
    auto* modeColumn = new QVBoxLayout(modeCard_);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(ui::plainLabel(QStringLiteral("Receive to:"), modeCard_));
    auto* modeGroup = new QButtonGroup(this);
    for (const ReceiptMode mode : {ReceiptMode::warehouse, ReceiptMode::shop, ReceiptMode::split}) {
        QToolButton* button = receiptSegment(receiptModeLabel(mode), modeCard_);
        modeGroup->addButton(button);
        modes_.insert(mode, button);
        // setChecked() does not emit clicked, so the ticks set by refresh() do not call back into
        // the session.
        connect(button, &QAbstractButton::clicked, this, [this, mode] { session_.setReceiptMode(mode); });
        modeRow->addWidget(button);
    }
    modeRow->addStretch();
    modeColumn->addLayout(modeRow);
    fillRow_ = new QWidget(modeCard_);
    auto* fillRow = new QHBoxLayout(fillRow_);
    fillRow->setContentsMargins(0, 0, 0, 0);
    fillRow->addWidget(ui::plainLabel(QStringLiteral("Split by:"), fillRow_));
    auto* fillGroup = new QButtonGroup(this);
    for (const SplitFill fill : {SplitFill::toMax, SplitFill::manual}) {
        QToolButton* button = receiptSegment(splitFillLabel(fill), fillRow_);
        fillGroup->addButton(button);
        fills_.insert(fill, button);
        connect(button, &QAbstractButton::clicked, this, [this, fill] { session_.setSplitFill(fill); });
        fillRow->addWidget(button);
    }
    fillHelp_ = ui::plainLabel(QString(), fillRow_);
    fillHelp_->setStyleSheet(QStringLiteral("color: grey;"));
    fillRow->addWidget(fillHelp_, 1);
    modeColumn->addWidget(fillRow_);
    column->addWidget(modeCard_);

    blocked_ = ui::plainLabel(QString(), this);
    blocked_->setObjectName(QStringLiteral("receiptBlockedNotice"));
    blocked_->setWordWrap(true);
    blocked_->setStyleSheet(QStringLiteral("background: #FFF3E0; border: 1px solid #FFB74D; padding: 8px;"));
    column->addWidget(blocked_);

    cards_ = new QListView(this);
    cards_->setObjectName(QStringLiteral("allocationCards"));
    cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cards_->setSelectionMode(QAbstractItemView::NoSelection);
    cards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cards_->setFrameShape(QFrame::NoFrame);
    cards_->setMinimumHeight(kCardsHeight);
    // A view owns neither its model nor its delegate, so both are made its children here. The
    // model comes first because the delegate is given it.
    model_ = new AllocationCardsModel(session_, cards_);
    delegate_ = new AllocationCardDelegate(session_, model_, cards_);
    cards_->setModel(model_);
    cards_->setItemDelegate(delegate_);
    column->addWidget(cards_);

    connect(&session_, &InvoiceImportSession::changed, this, &StockReceiptSection::refresh);
    refresh();
}

// isVisibleTo(this) asks whether the label would show if the section did, so the text is also
// right while the section itself is hidden. refresh() hides the area around the notice, not the
// notice, and that counts as hidden here too.
QString StockReceiptSection::noticeText() const { return notice_->isVisibleTo(this) ? notice_->text() : QString(); }

QString StockReceiptSection::emptyText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

QString StockReceiptSection::blockedText() const { return blocked_->isVisibleTo(this) ? blocked_->text() : QString(); }

// The text goes to the session as typed, and the session decides whether to accept it. A refusal
// shows the error; a line without a card is ignored.
void StockReceiptSection::confirm(qsizetype line)
{
    QLineEdit* field = confirmFields_.value(line);
    if (!field)
        return;
    if (!session_.confirmQty(line, field->text()))
        ui::showTransientMessage(this, kConfirmQtyError, ui::MessageTone::Error, 4000);
}

// The line is an index into the session's lines and must be in range. The card's field is put in
// confirmFields_ under that index, which is how confirm() reaches it later.
QWidget* StockReceiptSection::confirmCard(qsizetype line)
{
    const InvoiceLine& invoiceLine = session_.state().lines.at(line);
    auto* card = new QFrame(confirmArea_);
    card->setObjectName(QStringLiteral("qtyConfirmCard"));
    card->setStyleSheet(QStringLiteral("QFrame#qtyConfirmCard { background: #FFF8E1; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* mark = ui::plainLabel(QStringLiteral("?"), card);
    mark->setStyleSheet(QStringLiteral("color: #E65100; font-weight: bold;"));
    head->addWidget(mark);
    auto* name = ui::plainLabel(invoiceLine.productName, card);
    QFont semiBold = name->font();
    semiBold.setWeight(QFont::DemiBold);
    name->setFont(semiBold);
    head->addWidget(name, 1);
    if (!isLinkedLine(invoiceLine))
        head->addWidget(ui::plainLabel(
            invoiceLine.catalogueMatch ? QStringLiteral("Not stocked") : QStringLiteral("New product"), card));
    column->addLayout(head);
    auto* read = ui::plainLabel(qtyReadText(invoiceLine), card);
    read->setWordWrap(true);
    column->addWidget(read);
    auto* entry = new QHBoxLayout;
    entry->addWidget(ui::plainLabel(invoiceLine.qtyIsSingles ? QStringLiteral("Singles") : QStringLiteral("Cases"), card));
    // The field starts with the count in the unit named beside it: with qtyIsSingles set,
    // singlesQty 7 and caseQty 1 it reads "Singles" 7, otherwise "Cases" 1.
    auto* field = new QLineEdit(QString::number(invoiceLine.qtyIsSingles ? invoiceLine.singlesQty : invoiceLine.caseQty), card);
    field->setObjectName(QStringLiteral("qtyConfirmField"));
    // Only a hint to on-screen keyboards; letters can still be typed, and confirmQty() is then
    // given them.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setMaximumWidth(96);
    auto* button = new QPushButton(QStringLiteral("Confirm"), card);
    connect(field, &QLineEdit::returnPressed, this, [this, line] { confirm(line); });
    connect(button, &QPushButton::clicked, this, [this, line] { confirm(line); });
    entry->addWidget(field);
    entry->addWidget(button);
    entry->addStretch();
    column->addLayout(entry);
    confirmFields_.insert(line, field);
    return card;
}

void StockReceiptSection::rebuildConfirmCards()
{
    QList<qsizetype> lines;
    const QList<InvoiceLine>& all = session_.state().lines;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (needsQtyAttention(all.at(i)))
            lines.append(i);
    }
    // An unchanged list keeps its cards, so a refresh for another reason, such as a new receipt
    // mode, does not wipe a quantity being typed.
    if (lines == confirmLines_)
        return;
    confirmLines_ = lines;
    while (QLayoutItem* item = confirmCards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    confirmFields_.clear();
    for (const qsizetype line : lines)
        confirmCards_->addWidget(confirmCard(line));
}

void StockReceiptSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    const qsizetype toCheck = s.linesToCheck();
    // A line awaiting confirmation is enough to keep the step in use: 0 receiving and 2 to check
    // still shows the mode card and the list; only 0 and 0 shows the empty text.
    const bool nothing = s.receivingLines() == 0 && toCheck == 0;
    empty_->setVisible(nothing);
    modeCard_->setVisible(!nothing);
    cards_->setVisible(!nothing);
    confirmArea_->setVisible(toCheck > 0);
    notice_->setText(receiptCountText(toCheck)
        + QStringLiteral(" need a quantity confirmed before receiving. These were not read cleanly from the invoice "
                         "(e.g. a part-case). Enter the correct quantity \u2014 set 0 to receive none."));
    rebuildConfirmCards();
    const ReceiptMode mode = session_.receiptMode();
    // In an exclusive group the ticked button ignores setChecked(false); it is cleared when the
    // new one is ticked, so the order of the map does not matter.
    for (auto it = modes_.cbegin(); it != modes_.cend(); ++it)
        it.value()->setChecked(it.key() == mode);
    fillRow_->setVisible(mode == ReceiptMode::split);
    for (auto it = fills_.cbegin(); it != fills_.cend(); ++it)
        it.value()->setChecked(it.key() == s.splitFill);
    fillHelp_->setText(s.splitFill == SplitFill::toMax
            ? QStringLiteral("Shop topped up to its Max; the rest to the warehouse. Rows stay editable.")
            : QStringLiteral("All to the warehouse; type each shop amount by hand."));
    // With nothing to receive the empty text already says so, and a second notice is held back.
    const QString blocked = nothing ? QString() : session_.receiptBlockedText();
    blocked_->setText(blocked);
    blocked_->setVisible(!blocked.isEmpty());
    model_->refresh();
}

} // namespace ravelin::purchasing
