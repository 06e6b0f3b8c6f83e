/*
 * Lists statement checks as rows and deletes the records of superseded statements once the user
 * agrees. The constructor sorts the checks and builds the frame, then follows
 * supersededStatementsProvider; a map arriving from there goes to redraw, which rebuilds the rows
 * and the remove button from it. rows() reads the labels back out of the widgets, so it depends on
 * the object names redraw gives them. The removal runs as a detached coroutine that can outlive
 * the dialog, so it looks at a QPointer before touching members after a wait.
 */
#include "screens/finance/bank/statement_check_dialog.h"

#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/bank_look.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_action.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::payables {

namespace {

constexpr int kContentWidth = 560;
// Object names of a row's labels, shared by redraw, which sets them, and rows(), which searches by
// them. kRowIcon is also the name of the property holding the icon's own name.
const char* const kRowPeriod = "period";
const char* const kRowStatus = "status";
const char* const kRowIcon = "icon";

const QString kExplanation = QStringLiteral(
    "Each statement is checked against ITSELF: its own opening balance plus its own transactions should reach its own "
    "closing balance. One that does not is incomplete, overlaps another, or was imported by an older version of the app "
    "that read the balance column the wrong way round on a newest-first export.\n\n"
    "Re-importing the statements marked \u2717 from your bank will fix the history. The balance on the Bank screen is "
    "already correct \u2014 it comes from the bank, not from this arithmetic.");

} // namespace

StatementCheckDialog::StatementCheckDialog(QList<StatementCheck> checks, state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container), checks_(std::move(checks))
{
    setObjectName(QStringLiteral("statementCheckDialog"));
    const QString title = QStringLiteral("Statement reconciliation");
    setWindowTitle(title);
    // Sorted once, since the checks do not change afterwards. The stable sort leaves statements
    // with the same end date in the order they were handed over.
    std::stable_sort(checks_.begin(), checks_.end(),
        [](const StatementCheck& a, const StatementCheck& b) { return a.statement.endDate > b.statement.endDate; });

    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(title, this));
    auto* content = new QWidget(this);
    content->setFixedWidth(kContentWidth);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    QLabel* explanation = ui::plainLabel(kExplanation, content);
    explanation->setObjectName(QStringLiteral("explanation"));
    contentColumn->addWidget(explanation);
    QWidget* list = nullptr;
    // scrollingBody fills in list and rowsColumn_ through its reference arguments, so rowsColumn_
    // is null until this call.
    contentColumn->addWidget(scrollingBody(content, list, rowsColumn_), 1);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    remove_ = new ui::BusyButton(QString(), this);
    remove_->setObjectName(QStringLiteral("removeSuperseded"));
    // A push button in a QDialog is auto-default unless told otherwise; switched off so that Enter
    // does not start a removal.
    remove_->setAutoDefault(false);
    actions->addWidget(remove_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    actions->addWidget(close);
    column->addLayout(actions);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(remove_, &QPushButton::clicked, this,
        [this] { platform::startDetached(removeSuperseded(), QStringLiteral("remove superseded statements")); });

    // Connected last: redraw uses rowsColumn_ and remove_, which must both exist before the
    // callback can run.
    ui::follow(this, container_, supersededStatementsProvider, [this](const QMap<QString, QString>& superseded) { redraw(superseded); });
}

