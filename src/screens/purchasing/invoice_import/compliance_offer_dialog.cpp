/*
 * Builds the question for one compliance offer from the texts the offer carries and waits for the
 * answer. The label and value pairs go through one helper into a shared grid, so the held and
 * found values line up for comparison. Accept and reject end the dialog, and its result code
 * becomes the returned bool.
 */
#include "screens/purchasing/invoice_import/compliance_offer_dialog.h"

#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kComplianceLabelWidth = 110;

// A label and a value: the value selectable, monospace, semi-bold, "—" when empty.
void addComplianceRow(QGridLayout* grid, const QString& label, const QString& value, QWidget* parent)
{
    // A new QGridLayout already counts one row, so the first pair lands in row 1 and the next in
    // row 2; row 0 stays empty.
    const int row = grid->rowCount();
    QLabel* name = ui::plainLabel(label, parent);
    name->setFixedWidth(kComplianceLabelWidth);
    name->setStyleSheet(QStringLiteral("color: palette(mid); font-size: small;"));
    grid->addWidget(name, row, 0, Qt::AlignTop);
    QLabel* shown = ui::plainLabel(value.isEmpty() ? QStringLiteral("\u2014") : value, parent);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setWeight(QFont::DemiBold);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    shown->setFont(mono);
    grid->addWidget(shown, row, 1, Qt::AlignTop);
}

} // namespace

// The offer is taken by value so that it lives in the coroutine's own frame while the dialog is
// open, whatever the caller does with its copy.
QCoro::Task<bool> askComplianceOffer(QWidget* parent, ComplianceOffer offer)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("complianceOffer"));
    dialog->setWindowTitle(offer.title);
    auto* column = new QVBoxLayout(dialog);
    QLabel* text = ui::plainLabel(offer.text, dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* grid = new QGridLayout;
    // Without a held value there is nothing to compare, so the found value stands alone in the
    // grid.
    if (offer.held)
        addComplianceRow(grid, QStringLiteral("Currently held"), *offer.held, dialog);
    addComplianceRow(grid, QStringLiteral("On this invoice"), offer.found, dialog);
    column->addLayout(grid);
    QLabel* where = ui::plainLabel(offer.foundOn, dialog);
    where->setWordWrap(true);
    where->setStyleSheet(QStringLiteral("font-size: small;"));
    column->addWidget(where);
    if (offer.note) {
        QLabel* note = ui::plainLabel(*offer.note, dialog);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("font-size: small;"));
        column->addWidget(note);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    // The role, not the order of adding, decides which signal a button raises and where the
    // platform style places it.
    buttons->addButton(offer.no, QDialogButtonBox::RejectRole);
    QPushButton* yes = buttons->addButton(offer.yes, QDialogButtonBox::AcceptRole);
    // Enter accepts the offer, while Escape rejects it.
    yes->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    const int result = co_await ui::awaitDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace ravelin::purchasing
