/*
 * Two pickers for the historic invoice import: one maps a supplier name from the CSV to a
 * supplier, the other links an invoice to a bank payment or to none. Both fill a list from a
 * search field, and refill() rebuilds it on every change of the text. Rows carry an index into the
 * dialog's own list, which a click turns back into the entry. The static open() functions show a
 * dialog without waiting, hand the choice to a callback and let the dialog delete itself on
 * closing.
 */
#include "screens/finance/invoices/import_pickers.h"

#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::payables {

namespace {

// Item data holding the entry's index in the dialog's list. Headings leave it unset, which is how
// a click on one is told apart.
constexpr int kPickedLineRole = Qt::UserRole + 1;

// The sign of the amount is dropped, so money out reads as a plain figure. The search in the bank
// dialog also runs over this text, so what a row shows can be found.
QString bankLineText(const BankLedgerEntry& line)
{
    return line.date.toString(QStringLiteral("dd MMM yy")) + QStringLiteral("  ") + line.description + QStringLiteral("  ")
        + money::total(pence::fromPounds(std::abs(line.amount)));
}

void addPickerHeading(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    // Enabled but not selectable: the heading keeps its normal look and cannot be highlighted,
    // though clicks on it are still reported.
    item->setFlags(Qt::ItemIsEnabled);
}

} // namespace

ImportSupplierPicker::ImportSupplierPicker(const QString& csvName, QList<Supplier> suppliers, QWidget* parent)
    : QDialog(parent), suppliers_(std::move(suppliers))
{
    setWindowTitle(QStringLiteral("Map \"") + csvName + QStringLiteral("\" to supplier"));
    // Sorted once, before the first refill(), and not reordered later, since the rows refer to
    // suppliers by index. Names that differ only in case keep the order they came in.
    std::stable_sort(suppliers_.begin(), suppliers_.end(),
        [](const Supplier& a, const Supplier& b) { return a.name.toLower() < b.name.toLower(); });
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::boldPlainLabel(windowTitle(), this));
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search suppliers…"));
    column->addWidget(search_);
    list_ = new QListWidget(this);
    column->addWidget(list_, 1);
    empty_ = ui::plainLabel(QString(), this);
    column->addWidget(empty_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, &ImportSupplierPicker::refill);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The index is read from the item, not from its row, because a search shifts the rows.
        // With Acme, Bolt and Crane, searching "cr" leaves Crane in row 0 but its data is still 2.
        chosen_ = suppliers_[item->data(kPickedLineRole).toInt()];
        accept();
    });
    refill();
    search_->setFocus();
}

void ImportSupplierPicker::refill()
{
    list_->clear();
    const QString text = search_->text().toLower();
    for (qsizetype i = 0; i < suppliers_.size(); ++i) {
        if (!text.isEmpty() && !suppliers_[i].name.toLower().contains(text))
            continue;
        auto* item = new QListWidgetItem(suppliers_[i].name, list_);
        item->setData(kPickedLineRole, int(i));
    }
    // The message needs a search text to quote, so an empty supplier list without a search shows
    // just the empty list.
    const bool none = list_->count() == 0 && !text.isEmpty();
    list_->setVisible(!none);
    empty_->setVisible(none);
    empty_->setText(QStringLiteral("No suppliers match \"") + search_->text() + QStringLiteral("\""));
}

// Returns at once; the pointer is good only until the dialog closes. The parent must not be null,
// as it is also the context of the connection, which ends with it so that onChosen is not called
// for a parent that is gone.
ImportSupplierPicker* ImportSupplierPicker::open(
    const QString& csvName, QList<Supplier> suppliers, QWidget* parent, std::function<void(Supplier)> onChosen)
{
    auto* picker = new ImportSupplierPicker(csvName, std::move(suppliers), parent);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, parent, [picker, onChosen] {
        // The deletion on close is deferred to the event loop, so the picker can still be read
        // here.
        if (picker->chosen())
            onChosen(*picker->chosen());
    });
    // The qualified name is needed because the static open() hides the one inherited from QDialog.
    picker->QDialog::open();
    return picker;
}

