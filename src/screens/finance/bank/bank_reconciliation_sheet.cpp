/*
 * Shows how the bank's last statement compares with the ledger and lists the statements behind it.
 * Two provider subscriptions drive it: new figures are stored in figures_ and the whole body is
 * rebuilt from them, while the account settings touch only the bank name in the header. The
 * reading methods take their answers from the labels on show and not from figures_, so they depend
 * on the object names and the property that the drawing code sets.
 */
#include "screens/finance/bank/bank_reconciliation_sheet.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/bank_statement_figures.h"
#include "screens/finance/bank/bank_look.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

// The object names of a figure row's two labels. The second also names the property that leads
// from the label to its value, so figure() depends on both.
const char* const kFigureLabel = "figureLabel";
const char* const kFigureValue = "figureValue";
const QString kStatementRow = QStringLiteral("statementRow");

// Makes a framed box and hands its column back through the reference; the box is the column's
// parentWidget(), which later code uses as the parent for the labels inside.
QFrame* card(QWidget* parent, QVBoxLayout*& column)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    column = new QVBoxLayout(frame);
    return frame;
}

} // namespace

BankReconciliationSheet::BankReconciliationSheet(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("bankReconciliationSheet"));
    const QString title = QStringLiteral("Bank Reconciliation");
    setWindowTitle(title);
    sizeAsSheet(this, parent);
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    QLabel* heading = ui::boldPlainLabel(title, this);
    names->addWidget(heading);
    bankName_ = bankMutedLabel(QString(), this);
    bankName_->setObjectName(QStringLiteral("bankName"));
    names->addWidget(bankName_);
    header->addLayout(names, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::Text)));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // The stretch factor gives spare height to the scrolling body, so the header and the grip keep
    // their own size.
    column->addWidget(scrollingBody(this, body_, bodyColumn_), 1);
    column->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);

    // Subscribed after the widgets are built, because the two handlers write to bodyColumn_ and
    // bankName_.
    ui::follow(this, container_, bankReconciliationProvider, [this](const BankReconciliation& figures) {
        figures_ = figures;
        redraw();
    });
    ui::follow(this, container_, bankAccountConfigProvider, [this](const BankAccountConfig& config) {
        // A missing name and one of spaces only are treated alike: the label is hidden and takes
        // no room under the heading.
        const QString name = config.bankName.value_or(QString()).trimmed();
        bankName_->setText(name);
        bankName_->setVisible(!name.isEmpty());
    });
}

// Adds one row to a card: the label takes the spare width and the value sits at the right. An
// invalid colour, the default, leaves the value in the normal text colour; the label is never
// coloured.
void BankReconciliationSheet::addFigure(
    QVBoxLayout* card, const QString& label, const QString& value, const QColor& colour, bool bold)
{
    auto* row = new QHBoxLayout;
    QLabel* name = ui::plainLabel(label, card->parentWidget());
    name->setWordWrap(false);
    name->setObjectName(QString::fromLatin1(kFigureLabel));
    QLabel* figure = ui::plainLabel(value, card->parentWidget());
    figure->setWordWrap(false);
    figure->setObjectName(QString::fromLatin1(kFigureValue));
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (colour.isValid())
        figure->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    if (bold) {
        setBold(name);
        setBold(figure);
    }
    // Links the label to its value for figure(). It is stored as a QObject pointer, the type that
    // figure() asks the variant for, so the two must change together.
    name->setProperty(kFigureValue, QVariant::fromValue(static_cast<QObject*>(figure)));
    row->addWidget(name, 1);
    row->addWidget(figure);
    card->addLayout(row);
}