// Keeps the new map for removeSuperseded, then throws away the rows and builds them anew from
// checks_, one for each check.
void StatementCheckDialog::redraw(const QMap<QString, QString>& superseded)
{
    superseded_ = superseded;
    // Deleting a layout item does not delete its widget, so the two go separately. The closing
    // stretch is an item without a widget, for which the first delete does nothing.
    while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* list = rowsColumn_->parentWidget();
    const QColor muted = palette().color(QPalette::PlaceholderText);
    const QColor error = design::errorColour(palette());
    for (const StatementCheck& check : std::as_const(checks_)) {
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("statementRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        QLabel* icon = nullptr;
        QLabel* status = nullptr;
        // Superseded is tested first and wins over the arithmetic: a statement that is out by
        // 12.50 but stands in the map shows "superseded", not the difference.
        if (superseded_.contains(check.statement.id)) {
            icon = bankIcon(QStringLiteral("layers_clear"), muted, row);
            status = bankMutedLabel(QStringLiteral("superseded"), row);
        } else if (check.consistent) {
            icon = bankIcon(QStringLiteral("check_circle"), palette().color(QPalette::Highlight), row);
            status = bankMutedLabel(QStringLiteral("reconciles"), row);
        } else {
            icon = bankIcon(QStringLiteral("cancel"), error, row);
            // The sign is dropped, so a delta of -12.50 and one of 12.50 read alike.
            status = ui::plainLabel(QStringLiteral("out by ") + bankMoney(std::abs(check.delta)), row);
            status->setWordWrap(false);
            status->setStyleSheet(QStringLiteral("color: %1;").arg(error.name()));
            setSemiBold(status);
        }
        // Saves the name the label came with before the next line overwrites it. The other way
        // round, rows() would report "icon" for every row.
        icon->setProperty(kRowIcon, icon->objectName());
        icon->setObjectName(QString::fromLatin1(kRowIcon));
        QLabel* period = ui::plainLabel(bankPeriod(check.statement.startDate, check.statement.endDate, kBankShortDate), row);
        period->setObjectName(QString::fromLatin1(kRowPeriod));
        status->setObjectName(QString::fromLatin1(kRowStatus));
        line->addWidget(icon);
        line->addWidget(period, 1);
        line->addWidget(status);
        rowsColumn_->addWidget(row);
    }
    // Keeps the rows at the top when they do not fill the height. rows() has to skip this item, as
    // it has no widget.
    rowsColumn_->addStretch(1);
    // Counts the entries of the map, not the rows marked: three entries give "Remove 3
    // superseded". With an empty map the button is hidden.
    remove_->setLabel(QStringLiteral("Remove %1 superseded").arg(superseded_.size()));
    remove_->setVisible(!superseded_.isEmpty());
}

// Reads what the widgets show rather than checks_. The labels found are used without a null check,
// which holds as long as redraw gives each row all three names.
QList<StatementCheckDialog::Row> StatementCheckDialog::rows() const
{
    QList<Row> rows;
    for (int i = 0; i < rowsColumn_->count(); ++i) {
        QWidget* row = rowsColumn_->itemAt(i)->widget();
        if (!row)
            continue;
        const auto* icon = row->findChild<QLabel*>(QString::fromLatin1(kRowIcon));
        rows.append({row->findChild<QLabel*>(QString::fromLatin1(kRowPeriod))->text(),
            row->findChild<QLabel*>(QString::fromLatin1(kRowStatus))->text(), icon->property(kRowIcon).toString()});
    }
    return rows;
}

QString StatementCheckDialog::removalTitle(qsizetype count)
{
    // A count of 1 gives "Remove 1 superseded statement?", 3 gives "Remove 3 superseded
    // statements?".
    return QStringLiteral("Remove %1 superseded statement%2?").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString StatementCheckDialog::removalText()
{
    return QStringLiteral(
        "These statements are fully covered by a later import that reconciles, so their records are no longer needed.\n\n"
        "NO TRANSACTIONS ARE LOST. Every transaction stays in the ledger \u2014 only the import records are removed, "
        "which is what the reconciliation list is checking.");
}

// Asks, then deletes the statements one after another and closes the dialog. Returns without
// asking when nothing is superseded or a removal is already running.
QCoro::Task<> StatementCheckDialog::removeSuperseded()
{
    // Copied before the question, so that the statements deleted are the ones counted in its
    // title, even if redraw replaces superseded_ while it is open.
    const QStringList ids = superseded_.keys();
    if (ids.isEmpty() || remove_->isBusy())
        co_return;
    // The dialog may be destroyed during a co_await; this and its members may be used after one
    // only while self is set.
    QPointer self(this);
    const bool confirmed = co_await ui::askToConfirm(this, removalTitle(ids.size()), removalText(), QStringLiteral("Remove"));
    if (!self || !confirmed)
        co_return;
    remove_->setBusy(true);
    // Taken from the container before the loop, so the deletions can go on without the dialog. The
    // container has to outlive them.
    BankStatementsNotifier& statements = container_.notifier(bankStatementsProvider);
    try {
        // A failure ends the loop: statements deleted before it stay deleted and the later ones
        // are not tried.
        for (const QString& id : ids)
            co_await statements.deleteStatement(id);
    } catch (...) {
        // Frees the button for another attempt if the dialog is still there, then passes the
        // exception on to the detached task.
        if (self)
            self->remove_->setBusy(false);
        throw;
    }
    if (self)
        self->close();
}

} // namespace ravelin::payables
