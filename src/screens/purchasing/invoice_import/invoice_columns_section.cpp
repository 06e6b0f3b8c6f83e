/*
 * Sets up how the columns of a CSV file, a spreadsheet or pasted text are read, and starts the
 * parse. Edits go straight to the session, whose changed signal leads to refresh, which writes the
 * state back into the widgets. The role table is the costly part: refresh has rebuildTable make it
 * anew only when the preview rows, the header count or the roles differ from the copies kept at
 * the last build. The session is held by reference and must outlive the section.
 */
#include "screens/purchasing/invoice_import/invoice_columns_section.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_session.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// Enough rows to recognise a column by its contents; the role menus take one more row above them.
constexpr int kRolePreviewRows = 5;

} // namespace

InvoiceColumnsSection::InvoiceColumnsSection(InvoiceImportSession& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("invoiceColumnsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    header->addWidget(ui::plainLabel(QStringLiteral("Header rows:"), this));
    headerRows_ = new QLineEdit(QString::number(session_.state().headerRows), this);
    headerRows_->setObjectName(QStringLiteral("headerRowsField"));
    headerRows_->setMaximumWidth(64);
    // Only a hint to on-screen keyboards, not a check: other text can still be typed, and it
    // reaches the session as it stands.
    headerRows_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(headerRows_, &QLineEdit::textEdited, this, [this](const QString& text) { session_.setHeaderRowsText(text); });
    header->addWidget(headerRows_);
    header->addStretch();
    column->addLayout(header);

    rolesLabel_ = ui::plainLabel(QStringLiteral("Column roles"), this);
    column->addWidget(rolesLabel_);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("columnRolesTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->hide();
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setTextElideMode(Qt::ElideRight);
    column->addWidget(table_);

    auto* suffixRow = new QHBoxLayout;
    suffixRow->addWidget(ui::plainLabel(QStringLiteral("Singles suffix (e.g. \"s\" \u2192 \"2s\" = 2 bottles):"), this));
    suffix_ = new QLineEdit(session_.state().singlesSuffix, this);
    suffix_->setObjectName(QStringLiteral("singlesSuffixField"));
    suffix_->setMaximumWidth(64);
    connect(suffix_, &QLineEdit::textEdited, this, [this](const QString& text) { session_.setSinglesSuffix(text); });
    suffixRow->addWidget(suffix_);
    suffixRow->addStretch();
    column->addLayout(suffixRow);

    packFromName_ = new QCheckBox(QStringLiteral("Extract pack size from product name"), this);
    packFromName_->setToolTip(QStringLiteral("e.g. \"6x70cl\" in the name column"));
    // toggled also fires when refresh changes the box, but then it only hands back the value the
    // session already holds. Setting an unchanged value emits nothing, so this cannot go round in
    // circles.
    connect(packFromName_, &QCheckBox::toggled, this, [this](bool on) { session_.setExtractPackFromName(on); });
    column->addWidget(packFromName_);
    auto* packHint = ui::plainLabel(QStringLiteral("e.g. \"6x70cl\" in the name column"), this);
    packHint->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(packHint);

    parse_ = new QPushButton(this);
    parse_->setObjectName(QStringLiteral("parseInvoiceButton"));
    connect(parse_, &QPushButton::clicked, this,
        [this] { platform::startDetached(session_.runParse(), QStringLiteral("invoice-parse")); });
    auto* parseRow = new QHBoxLayout;
    parseRow->addWidget(parse_);
    parseRow->addStretch();
    column->addLayout(parseRow);
    count_ = ui::plainLabel(QString(), this);
    column->addWidget(count_);
    message_ = ui::plainLabel(QString(), this);
    message_->setWordWrap(true);
    message_->setStyleSheet(design::errorTextStyle(palette()));
    column->addWidget(message_);

    connect(&session_, &InvoiceImportSession::changed, this, &InvoiceColumnsSection::refresh);
    refresh();
}

// Empty when the line is hidden, even though refresh still writes a "0 lines" text into it.
QString InvoiceColumnsSection::countText() const { return count_->isVisibleTo(this) ? count_->text() : QString(); }

QString InvoiceColumnsSection::messageText() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

// Lays out row 0 as one role menu per column, with the sample data from row 1 down.
void InvoiceColumnsSection::rebuildTable()
{
    const InvoiceImportState& s = session_.state();
    // The first preview row, header or not, sets the number of columns; cells beyond it in longer
    // rows are not shown.
    const qsizetype width = s.previewRows.isEmpty() ? 0 : s.previewRows.first().size();
    // Skips the header rows, capped at the rows there are. With 2 header rows out of 20, rows 2 to
    // 6 counted from zero are shown; with 30 out of 20, none are, and only the menus remain.
    const QList<QStringList> data = s.previewRows.mid(std::min<qsizetype>(s.headerRows, s.previewRows.size()), kRolePreviewRows);
    table_->clear();
    // These pointers are to menus that the table has just dropped, so the list is emptied along
    // with it.
    menus_.clear();
    table_->setColumnCount(int(width));
    table_->setRowCount(int(data.size()) + 1);
    for (int c = 0; c < width; ++c) {
        auto* menu = new QComboBox(table_);
        menu->setObjectName(QStringLiteral("roleMenu%1").arg(c));
        for (const ColumnRole role : allColumnRoles())
            menu->addItem(columnRoleLabel(role), int(role));
        // Uses the role's number as the menu index, so allColumnRoles has to list the roles in the
        // order of their values, starting at 0. A column with no role stored yet shows as skip.
        menu->setCurrentIndex(int(s.columnRoles.value(c, ColumnRole::skip)));
        // activated fires only for a user's choice, not for an index set in code, so building the
        // menus changes no roles.
        connect(menu, &QComboBox::activated, this,
            [this, c, menu](int) { session_.setColumnRole(c, ColumnRole(menu->currentData().toInt())); });
        table_->setCellWidget(0, c, menu);
        menus_.append(menu);
        // A row shorter than the first gives empty cells, because value returns an empty string
        // past the end.
        for (int r = 0; r < data.size(); ++r)
            table_->setItem(r + 1, c, new QTableWidgetItem(data.at(r).value(c)));
    }
    table_->resizeColumnsToContents();
}

void InvoiceColumnsSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    setVisible(s.fileLoaded() && !s.isPdf);
    const bool hasPreview = !s.previewRows.isEmpty();
    rolesLabel_->setVisible(hasPreview);
    table_->setVisible(hasPreview);
    // The table is built again only when what it shows changed.
    if (s.previewRows != shownPreview_ || s.headerRows != shownHeaderRows_ || s.columnRoles != shownRoles_) {
        // Stored before the build, so the next refresh compares with what the table now shows.
        shownPreview_ = s.previewRows;
        shownHeaderRows_ = s.headerRows;
        shownRoles_ = s.columnRoles;
        rebuildTable();
    }
    // The stored number replaces the text only when the field is not in use, so a half-typed entry
    // survives the refresh that typing can set off.
    if (headerRows_->text() != QString::number(s.headerRows) && !headerRows_->hasFocus())
        headerRows_->setText(QString::number(s.headerRows));
    if (suffix_->text() != s.singlesSuffix && !suffix_->hasFocus())
        suffix_->setText(s.singlesSuffix);
    packFromName_->setChecked(s.extractPackFromName);
    parse_->setText(s.lines.isEmpty() ? QStringLiteral("Parse Invoice") : QStringLiteral("Re-parse Invoice"));
    parse_->setIcon(ui::materialIcon(QStringLiteral("play_arrow"), palette().color(QPalette::ButtonText), 18));
    // Keeps a second parse from being started here while one is running.
    parse_->setEnabled(!s.parsing);
    const qsizetype matched = std::count_if(s.lines.cbegin(), s.lines.cend(), isLinkedLine);
    count_->setVisible(!s.lines.isEmpty());
    // Unmatched is the remainder: of 10 lines with 7 linked, 3 are unmatched. The text is set even
    // when the label is hidden for having no lines.
    count_->setText(QStringLiteral("%1 lines parsed \u2014 %2 matched, %3 unmatched.")
                        .arg(s.lines.size())
                        .arg(matched)
                        .arg(s.lines.size() - matched));
    // The message line takes up space only while the session holds a message, and is emptied when
    // it holds none.
    message_->setVisible(s.parseMessage.has_value());
    message_->setText(s.parseMessage.value_or(QString()));
}

} // namespace ravelin::purchasing
