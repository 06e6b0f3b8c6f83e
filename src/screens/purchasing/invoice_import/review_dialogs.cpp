/*
 * Two small modal forms, one for a price and one for a pack size, built from the same field and
 * button helpers. OK and Enter both run tryAccept(), which parses the text and closes the dialog
 * only if a value comes out. Each path that accepts stores answer_ first, so a caller can read it
 * once the dialog ends; cancelling leaves it empty.
 */
#include "screens/purchasing/invoice_import/review_dialogs.h"

#include "utils/money_text.h"
#include "utils/purchasing/invoice_review.h"
#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// The buttons of a review dialog in their order: the clear (when offered), Cancel, OK.
QDialogButtonBox* reviewButtons(QDialog* dialog, const QString& clearText, bool offerClear, const std::function<void()>& clear,
    const std::function<void()>& ok)
{
    auto* buttons = new QDialogButtonBox(dialog);
    if (offerClear) {
        QPushButton* clearButton = buttons->addButton(clearText, QDialogButtonBox::ResetRole);
        clearButton->setObjectName(QStringLiteral("clearButton"));
        // The buttons are wired one by one and the box's own accepted signal is left alone, so
        // pressing OK runs the check instead of closing the dialog outright. Using the dialog as
        // context ends the connection with it.
        QObject::connect(clearButton, &QPushButton::clicked, dialog, clear);
    }
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPushButton* okButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("okButton"));
    // Enter in the field already reaches the same check through returnPressed.
    okButton->setAutoDefault(false);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    return buttons;
}

// The dialog's one field of the characters the pattern lets through, starting selected
// at the text, Enter trying to accept.
QLineEdit* reviewField(QDialog* dialog, const QString& start, const QString& pattern, Qt::InputMethodHints hints,
    const std::function<void()>& enter)
{
    auto* field = new QLineEdit(start, dialog);
    // QLineEdit holds back returnPressed while the validator finds the text incomplete. Both
    // patterns also match an empty field, and the price one a lone point, so Enter gets through
    // and the text is judged in tryAccept().
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    field->setInputMethodHints(hints);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, enter);
    return field;
}

} // namespace

PriceEditDialog::PriceEditDialog(bool overridden, const QString& label, double start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("priceEditDialog"));
    setWindowTitle(QStringLiteral("Override ") + label);
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(ui::plainLabel(QStringLiteral("\u00a3"), this));
    // The field starts at two decimals and the answer is read from its text. A start with more
    // decimals is therefore answered as shown, not as passed in, if OK is pressed untouched.
    field_ = reviewField(this, money::fixed(start, 2), QStringLiteral("\\d*\\.?\\d*"), Qt::ImhFormattedNumbersOnly,
        [this] { tryAccept(); });
    row->addWidget(field_, 1);
    column->addLayout(row);
    column->addWidget(reviewButtons(
        this, QStringLiteral("Clear Override"), overridden,
        [this] {
            // Clearing skips the parsing, so it works whatever the field holds.
            answer_ = ReviewCleared{};
            accept();
        },
        [this] { tryAccept(); }));
    field_->setFocus();
    // With everything selected, the first key typed replaces the old price.
    field_->selectAll();
}

void PriceEditDialog::tryAccept()
{
    // Tests whether a value came back, not whether it is nonzero. On no value, answer_ and the
    // dialog stay as they were.
    if (const std::optional<double> price = readTypedPrice(field_->text())) {
        answer_ = *price;
        accept();
    }
}

PackSizeDialog::PackSizeDialog(const QString& productName, bool corrected, qint64 start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("packSizeDialog"));
    setWindowTitle(QStringLiteral("Correct pack size"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::plainLabel(productName, this));
    QLabel* note = ui::plainLabel(QStringLiteral("Bottles per case. Correcting this recalculates the per-bottle cost and is "
                                                 "remembered for this product on future imports."),
        this);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addWidget(ui::plainLabel(QStringLiteral("Bottles per case"), this));
    // Digits only, so a sign or a point can't be typed. The pattern sets no limit on length, which
    // leaves the size of the number to readTypedPackSize().
    field_ = reviewField(this, QString::number(start), QStringLiteral("\\d*"), Qt::ImhDigitsOnly, [this] { tryAccept(); });
    column->addWidget(field_);
    column->addWidget(reviewButtons(
        this, QStringLiteral("Clear"), corrected,
        [this] {
            answer_ = ReviewCleared{};
            accept();
        },
        [this] { tryAccept(); }));
    field_->setFocus();
    field_->selectAll();
}

void PackSizeDialog::tryAccept()
{
    // Follows the same rule as the price: no parsed number, no answer and no closing.
    if (const std::optional<qint64> pack = readTypedPackSize(field_->text())) {
        answer_ = *pack;
        accept();
    }
}

} // namespace ravelin::purchasing