ImportBankLinkDialog::ImportBankLinkDialog(std::optional<BankLedgerEntry> current, QList<BankLedgerEntry> candidates,
    QList<BankLedgerEntry> available, QWidget* parent)
    : QDialog(parent), current_(std::move(current)), candidates_(std::move(candidates)), available_(std::move(available))
{
    setWindowTitle(QStringLiteral("Link bank payment"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::boldPlainLabel(windowTitle(), this));
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search description, amount or date…"));
    column->addWidget(search_);
    list_ = new QListWidget(this);
    column->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* none = buttons->addButton(QStringLiteral("No bank match"), QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(none, &QPushButton::clicked, this, [this] {
        // An empty link is a choice of its own and is emitted, whereas Cancel emits nothing, so
        // the caller can tell "no match" from "leave it as it was".
        emit linkChosen(std::nullopt);
        accept();
    });
    connect(search_, &QLineEdit::textChanged, this, &ImportBankLinkDialog::refill);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant at = item->data(kPickedLineRole);
        // A heading was clicked: it has no index, and the dialog stays open.
        if (!at.isValid())
            return;
        emit linkChosen(available_.value(at.toInt()));
        accept();
    });
    refill();
}

// Lists the matching lines under up to three headings: the current match, the suggestions, then
// the rest. A line already listed under an earlier heading is left out of the later ones, and a
// heading appears only when it has lines.
void ImportBankLinkDialog::refill()
{
    list_->clear();
    const QString text = search_->text().trimmed().toLower();
    // The amount is also compared in its money::decimals() form, besides the way the row prints
    // it.
    const auto shown = [&](const BankLedgerEntry& line) {
        return text.isEmpty() || bankLineText(line).toLower().contains(text)
            || money::decimals(pence::fromPounds(std::abs(line.amount))).contains(text);
    };
    // Finds a line's index in available_ by id, since the current match and the suggestions are
    // separate copies that may or may not be in that list.
    QHash<QString, int> positionOf;
    for (int i = 0; i < available_.size(); ++i)
        positionOf.insert(available_[i].id, i);
    const auto addLine = [&](const BankLedgerEntry& line) {
        auto* item = new QListWidgetItem(bankLineText(line), list_);
        const auto at = positionOf.constFind(line.id);
        if (at != positionOf.cend())
            item->setData(kPickedLineRole, *at);
        else {
            // A line missing from available_ is appended, so that every row has a valid index.
            // With five available lines at 0 to 4, a current match from outside gets index 5. The
            // next refill() finds it by id and does not add it again.
            item->setData(kPickedLineRole, int(available_.size()));
            available_.append(line);
            positionOf.insert(line.id, int(available_.size()) - 1);
        }
    };
    QSet<QString> listed;
    if (current_ && shown(*current_)) {
        addPickerHeading(list_, QStringLiteral("Current match"));
        addLine(*current_);
        listed.insert(current_->id);
    }
    QList<BankLedgerEntry> suggested;
    for (const BankLedgerEntry& line : candidates_) {
        if (!listed.contains(line.id) && shown(line))
            suggested.append(line);
    }
    if (!suggested.isEmpty()) {
        addPickerHeading(list_, QStringLiteral("Suggested matches"));
        for (const BankLedgerEntry& line : suggested) {
            addLine(line);
            listed.insert(line.id);
        }
    }
    QList<BankLedgerEntry> others;
    for (const BankLedgerEntry& line : available_) {
        if (!listed.contains(line.id) && shown(line))
            others.append(line);
    }
    if (!others.isEmpty()) {
        // Judged by candidates_ and not by the suggestions shown, so the heading stays "Other
        // payments" when the search has hidden every suggestion.
        addPickerHeading(list_, candidates_.isEmpty() ? QStringLiteral("All unmatched payments") : QStringLiteral("Other payments"));
        for (const BankLedgerEntry& line : others)
            addLine(line);
    }
}

// Listens to linkChosen rather than accepted, because the signal carries the choice, including the
// empty one. As with the supplier picker, the parent is the connection's context and the dialog
// deletes itself on closing.
ImportBankLinkDialog* ImportBankLinkDialog::open(std::optional<BankLedgerEntry> current, QList<BankLedgerEntry> candidates,
    QList<BankLedgerEntry> available, QWidget* parent, std::function<void(std::optional<BankLedgerEntry>)> onChosen)
{
    auto* dialog = new ImportBankLinkDialog(std::move(current), std::move(candidates), std::move(available), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ImportBankLinkDialog::linkChosen, parent, [onChosen](std::optional<BankLedgerEntry> line) { onChosen(line); });
    dialog->QDialog::open();
    return dialog;
}

} // namespace ravelin::payables
