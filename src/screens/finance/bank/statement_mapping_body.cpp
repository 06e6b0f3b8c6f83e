/*
 * Lets the user say which header of a CSV file holds which field of a statement line. The body
 * owns one StatementColumns, and a dropdown is tied to one member of it. A choice writes that
 * member, redraws the body and then emits columnsChanged, so a listener that reads columns() finds
 * the new mapping. Redrawing works out the chips, the amount rows shown and the account checks
 * from the mapping and the bank settings, and it runs again when those settings change. It needs
 * the whole form to be built first.
 */
#include "screens/finance/bank/statement_mapping_body.h"

#include "design/widgets/material_icon.h"
#include "providers/payables/bank_providers.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

const QString kNotMapped = QStringLiteral("— Not mapped —");
// The body keeps no more rows than this, so the account checks look no further than the preview
// does. The heading over the preview spells the number out and has to change with it.
constexpr int kPreviewRows = 3;

QPushButton* choiceChip(const QString& text, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // a chip.
    chip->setAutoDefault(false);
    return chip;
}

} // namespace

FieldDropdown::FieldDropdown(const QString& label, const QStringList& headers, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = ui::plainLabel(label, this);
    label_->setMinimumWidth(140);
    row->addWidget(label_);
    choice_ = new QComboBox(this);
    // This entry carries no data, while a header carries its own text as data. chosen() tells them
    // apart by that, so a header that happens to read like this entry still counts as a header.
    choice_->addItem(kNotMapped);
    for (const QString& header : headers)
        choice_->addItem(header, header);
    row->addWidget(choice_, 1);
    // Fires for choose() as well as for the user's pick, provided the index really changes.
    connect(choice_, &QComboBox::currentIndexChanged, this, [this] { emit chosenChanged(chosen()); });
}

QString FieldDropdown::label() const { return label_->text(); }

std::optional<QString> FieldDropdown::chosen() const
{
    const QVariant data = choice_->currentData();
    return data.isValid() ? std::optional(data.toString()) : std::nullopt;
}

void FieldDropdown::choose(const std::optional<QString>& header)
{
    // findData gives -1 for a header the file does not have, and max turns that into 0, the
    // unmapped entry. With the headers Date, Text and Amount, "Amount" selects index 3. Of two
    // equal headers the first is selected.
    choice_->setCurrentIndex(header ? std::max(0, choice_->findData(*header)) : 0);
}

MappingCard::MappingCard(const QString& title, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    rows_ = new QVBoxLayout(this);
    rows_->addWidget(ui::boldPlainLabel(title, this));
}

ValidationRow::ValidationRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 0, 0);
    icon_ = new QLabel(this);
    row->addWidget(icon_);
    text_ = ui::plainLabel(QString(), this);
    QFont small = text_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    text_->setFont(small);
    row->addWidget(text_, 1);
}

void ValidationRow::setCheck(const AccountCheck& check)
{
    const QString detected = check.detected.value_or(QStringLiteral("—"));
    QString colour;
    // This case has to come first: the last branch dereferences check.configured and relies on it
    // being set by then. The icon is hidden as well as cleared, because a row can go back from a
    // match to this state when the settings change.
    if (!check.configured) {
        tone_ = QStringLiteral("muted");
        colour = QStringLiteral("#757575");
        icon_->clear();
        icon_->hide();
        text_->setText(QStringLiteral("Detected: ") + detected);
    } else if (check.matches) {
        tone_ = QStringLiteral("match");
        colour = QStringLiteral("#2e7d32");
        icon_->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), 14, QColor(colour)));
        icon_->show();
        text_->setText(detected + QStringLiteral(" matches configured"));
    } else {
        tone_ = QStringLiteral("mismatch");
        colour = QStringLiteral("#ef6c00");
        icon_->setPixmap(ui::materialPixmap(QStringLiteral("warning"), 14, QColor(colour)));
        icon_->show();
        text_->setText(QStringLiteral("Detected ") + detected + QStringLiteral(" — configured ") + *check.configured);
    }
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

