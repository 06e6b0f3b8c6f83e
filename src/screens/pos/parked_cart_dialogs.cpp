/*
 * Lets staff label a cart they put aside and pick one again from a list. The dialogs only hand
 * back an answer, a label or a copy of the chosen cart; parking and recalling are left to the
 * caller. Deleting is different: it goes straight to the parked carts provider, and the list is
 * redrawn when that provider reports the change. A row number is an index into shown_, so
 * refresh() must fill the copy and the visible list together and in the same order.
 */
#include "screens/pos/parked_cart_dialogs.h"

#include "design/widgets/material_icon.h"
#include "providers/pos/pos_cart_provider.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// Hours and minutes only: a cart parked yesterday at 14:05 reads the same as one parked today at
// 14:05.
QString parkTime(const ParkedCart& parked) { return parked.parkedAt.toString(QStringLiteral("HH:mm")); }

} // namespace

ParkCartDialog::ParkCartDialog(const QString& defaultLabel, QWidget* parent)
    : TillFormDialog(QStringLiteral("parkCartDialog"), QStringLiteral("Park cart"), parent)
{
    setMinimumWidth(340);
    QVBoxLayout* column = this->column();
    auto* caption = new QLabel(QStringLiteral("Label (optional)"), this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    label_ = new QLineEdit(defaultLabel, this);
    caption->setBuddy(label_);
    column->addWidget(label_);
    park_ = dialogButton(QStringLiteral("Park"), this);
    addButtons(nullptr, QStringLiteral("Cancel"), true, {park_});
    connect(label_, &QLineEdit::returnPressed, this, &ParkCartDialog::submit);
    connect(park_, &QPushButton::clicked, this, &ParkCartDialog::submit);
    label_->setFocus();
    // With the whole label selected, typing replaces the suggestion and Enter accepts it as it
    // stands.
    label_->selectAll();
}

void ParkCartDialog::submit()
{
    // An emptied field still gives an answer, an empty label, whereas a cancelled dialog leaves
    // chosen_ without a value. Callers must test for the value, not for empty text.
    chosen_ = label_->text().trimmed();
    accept();
}

QString parkedCartTitle(const ParkedCart& parked)
{
    // An empty label falls back to the time, as in "Cart 14:05", so the entry never has a blank
    // title.
    return parked.label.isEmpty() ? QStringLiteral("Cart ") + parkTime(parked) : parked.label;
}

QString parkedCartSubtitle(const ParkedCart& parked)
{
    const qint64 count = parked.itemCount();
    // Only a count of exactly one takes the singular: "1 item", but "0 items" and "3 items".
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
        + QStringLiteral("  ·  ") + money::pounds(parked.cart.saleTotalPence()) + QStringLiteral("  ·  ")
        + parkTime(parked);
}

RecallCartDialog::RecallCartDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("recallCartDialog"));
    setWindowTitle(QStringLiteral("Parked carts"));
    setMaximumSize(440, 520);
    resize(440, 420);
    auto* column = new QVBoxLayout(this);
    column->addLayout(closableTitle(this, QStringLiteral("Parked carts")));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    entries_ = new PickList(QStringLiteral("parkedCartList"), QStringLiteral("No parked carts"), this);
    column->addWidget(entries_, 1);
    connect(entries_->list(), &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { choose(entries_->list()->row(item)); });
    // Connected last, because refresh() writes into entries_.
    ui::follow(this, container_, parkedCartsProvider, [this](const QList<ParkedCart>&) { refresh(); });
}

void RecallCartDialog::refresh()
{
    // This copy is what choose() and remove() index, so a row keeps its meaning until the next
    // refresh.
    shown_ = container_.read(parkedCartsProvider);
    QListWidget* list = entries_->list();
    list->clear();
    const QColor ink = palette().color(QPalette::WindowText);
    for (qsizetype i = 0; i < shown_.size(); ++i) {
        const ParkedCart& parked = shown_[i];
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("parkedCartRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 4, 4);
        auto* icon = new QLabel(row);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("shopping_cart"), 22, ink, devicePixelRatioF()));
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(parkedCartTitle(parked), row);
        title->setObjectName(QStringLiteral("parkedTitle"));
        // Labels are typed by staff; as plain text, "<b>" shows as typed instead of being taken
        // for markup.
        title->setTextFormat(Qt::PlainText);
        auto* subtitle = new QLabel(parkedCartSubtitle(parked), row);
        subtitle->setObjectName(QStringLiteral("parkedSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto* bin = new QToolButton(row);
        bin->setObjectName(QStringLiteral("deleteParked"));
        bin->setIcon(ui::materialIcon(QStringLiteral("delete"), ink, 20));
        bin->setToolTip(QStringLiteral("Delete"));
        bin->setAutoRaise(true);
        // The id is copied into the handler instead of the row number or the reference. Deleting a
        // cart shifts the rows after it, and refresh() replaces the list that the reference points
        // into.
        connect(bin, &QToolButton::clicked, this, [this, id = parked.id] {
            container_.notifier(parkedCartsProvider).remove(id);
        });
        layout->addWidget(bin);
        addRowWidget(list, row);
    }
    entries_->showEntries();
}

void RecallCartDialog::choose(int row)
{
    // Also covers -1, which QListWidget::row() returns for an item that is not in the list.
    if (row < 0 || row >= shown_.size())
        return;
    // A copy, so the choice stays valid after the cart has left the provider's list.
    chosen_ = shown_[row];
    accept();
}

void RecallCartDialog::remove(int row)
{
    // The visible list is not touched here; the row goes when the provider's change brings
    // refresh() round again.
    if (row >= 0 && row < shown_.size())
        container_.notifier(parkedCartsProvider).remove(shown_[row].id);
}

// The count is fixed at construction, so a changed number needs a new button. At zero the button
// is hidden explicitly and stays so when its parent is shown. With carts parked it must have a
// parent, or setVisible(true) opens it as a window of its own.
RecallCartButton::RecallCartButton(qsizetype parkedCount, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("recallButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setText(QStringLiteral("Recall ") + QString::number(parkedCount));
    setIcon(ui::materialIcon(QStringLiteral("checklist"), palette().color(QPalette::ButtonText), 18));
    setVisible(parkedCount > 0);
}

} // namespace ravelin::pos
