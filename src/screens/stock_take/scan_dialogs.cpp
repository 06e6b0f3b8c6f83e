/*
 * Asks the person for a number once a code has matched an item: how many to add, a typed count for
 * each variant, or a count to replace another device's. No dialog here writes to the session; each
 * holds its answer in its own members, and the caller reads it through adding(), counts() or
 * quantity() once the dialog is accepted. The two stepper dialogs work alike: a click changes the
 * number, then redraw() brings the label and the minus button in line with it. The typed dialog
 * checks its fields in save() before it lets itself be accepted.
 */
#include "screens/stock_take/scan_dialogs.h"

#include "design/widgets/material_icon.h"
#include "screens/stock_take/ask_question.h"
#include "widgets/plain_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::stock_take {

namespace {

// With no focus policy a click leaves the keyboard focus where it was, and without auto-default
// the button never takes over Enter from the dialog's default button.
QPushButton* stepButton(const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 20));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The label starts empty and centred; the caller sets the text, and may realign it as the sheet's
// title does.
QLabel* bigFigure(int points, QWidget* parent)
{
    QLabel* label = ui::plainLabel(QString(), parent);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The item is moved into item_, so the body reads item_ and not the emptied parameter. The closing
// redraw() needs minus_, addingLabel_ and confirm_ to exist, so it has to stay last.
ScanAcknowledgementSheet::ScanAcknowledgementSheet(StockTakeItem item, QWidget* parent)
    : QDialog(parent), item_(std::move(item))
{
    setObjectName(QStringLiteral("scanAcknowledgementSheet"));
    setWindowTitle(QStringLiteral("Found in today's check"));
    auto* column = new QVBoxLayout(this);
    auto* found = new QHBoxLayout;
    auto* check = new QLabel(this);
    check->setPixmap(ui::materialIcon(QStringLiteral("check_circle"), QColor(0x43, 0xA0, 0x47), 22).pixmap(22, 22));
    found->addWidget(check);
    QLabel* foundText = ui::plainLabel(QStringLiteral("Found in today's check"), this);
    foundText->setStyleSheet(QStringLiteral("color: #388E3C; font-weight: 600;"));
    found->addWidget(foundText, 1);
    column->addLayout(found);
    QLabel* title = bigFigure(16, this);
    title->setAlignment(Qt::AlignLeft);
    title->setText(item_.productTitle);
    column->addWidget(title);
    // An empty title, or the literal "Default Title", would tell the person nothing about which
    // variant this is, so no line is added for it.
    if (!item_.variantTitle.isEmpty() && item_.variantTitle != QLatin1String("Default Title")) {
        QLabel* variant = ui::plainLabel(item_.variantTitle, this);
        variant->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(variant);
    }
    // An item without a count reads as 0 here, the same reading total() uses, so the figures and
    // the total on the button agree.
    QLabel* figures = ui::plainLabel(QStringLiteral("Expected: %1  \u00B7  Already counted: %2")
                                         .arg(item_.expectedQty)
                                         .arg(item_.countedQty.value_or(0)),
        this);
    figures->setObjectName(QStringLiteral("sheetFigures"));
    figures->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(figures);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(ui::plainLabel(QStringLiteral("How many to add?"), this));
    auto* stepper = new QHBoxLayout;
    stepper->addStretch(1);
    minus_ = stepButton(QStringLiteral("remove"), this);
    minus_->setObjectName(QStringLiteral("addingMinus"));
    connect(minus_, &QPushButton::clicked, this, [this] {
        // At least one is added, so the number stops at 1; redraw() also disables the button
        // there.
        adding_ = std::max<qint64>(1, adding_ - 1);
        redraw();
    });
    stepper->addWidget(minus_);
    addingLabel_ = bigFigure(22, this);
    addingLabel_->setObjectName(QStringLiteral("adding"));
    addingLabel_->setMinimumWidth(56);
    stepper->addWidget(addingLabel_);
    auto* plus = stepButton(QStringLiteral("add"), this);
    plus->setObjectName(QStringLiteral("addingPlus"));
    connect(plus, &QPushButton::clicked, this, [this] {
        ++adding_;
        redraw();
    });
    stepper->addWidget(plus);
    stepper->addStretch(1);
    column->addLayout(stepper);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel, 1);
    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("confirmCount"));
    confirm_->setIcon(ui::materialIcon(QStringLiteral("check"), palette().color(QPalette::ButtonText), 20));
    // Enter confirms: this is the default button, and the other buttons of the sheet have
    // auto-default switched off.
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(confirm_, 2);
    column->addLayout(buttons);
    redraw();
}

// Call this after every change of adding_, because nothing else updates the texts. With 5 already
// counted and 3 to add, the label shows 3 and the button shows a total of 8.
void ScanAcknowledgementSheet::redraw()
{
    minus_->setEnabled(adding_ > 1);
    addingLabel_->setText(QString::number(adding_));
    confirm_->setText(QStringLiteral("Confirm  \u00B7  Total: ") + QString::number(total()));
}

