/*
 * Lets the user pick one ledger line for an invoice payment out of a list of candidates. Bank and
 * card entries are first turned into one common line type, so the model and the dialog work the
 * same for both ledgers. The model keeps the full list unchanged and a second list of positions
 * that the search narrows; row numbers from the view refer to that second list. A click stores a
 * copy of the line and accepts the dialog, and the awaiting coroutine returns that copy, or
 * nothing after a cancel.
 */
#include "screens/finance/invoices/ledger_picker_dialog.h"

#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/invoices_provider.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::payables {

namespace {

// Keeps the order of the lines: description i belongs to line i. The model depends on this,
// because it uses the positions the search returns as indexes into its own lines.
QStringList descriptionsOf(const QList<PickerLine>& lines)
{
    QStringList descriptions;
    descriptions.reserve(lines.size());
    for (const PickerLine& line : lines)
        descriptions << line.description;
    return descriptions;
}

// Works for an entry type that has these five fields. The values are matched to PickerLine by
// position, so the order must follow its declaration; swapping id and description would still
// compile, as both are text.
template <typename Entry>
QList<PickerLine> pickerLinesFrom(const QList<Entry>& entries)
{
    QList<PickerLine> lines;
    lines.reserve(entries.size());
    for (const Entry& entry : entries)
        lines.append({entry.id, entry.date, entry.description, entry.amount, entry.reference});
    return lines;
}

} // namespace

QList<PickerLine> pickerLinesOf(const QList<BankLedgerEntry>& lines) { return pickerLinesFrom(lines); }
QList<PickerLine> pickerLinesOf(const QList<CreditCardLedgerEntry>& lines) { return pickerLinesFrom(lines); }

// The descriptions are taken from the member lines_, not from the parameter, which has been moved
// from by then. This needs lines_ to be declared before search_ in the class, since members are
// initialised in declaration order.
PickerLinesModel::PickerLinesModel(QList<PickerLine> lines, double target, QObject* parent)
    : QAbstractListModel(parent), lines_(std::move(lines)), target_(target), search_(descriptionsOf(lines_))
{
    // No rows are shown until a search has filled shown_, so the first one runs here with no text.
    search(QString());
}

// The list is flat: a valid parent is a row, and rows have no children.
int PickerLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

bool PickerLinesModel::matchesAt(int row) const { return matchesTarget(lineAt(row).amount, target_); }

QVariant PickerLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()) || role != Qt::DisplayRole)
        return {};
    const PickerLine& line = lineAt(index.row());
    // A fixed locale keeps the month names English whatever the system language is; being static,
    // it is built only once.
    static const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    // The sign is dropped for display, so -12.50 and 12.50 read alike, and either one can carry
    // the match mark.
    QString text = british.toString(line.date.date(), QStringLiteral("d MMM yy")) + QStringLiteral("   ") + line.description
        + QStringLiteral("   ") + money::grouped(pence::fromPounds(std::abs(line.amount)));
    if (matchesAt(index.row()))
        text += QStringLiteral("   Match");
    return text;
}

void PickerLinesModel::search(const QString& text)
{
    // A search can change which line each row stands for, so the model is reset as a whole. The
    // view then discards its old indexes and asks for the row count and texts again.
    beginResetModel();
    // Positions in lines_, not copies of lines. If found is 0 and 3, the list has two rows and row
    // 1 shows lines_[3].
    const QList<qsizetype> found = search_.matching(text);
    shown_.assign(found.cbegin(), found.cend());
    endResetModel();
}

LedgerPickerDialog::LedgerPickerDialog(Ledger ledger, QList<PickerLine> candidates, double target, QWidget* parent)
    : QDialog(parent)
{
    const bool bank = ledger == Ledger::bank;
    setObjectName(QStringLiteral("ledgerPickerDialog"));
    const QString title = bank ? QStringLiteral("Select bank transaction") : QStringLiteral("Select CC transaction");
    setWindowTitle(title);
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(title, this));
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search description\u2026"));
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    model_ = new PickerLinesModel(std::move(candidates), target, this);
    list_ = new QListView(this);
    list_->setModel(model_);
    // Each row is a single line of text, so the view can measure one and reuse its height instead
    // of measuring a long ledger row by row.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(list_, 1);
    empty_ = new QLabel(bank ? QStringLiteral("No unmatched transactions found.") : QStringLiteral("No unmatched CC transactions found."), this);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so without this Enter in the search field would
    // press Cancel and close the picker.
    cancel->setAutoDefault(false);
    actions->addWidget(cancel);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The search has to come first, because redrawEmpty reads the row count it leaves behind.
        model_->search(text);
        redrawEmpty();
    });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    redrawEmpty();
}

void LedgerPickerDialog::redrawEmpty()
{
    const bool none = model_->rowCount() == 0;
    empty_->setVisible(none);
    list_->setVisible(!none);
}

void LedgerPickerDialog::choose(int row)
{
    // lineAt does no range check of its own, so a row outside the shown ones is turned away here,
    // and the dialog stays open.
    if (row < 0 || row >= model_->rowCount())
        return;
    // Stored before accept, which emits finished; pick reads the choice in its handler for that
    // signal.
    chosen_ = model_->lineAt(row);
    accept();
}

QList<PickerLine> LedgerPickerDialog::candidatesFor(
    Ledger ledger, state::ProviderContainer& container, const QString& invoiceId, double target)
{
    // The ids of the invoices in the list at this moment, gathered once as a set so that a lookup
    // need not walk the list.
    QSet<QString> listed;
    const QList<Invoice>& invoices = container.read(invoicesProvider);
    listed.reserve(invoices.size());
    for (const Invoice& invoice : invoices)
        listed.insert(invoice.id);
    if (ledger == Ledger::bank)
        return pickerLinesOf(bankCandidates(container.read(bankLedgerProvider), listed, invoiceId, target));
    return pickerLinesOf(cardCandidates(container.read(creditCardLedgerProvider), listed, invoiceId, target));
}

QCoro::Task<std::optional<PickerLine>> LedgerPickerDialog::pick(
    Ledger ledger, QList<PickerLine> candidates, double target, QWidget* parent)
{
    auto* dialog = new LedgerPickerDialog(ledger, std::move(candidates), target, parent);
    std::optional<PickerLine> chosen;
    // Connected before the wait so the signal can't be missed. The choice is copied into the
    // coroutine's own variable, which stays alive while it is suspended, so nothing is read from
    // the dialog after the wait. A cancelled dialog has no choice, and the result stays empty.
    connect(dialog, &QDialog::finished, dialog, [dialog, &chosen] { chosen = dialog->chosen(); });
    co_await ui::awaitDialog(dialog);
    co_return chosen;
}

} // namespace ravelin::payables
