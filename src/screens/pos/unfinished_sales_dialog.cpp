/*
 * Builds the dialog that lists the till's journaled operations, and the header button that opens
 * it. The list is never patched in place: rebuild() empties it and reads the sale road and the
 * operation journal afresh, first when the dialog is made and then on the journal's changed
 * signal. A row's buttons carry the kind and id of their operation, which finish() and giveUp()
 * pass on to the road or the journal. Work started here can outlast the dialog, so results come
 * back through hooks or a guarded pointer, and the button keeps its own count from the same
 * signal.
 */
#include "screens/pos/unfinished_sales_dialog.h"

#include "design/widgets/material_icon.h"
#include "models/pos/sale_journal.h"
#include "navigation/router.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/operation_journal.h"
#include "providers/pos/pos_sale_road.h"
#include "screens/pos/pos_routes.h"
#include "screens/pos/till_dialog_parts.h"
#include "services/bar/bar_transfer_service.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/dialog_title.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kNoticeMs = 8000;

// Till and tab sales belong to the sale road; other kinds are handled on the journal itself. Both
// rebuild() and giveUp() split on this test, so a new kind of sale has to be added here.
bool isSale(const QString& kind) { return kind == SaleJournal::kTillSaleKind || kind == SaleJournal::kTabSaleKind; }

// Words the charge with its method: 1250 pence paid in cash reads "£12.50 in cash", and a method
// other than cash reads "by card".
QString charged(const JournaledSale& sale)
{
    return money::pounds(sale.chargedPence)
        + (sale.method == PosPaymentMethod::cash ? QStringLiteral(" in cash") : QStringLiteral(" by card"));
}

// Expects an operation that is no longer open: a state other than done is worded as given up. With
// by "Sam" and why "wrong table" it gives "Given up by Sam: wrong table"; an empty name or reason
// drops out together with its joining words.
QString ended(OperationEntry::State state, const QString& by, const QString& why)
{
    if (state == OperationEntry::State::done)
        return QStringLiteral("Done.");
    QString text = QStringLiteral("Given up");
    if (!by.isEmpty())
        text += QStringLiteral(" by ") + by;
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    return text;
}

// One operation's card: its title, its lines of text and a row of actions.
QFrame* rowCard(QWidget* parent, const QString& title, const QStringList& lines, QHBoxLayout*& actions)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("journalRow"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    QLabel* heading = wrappedTextLabel(title, card, "journalRowTitle");
    setBold(heading);
    column->addWidget(heading);
    for (const QString& line : lines) {
        // Callers may pass empty lines; they are skipped so that they leave no gap in the card.
        if (!line.isEmpty())
            column->addWidget(wrappedTextLabel(line, card, "journalRowLine"));
    }
    // Handed back through the reference parameter so the caller can add buttons. The stretch goes
    // in first, which keeps those buttons at the right edge.
    actions = new QHBoxLayout;
    actions->addStretch(1);
    column->addLayout(actions);
    return card;
}

} // namespace