// Builds one grid row for each item and appends its field to fields_ in the same order. counts()
// pairs the two lists by index, so an item skipped here would shift the later counts onto the
// wrong variants.
VariantSelectorDialog::VariantSelectorDialog(QList<StockTakeItem> items, QWidget* parent)
    : QDialog(parent), items_(std::move(items))
{
    setObjectName(QStringLiteral("variantSelectorDialog"));
    setWindowTitle(items_.isEmpty() ? QStringLiteral("Count") : items_.first().productTitle);
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The pattern admits digits and the empty text but no sign or letter. It sets no upper limit;
    // save() checks that.
    const QRegularExpression quantity(QStringLiteral("[0-9]*"));
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const StockTakeItem& item = items_[i];
        QLabel* variant = ui::plainLabel(item.variantTitle, this);
        QFont font = variant->font();
        font.setPointSize(13);
        variant->setFont(font);
        grid->addWidget(variant, int(i), 0);
        // A count already made is filled in, so saving without touching the field returns it
        // again. An uncounted item gets an empty field, where the expected quantity is only a
        // placeholder and never part of text().
        auto* field = new QLineEdit(item.countedQty ? QString::number(*item.countedQty) : QString(), this);
        field->setObjectName(QStringLiteral("qtyField"));
        field->setAccessibleName(QStringLiteral("Qty"));
        field->setPlaceholderText(QStringLiteral("Exp ") + QString::number(item.expectedQty));
        field->setToolTip(QStringLiteral("Qty"));
        field->setValidator(new QRegularExpressionValidator(quantity, field));
        field->setFixedWidth(88);
        grid->addWidget(ui::plainLabel(QStringLiteral("Qty"), this), int(i), 1);
        grid->addWidget(field, int(i), 2);
        fields_.append(field);
    }
    column->addLayout(grid);
    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("qtyError"));
    error_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    error_->hide();
    column->addWidget(error_);
    auto* save = addCancelAndConfirm(this, column, QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &VariantSelectorDialog::save);
}

// Empty text fails the conversion and so drops out, while a typed 0 is a real count and stays.
// Fields holding 12, nothing and 0 give two pairs, for the first and third items.
QList<std::pair<QString, qint64>> VariantSelectorDialog::counts() const
{
    QList<std::pair<QString, qint64>> counts;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        bool ok = false;
        const qint64 value = fields_[i]->text().trimmed().toLongLong(&ok);
        if (ok && value >= 0 && value <= kMostCounted)
            counts.append({items_[i].variantId, value});
    }
    return counts;
}

// Stops at the first field that is refused and leaves the dialog open with all the typed text in
// place; only a pass through every field reaches accept().
void VariantSelectorDialog::save()
{
    for (QLineEdit* field : fields_) {
        const QString text = field->text().trimmed();
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // Typed text is digits only, so a failed conversion means a number too long for qint64. It
        // is refused like 100000, while 99999 passes.
        if (!text.isEmpty() && (!ok || value > kMostCounted)) {
            error_->setText(QStringLiteral("A quantity is at most 99,999: ") + text + QStringLiteral(" is not one."));
            error_->show();
            field->setFocus();
            // The refused number is selected, so the next digits typed replace it.
            field->selectAll();
            return;
        }
    }
    accept();
}

// The item is read only while the texts are built and no reference to it is kept. The stepper
// starts from startingCount, which may differ from the count named in the text.
ConflictDialog::ConflictDialog(const StockTakeItem& item, qint64 startingCount, QWidget* parent)
    : QDialog(parent), qty_(startingCount)
{
    setObjectName(QStringLiteral("conflictDialog"));
    setWindowTitle(QStringLiteral("Already counted"));
    auto* column = new QVBoxLayout(this);
    // The sentence is joined piece by piece instead of through arg(), so a title that contains %1
    // appears as it is.
    column->addWidget(ui::plainLabel(item.productTitle + QStringLiteral(" \u2014 ") + item.variantTitle
            + QStringLiteral(" was already counted as ") + QString::number(item.countedQty.value_or(0))
            + QStringLiteral(" by another device."),
        this));
    column->addWidget(ui::plainLabel(QStringLiteral("Set your count:"), this));
    auto* stepper = new QHBoxLayout;
    stepper->addStretch(1);
    minus_ = stepButton(QStringLiteral("remove"), this);
    minus_->setObjectName(QStringLiteral("qtyMinus"));
    connect(minus_, &QPushButton::clicked, this, [this] {
        // Unlike the sheet, which adds, this dialog replaces a count, so 0 is a valid answer and
        // the lower limit.
        qty_ = std::max<qint64>(0, qty_ - 1);
        redraw();
    });
    stepper->addWidget(minus_);
    qtyLabel_ = bigFigure(20, this);
    qtyLabel_->setObjectName(QStringLiteral("conflictQty"));
    qtyLabel_->setMinimumWidth(56);
    stepper->addWidget(qtyLabel_);
    auto* plus = stepButton(QStringLiteral("add"), this);
    plus->setObjectName(QStringLiteral("qtyPlus"));
    connect(plus, &QPushButton::clicked, this, [this] {
        // At 99999 a further click leaves the number as it is; the button itself stays enabled.
        qty_ = std::min(kMostCounted, qty_ + 1);
        redraw();
    });
    stepper->addWidget(plus);
    stepper->addStretch(1);
    column->addLayout(stepper);
    auto* overwrite = addCancelAndConfirm(this, column, QStringLiteral("Overwrite"));
    connect(overwrite, &QPushButton::clicked, this, &QDialog::accept);
    redraw();
}

void ConflictDialog::redraw()
{
    minus_->setEnabled(qty_ > 0);
    qtyLabel_->setText(QString::number(qty_));
}

} // namespace ravelin::stock_take