// Rebuilds the body from figures_ and keeps no widget from the last drawing, so a row that no
// longer applies needs no separate removal.
void BankReconciliationSheet::redraw()
{
    // Widgets are deleted at once and not later, so the searches by object name below cannot find
    // labels of the previous drawing. The stretch at the end has no widget, and deleting null does
    // nothing.
    while (QLayoutItem* item = bodyColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor muted = palette().color(QPalette::PlaceholderText);
    const QColor error = design::errorColour(palette());
    // Null when there is no statement to compare with; the first row then says so and the date row
    // is left out.
    const BankStatement* latest = figures_.latest();
    const std::optional<double> variance = figures_.variance();

    QVBoxLayout* figures = nullptr;
    bodyColumn_->addWidget(card(body_, figures));
    addFigure(figures, QStringLiteral("Balance per last statement"),
        latest ? bankMoney(*latest->closingBalance) : QStringLiteral("No statements imported"));
    if (latest)
        addFigure(figures, QStringLiteral("  Statement date"), bankDate(latest->endDate, kBankLongDate), muted);
    figures->addWidget(bankDivider(figures->parentWidget()));
    addFigure(figures, QStringLiteral("Balance per ledger"),
        figures_.ledgerBalance ? bankMoney(*figures_.ledgerBalance) : QStringLiteral("No ledger entries"));
    // The current balance is also read without a test: ledgerRunsOn() has to be true only when
    // there is one.
    if (figures_.ledgerRunsOn())
        addFigure(figures, QStringLiteral("  Current balance"), bankMoney(*figures_.currentBalance), muted);
    figures->addWidget(bankDivider(figures->parentWidget()));
    // Three cases: muted when there is no variance to judge, green when reconciled, and the error
    // colour for a difference that remains.
    varianceColour_ = !variance ? muted : figures_.reconciled() ? kReconciledGreen : error;
    addFigure(figures, QStringLiteral("Variance"), variance ? bankMoney(*variance) : QStringLiteral("\u2014"), varianceColour_, true);
    if (figures_.reconciled()) {
        auto* row = new QHBoxLayout;
        row->addWidget(bankIcon(QStringLiteral("check_circle"), kReconciledGreen, figures->parentWidget(), 18));
        QLabel* reconciled = ui::plainLabel(QStringLiteral("Reconciled"), figures->parentWidget());
        reconciled->setObjectName(QStringLiteral("reconciled"));
        reconciled->setStyleSheet(QStringLiteral("color: %1;").arg(kReconciledGreen.name()));
        row->addWidget(reconciled, 1);
        figures->addLayout(row);
    } else if (variance) {
        QLabel* note = ui::plainLabel(
            QStringLiteral("Check for unimported entries or an incorrect opening balance in Bank Account Settings."),
            figures->parentWidget());
        note->setObjectName(QStringLiteral("varianceNote"));
        // The selector names this one label, so the padding and background do not spread to other
        // widgets. The background is a much lighter shade of the error colour and so follows the
        // theme with it.
        note->setStyleSheet(QStringLiteral("QLabel#varianceNote { color: %1; background: %2; padding: 8px; border-radius: 6px; }")
                                .arg(error.name(), error.lighter(185).name()));
        figures->addWidget(note);
    }

    if (!figures_.statements.isEmpty()) {
        QLabel* heading = ui::boldPlainLabel(QStringLiteral("Imported Statements"), body_);
        bodyColumn_->addWidget(heading);
        QVBoxLayout* list = nullptr;
        bodyColumn_->addWidget(card(body_, list));
        // The const view keeps the loop from detaching the shared list and copying it.
        for (const BankStatement& statement : std::as_const(figures_.statements)) {
            auto* row = new QWidget(list->parentWidget());
            row->setObjectName(kStatementRow);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            auto* left = new QVBoxLayout;
            left->addWidget(ui::plainLabel(bankPeriod(statement.startDate, statement.endDate, kBankLongDate), row));
            // The opening balance is optional and its line is left out when absent. The closing
            // balance below is not tested, so each listed statement must have one.
            if (statement.openingBalance)
                left->addWidget(bankMutedLabel(QStringLiteral("Open: ") + bankMoney(*statement.openingBalance), row));
            line->addLayout(left, 1);
            QLabel* closing = ui::plainLabel(bankMoney(*statement.closingBalance), row);
            closing->setWordWrap(false);
            setSemiBold(closing);
            line->addWidget(closing);
            list->addWidget(row);
        }
    }
    // Takes up the spare height, so the cards stay at the top of a tall sheet.
    bodyColumn_->addStretch(1);
}

// Finds the row by the exact text of its label, and the first match wins. The indented rows keep
// their two leading spaces, so "  Statement date" is found and "Statement date" is not.
QString BankReconciliationSheet::figure(const QString& label) const
{
    for (const QLabel* name : body_->findChildren<QLabel*>(QString::fromLatin1(kFigureLabel))) {
        if (name->text() == label)
            return qobject_cast<QLabel*>(name->property(kFigureValue).value<QObject*>())->text();
    }
    return {};
}

// The label exists only if the last redraw made it, so finding it is the answer.
bool BankReconciliationSheet::showsReconciled() const { return body_->findChild<QLabel*>(QStringLiteral("reconciled")); }

bool BankReconciliationSheet::showsNote() const { return body_->findChild<QLabel*>(QStringLiteral("varianceNote")); }

QStringList BankReconciliationSheet::statementRows() const
{
    // Joins each row's labels in the order they were created: period, opening line if there is
    // one, closing. A row may read "1 Mar 2025 – 31 Mar 2025 | Open: £100.00 | £250.00", so
    // changing the order of creation in redraw() changes this text.
    QStringList rows;
    for (const QWidget* row : body_->findChildren<QWidget*>(kStatementRow)) {
        QStringList texts;
        for (const QLabel* label : row->findChildren<QLabel*>())
            texts << label->text();
        rows << texts.join(u" | ");
    }
    return rows;
}

// Asks isHidden() and not isVisible(), which would be false for a name that is set while the sheet
// itself is not on screen.
QString BankReconciliationSheet::bankName() const { return bankName_->isHidden() ? QString() : bankName_->text(); }

} // namespace ravelin::payables