UnfinishedSalesDialog::UnfinishedSalesDialog(state::ProviderContainer& container, navigation::Router* router, QWidget* parent)
    : QDialog(parent), container_(container), router_(router)
{
    setObjectName(QStringLiteral("unfinishedSalesDialog"));
    // The dialog frees itself on closing, so whoever opens it must not hold a plain pointer to it,
    // and work that may outlast it needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Unfinished sales"));
    resize(520, 560);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::dialogTitle(windowTitle(), this));
    outer->addWidget(wrappedTextLabel(QStringLiteral("Sales and other operations this till has not finished, and those "
                                                     "it finished or gave up lately. Giving one up frees the till; an "
                                                     "order already made stays in the online store."),
        this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    rows_ = new QVBoxLayout(list);
    // Keeps a short list packed at the top instead of spreading the cards over the full height.
    rows_->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
    // The dialog is the connection's context object, so the link to the journal ends when the
    // dialog is destroyed.
    connect(container_.read(operationJournalProvider).get(), &OperationJournal::changed, this,
        &UnfinishedSalesDialog::rebuild);
    rebuild();
}

// Lists the sales set aside, then the road's sales, then the journal's remaining operations. It
// replaces all the cards, so a widget inside one must not be kept across a call.
void UnfinishedSalesDialog::rebuild()
{
    QWidget* list = rows_->parentWidget();
    // takeAt() hands over the layout item, which is deleted here, but the widget it held is not
    // owned by it. The widget goes through deleteLater() because rebuild() can run inside the
    // click of a button on that very card, by way of finish().
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const std::shared_ptr<PosSaleRoad> road = container_.read(posSaleRoadProvider);
    // Sales set aside are shown as text alone, without a card or actions.
    for (const QString& lost : road->setAside())
        rows_->addWidget(wrappedTextLabel(PosSaleRoad::kSaleMayBeInStore + QStringLiteral(". ") + lost, list, "journalLost"));
    // Giving up takes two clicks: the first opens a reason field and a confirm button inside the
    // card, and the second calls giveUp(). The handlers use the card's pointer, which holds
    // because the buttons are its children and go with it.
    const auto giveUpRow = [this, list](QHBoxLayout* actions, QFrame* card, const QString& kind, const QString& id) {
        auto* giveUp = new QPushButton(QStringLiteral("Give up…"), card);
        actions->addWidget(giveUp);
        connect(giveUp, &QPushButton::clicked, this, [this, card, kind, id, giveUp] {
            // Disabled so that a second click cannot add another reason field to the same card.
            giveUp->setEnabled(false);
            auto* why = new QLineEdit(card);
            why->setObjectName(QStringLiteral("giveUpReason"));
            why->setPlaceholderText(QStringLiteral("Why (for the day's settlement)"));
            auto* confirm = new QPushButton(QStringLiteral("Give up"), card);
            confirm->setObjectName(QStringLiteral("confirmGiveUp"));
            // The card's layout is the column made in rowCard(), so the field and the confirm
            // button land below the row of actions.
            card->layout()->addWidget(why);
            card->layout()->addWidget(confirm);
            // The reason is read at the moment of confirming and may be empty; ended() then leaves
            // it out.
            connect(confirm, &QPushButton::clicked, this, [this, why, kind, id] { this->giveUp(kind, id, why->text().trimmed()); });
            why->setFocus();
        });
        Q_UNUSED(list);
    };
    // Read once per rebuild, so the Finish buttons of all open sales agree; they stay disabled
    // while the road is busy.
    const bool busy = road->isBusy();
    for (const JournaledSale& sale : road->sales()) {
        // With 1250 pence by card and a tip of 200 the first line reads "£12.50 by card, tip
        // £2.00"; a zero tip is not mentioned. For an open sale the "Finishing sale" line is put
        // in front of this one.
        QStringList lines{charged(sale) + (sale.tipPence > 0 ? QStringLiteral(", tip ") + money::pounds(sale.tipPence) : QString()),
            sale.startedAt.toLocalTime().toString(QStringLiteral("dd MMM HH:mm"))};
        if (sale.state == OperationEntry::State::open) {
            lines.prepend(sale.orderName.isEmpty() ? QStringLiteral("Finishing sale…")
                                                   : QStringLiteral("Finishing sale ") + sale.orderName + QStringLiteral("…"));
            if (sale.problem)
                lines.append(*sale.problem);
        } else {
            lines.append(ended(sale.state, sale.givenUpBy, sale.givenUpWhy));
        }
        QHBoxLayout* actions = nullptr;
        QFrame* card = rowCard(list, sale.label, lines, actions);
        if (sale.state == OperationEntry::State::open) {
            auto* finish = new QPushButton(QStringLiteral("Finish"), card);
            finish->setEnabled(!busy);
            connect(finish, &QPushButton::clicked, this, [this, kind = sale.kind, id = sale.id] { this->finish(kind, id); });
            actions->addWidget(finish);
            giveUpRow(actions, card, sale.kind, sale.id);
        } else if (sale.receipt) {
            // Offered for an ended sale that has a receipt. The handler holds its own copy of the
            // receipt, so it does not depend on the list read during this rebuild.
            auto* show = new QPushButton(QStringLiteral("Show receipt"), card);
            connect(show, &QPushButton::clicked, this, [this, receipt = *sale.receipt] {
                if (router_)
                    router_->go(kReceiptPath, QVariant::fromValue(receipt));
                accept();
            });
            actions->addWidget(show);
        }
        rows_->addWidget(card);
    }
    // The other operations of this device, which have their own screens.
    for (const OperationEntry& entry : container_.read(operationJournalProvider)->entries()) {
        // Sales already have their cards from the loop above; without this they would be listed
        // twice.
        if (isSale(entry.kind))
            continue;
        QStringList lines{entry.startedAt.toLocalTime().toString(QStringLiteral("dd MMM HH:mm"))};
        if (entry.isOpen() && entry.problem)
            lines.append(*entry.problem);
        if (!entry.isOpen())
            lines.append(ended(entry.state, entry.givenUpBy, entry.givenUpWhy));
        QHBoxLayout* actions = nullptr;
        QFrame* card = rowCard(list, entry.label, lines, actions);
        if (entry.isOpen()) {
            // A bar transfer is the one kind besides sales that can be finished from here; other
            // open operations get just the give-up action.
            if (entry.kind == BarTransferPlan::kJournalKind) {
                auto* finish = new QPushButton(QStringLiteral("Finish"), card);
                // Runs detached: the click returns at once and the dialog does not wait for the
                // transfer.
                connect(finish, &QPushButton::clicked, this, [this, id = entry.id] {
                    platform::startDetached(container_.notifier(barTransferControllerProvider).finishTransfer(id),
                        QStringLiteral("bar-transfer"));
                });
                actions->addWidget(finish);
            }
            giveUpRow(actions, card, entry.kind, entry.id);
        }
        rows_->addWidget(card);
    }
    // Counts the rows of all three loops, so the text appears when there is no set-aside sale, no
    // sale and no other operation.
    if (rows_->count() == 0)
        rows_->addWidget(wrappedTextLabel(QStringLiteral("Nothing unfinished."), list, "journalEmpty"));
}

// Hands the sale to the road, which reports through the hooks. A completed sale opens its receipt
// and closes the dialog, while a failure or a gift card warning shows a message and leaves it
// open.
void UnfinishedSalesDialog::finish(const QString& kind, const QString& id)
{
    const QPointer<UnfinishedSalesDialog> self(this);
    PosSaleRoadHooks hooks;
    hooks.screen = this;
    hooks.giftCardNotDebited = [this](const QString& message) {
        ui::showTransientMessage(this, message, ui::MessageTone::Warning, kNoticeMs);
    };
    hooks.completed = [this](const PaidSale& receipt) {
        if (router_)
            router_->go(kReceiptPath, QVariant::fromValue(receipt));
        accept();
    };
    hooks.failed = [this](const QString& error) { ui::showTransientMessage(this, error, ui::MessageTone::Error, kNoticeMs); };
    // When the road returns true the rows are rebuilt at once, which reads isBusy() again and
    // updates the Finish buttons.
    if (container_.read(posSaleRoadProvider)->finish(kind, id, std::move(hooks)))
        rebuild();
}

void UnfinishedSalesDialog::giveUp(const QString& kind, const QString& id, const QString& why)
{
    // The lambda captures nothing on purpose. A coroutine keeps its parameters in its own frame,
    // but captures would live in the lambda object, which is gone once giveUp() returns while the
    // task may still be suspended.
    const auto run = [](QPointer<UnfinishedSalesDialog> self, std::shared_ptr<PosSaleRoad> road,
                         std::shared_ptr<OperationJournal> journal, QString by, QString kind, QString id,
                         QString why) -> QCoro::Task<> {
        try {
            // The road takes no staff name, so the name looked up below is used for the other
            // operations alone.
            if (isSale(kind))
                co_await road->giveUp(kind, id, why);
            else
                co_await journal->giveUp(kind, id, by, why);
        } catch (...) {
            // The dialog may have been closed during the wait, in which case the error has nowhere
            // to be shown and is dropped.
            if (self)
                ui::showTransientMessage(self, QStringLiteral("Could not give it up: ") + errorMessage(std::current_exception()),
                    ui::MessageTone::Error, kNoticeMs);
        }
    };
    // With nobody signed in the name is empty, and ended() then omits the "by" part.
    const std::optional<AppUser> staff = container_.read(currentAppUserProvider);
    platform::startDetached(run(QPointer(this), container_.read(posSaleRoadProvider), container_.read(operationJournalProvider),
                                staff ? staff->name : QString(), kind, id, why),
        QStringLiteral("unfinished-sales"));
}

QToolButton* unfinishedSalesButton(state::ProviderContainer& container, navigation::Router* router, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("unfinishedSalesButton"));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    // Counts open operations of all kinds, not just sales. Two open ones give the text "2" and an
    // orange icon; with none the text is blank and the icon takes the palette's colour, but the
    // button still opens the list.
    const auto show = [button, journal] {
        qsizetype open = 0;
        for (const OperationEntry& entry : journal->entries())
            open += entry.isOpen() ? 1 : 0;
        button->setText(open > 0 ? QString::number(open) : QString());
        button->setToolTip(open > 0 ? QStringLiteral("Unfinished sales: %1").arg(open) : QStringLiteral("Recent sales"));
        button->setIcon(ui::materialIcon(QStringLiteral("history"), open > 0 ? QColor(0xEF, 0x6C, 0x00)
                                                                         : button->palette().color(QPalette::ButtonText)));
    };
    QObject::connect(journal.get(), &OperationJournal::changed, button, show);
    // The signal tells of later changes only, so the first state is drawn here.
    show();
    // The container is held by reference and must outlive the button; the router is guarded and
    // may go earlier.
    QObject::connect(button, &QToolButton::clicked, button, [&container, router = QPointer(router), button] {
        auto* dialog = new UnfinishedSalesDialog(container, router, button->window());
        dialog->open();
    });
    return button;
}

} // namespace ravelin::pos