QString ValidationRow::text() const { return text_->text(); }

CsvPreviewTable::CsvPreviewTable(const QStringList& headers, const QList<QStringList>& rows, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(int(rows.size()), int(headers.size()), this);
    table_->setHorizontalHeaderLabels(headers);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r) {
        // The headers set the width. Under 4 headers, a row of 3 cells gets a blank last cell, and
        // the fifth cell of a longer row is left out.
        for (int c = 0; c < headers.size(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(c < rows[r].size() ? rows[r][c] : QString()));
    }
    // Room for the header, the rows, the frame above and below, and the sideways scroll bar, so
    // that 3 rows show without scrolling down. The row height comes from the vertical header,
    // which still holds it though hidden.
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height()
        + table_->verticalHeader()->defaultSectionSize() * int(rows.size()) + 2 * table_->frameWidth()
        + table_->horizontalScrollBar()->sizeHint().height());
    column->addWidget(table_);
}

StatementMappingBody::StatementMappingBody(state::ProviderContainer& container, const QStringList& headers,
    const QList<QStringList>& rows, StatementColumns columns, QWidget* parent)
    : QWidget(parent), container_(container), headers_(headers), rows_(rows.mid(0, kPreviewRows)), columns_(std::move(columns))
{
    auto* column = new QVBoxLayout(this);
    auto* countsCard = new QFrame(this);
    countsCard->setFrameShape(QFrame::StyledPanel);
    auto* countsRow = new QVBoxLayout(countsCard);
    // Counts the rows passed in, not rows_, which is already cut: a file of 250 rows says 250 here
    // and previews 3.
    counts_ = ui::plainLabel(QString::number(headers.size()) + QStringLiteral(" columns  •  ") + QString::number(rows.size())
            + QStringLiteral(" rows detected"),
        countsCard);
    countsRow->addWidget(counts_);
    column->addWidget(countsCard);

    auto* required = new MappingCard(QStringLiteral("Required fields"), this);
    addDropdown(required->rows(), QStringLiteral("Date *"), &StatementColumns::date);
    addDropdown(required->rows(), QStringLiteral("Description *"), &StatementColumns::description);
    column->addWidget(required);

    auto* amount = new MappingCard(QStringLiteral("Amount"), this);
    auto* chips = new QHBoxLayout;
    single_ = choiceChip(QStringLiteral("Single column"), amount);
    separate_ = choiceChip(QStringLiteral("Separate Debit / Credit"), amount);
    // setChecked does not emit clicked, so redraw can set the chips without coming back here.
    connect(single_, &QPushButton::clicked, this, [this] { setSeparate(false); });
    connect(separate_, &QPushButton::clicked, this, [this] { setSeparate(true); });
    chips->addWidget(single_);
    chips->addWidget(separate_);
    chips->addStretch(1);
    amount->rows()->addLayout(chips);
    addDropdown(amount->rows(), QStringLiteral("Amount *"), &StatementColumns::amount);
    addDropdown(amount->rows(), QStringLiteral("Debit amount"), &StatementColumns::debit);
    addDropdown(amount->rows(), QStringLiteral("Credit amount"), &StatementColumns::credit);
    column->addWidget(amount);

    auto* optional = new MappingCard(QStringLiteral("Optional fields"), this);
    addDropdown(optional->rows(), QStringLiteral("Balance"), &StatementColumns::balance);
    addDropdown(optional->rows(), QStringLiteral("Reference / Type"), &StatementColumns::reference);
    column->addWidget(optional);

    auto* account = new MappingCard(QStringLiteral("Account validation"), this);
    addDropdown(account->rows(), QStringLiteral("Sort code"), &StatementColumns::sortCode);
    sortCodeRow_ = new ValidationRow(account);
    account->rows()->addWidget(sortCodeRow_);
    addDropdown(account->rows(), QStringLiteral("Account number"), &StatementColumns::accountNumber);
    accountNumberRow_ = new ValidationRow(account);
    account->rows()->addWidget(accountNumberRow_);
    setUpNote_ = ui::plainLabel(QStringLiteral("Set up your bank account details (sort code and account number) on the "
                                               "Bank screen to enable validation."),
        account);
    setUpNote_->setStyleSheet(QStringLiteral("color: #757575;"));
    account->rows()->addWidget(setUpNote_);
    column->addWidget(account);

    column->addWidget(ui::boldPlainLabel(QStringLiteral("Column preview (first 3 rows)"), this));
    column->addWidget(new CsvPreviewTable(headers_, rows_, this));
    column->addStretch(1);

    ui::follow(this, container_, bankAccountConfigProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    // The first fill. It has to stay below the cards, since redraw uses the chips, dropdowns,
    // validation rows and note without checking them for null.
    redraw();
}

// The pointer to member lets one handler serve all the fields: the "Date *" row passes
// &StatementColumns::date, and its choice is written to columns_.date. The dropdown starts as a
// child of the body and moves to the card when the card's layout takes it.
void StatementMappingBody::addDropdown(QVBoxLayout* rows, const QString& label, std::optional<QString> StatementColumns::*field)
{
    auto* dropdown = new FieldDropdown(label, headers_, this);
    // Set before the signal is connected. A starting choice would otherwise call redraw while
    // later rows do not exist yet.
    dropdown->choose(columns_.*field);
    connect(dropdown, &FieldDropdown::chosenChanged, this, [this, field](const std::optional<QString>& header) {
        columns_.*field = header;
        redraw();
        emit columnsChanged();
    });
    dropdowns_.append(dropdown);
    rows->addWidget(dropdown);
}

FieldDropdown* StatementMappingBody::dropdown(const QString& label) const
{
    // The label is the key, so labels must stay unique. redraw looks up three of them and uses the
    // result unchecked; renaming one in the constructor alone would make it dereference null.
    for (FieldDropdown* dropdown : dropdowns_) {
        if (dropdown->label() == label)
            return dropdown;
    }
    return nullptr;
}

void StatementMappingBody::setSeparate(bool separate)
{
    // Only the flag changes. The columns chosen for the other layout stay in columns_, so
    // switching back brings them up again, and columns() may name an amount and a debit column at
    // once.
    columns_.separateDebitCredit = separate;
    redraw();
    emit columnsChanged();
}

void StatementMappingBody::redraw()
{
    const bool separate = columns_.separateDebitCredit;
    // A click on a checkable button toggles it by itself, so pressing the chip already selected
    // would leave neither checked. Setting both from the flag puts that right.
    single_->setChecked(!separate);
    separate_->setChecked(separate);
    dropdown(QStringLiteral("Amount *"))->setVisible(!separate);
    dropdown(QStringLiteral("Debit amount"))->setVisible(separate);
    dropdown(QStringLiteral("Credit amount"))->setVisible(separate);
    const BankAccountConfig config = container_.read(bankAccountConfigProvider);
    sortCodeRow_->setCheck(sortCodeCheck(detectedSortCode(headers_, rows_, columns_.sortCode), config));
    sortCodeRow_->setVisible(columns_.sortCode.has_value());
    accountNumberRow_->setCheck(accountNumberCheck(detectedAccountNumber(headers_, rows_, columns_.accountNumber), config));
    accountNumberRow_->setVisible(columns_.accountNumber.has_value());
    // Asked without a detected value, the checks serve only to tell whether a setting exists. The
    // note shows when both are missing; a sort code alone in the settings is enough to hide it.
    setUpNote_->setVisible(!sortCodeCheck(std::nullopt, config).configured && !accountNumberCheck(std::nullopt, config).configured);
}

} // namespace ravelin::payables
