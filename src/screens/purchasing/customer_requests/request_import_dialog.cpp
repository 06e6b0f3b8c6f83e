/*
 * Turns spreadsheet rows pasted as text into parsed requests and lets the user confirm them in two
 * steps, check and then import. result_ is the state the form turns on: checkText() fills it, a
 * change of the text or the Cancel button empties it, and refresh() sets the widgets from it.
 * Import accepts the dialog without doing the import itself; the parse is left in result().
 */
#include "screens/purchasing/customer_requests/request_import_dialog.h"

#include "utils/purchasing/customer_request_list.h"
#include "widgets/plain_label.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

RequestImportDialog::RequestImportDialog(QSet<QString> held, std::function<QDateTime()> now, QWidget* parent)
    : QDialog(parent), held_(std::move(held)), now_(std::move(now))
{
    setObjectName(QStringLiteral("requestImportDialog"));
    setWindowTitle(QStringLiteral("Import from the requests spreadsheet"));
    auto* column = new QVBoxLayout(this);
    QLabel* intro = ui::plainLabel(
        QStringLiteral("Copy the rows from the sheet (including the header) and paste them below. The expected column order "
                       "is the sheet's own: Sales, Date, Product / enquiry, Notes, Price, Status, Name, Contact, Email, "
                       "Action taken."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    paste_ = new QPlainTextEdit(this);
    paste_->setObjectName(QStringLiteral("sheetPaste"));
    paste_->setPlaceholderText(QStringLiteral("Paste here…"));
    paste_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The heights follow the fixed-width font set just above. With a line spacing of 17 the field
    // is between 17 * 5 + 12 = 97 and 17 * 8 + 12 = 148 pixels high.
    const int line = paste_->fontMetrics().lineSpacing();
    paste_->setMinimumHeight(line * 5 + 12);
    paste_->setMaximumHeight(line * 8 + 12);
    paste_->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(paste_);
    check_ = new QPushButton(QStringLiteral("Check what this will import"), this);
    check_->setObjectName(QStringLiteral("checkImport"));
    column->addWidget(check_);
    summary_ = ui::plainLabel(QString(), this);
    summary_->setObjectName(QStringLiteral("importSummary"));
    summary_->setWordWrap(true);
    column->addWidget(summary_);
    skipped_ = ui::plainLabel(QString(), this);
    skipped_->setObjectName(QStringLiteral("importSkipped"));
    skipped_->setWordWrap(true);
    skipped_->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    column->addWidget(skipped_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // The parse is dropped before reject(), so after Cancel result() is empty even when the text
    // had been checked.
    connect(cancel, &QPushButton::clicked, this, [this] {
        result_.reset();
        reject();
    });
    buttons->addWidget(cancel);
    import_ = new QPushButton(QStringLiteral("Import"), this);
    import_->setObjectName(QStringLiteral("importRequests"));
    connect(import_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(import_);
    column->addLayout(buttons);

    // A parse belongs to the text it was made from. Dropping it here turns Import off and brings
    // the check button back until the new text is checked.
    connect(paste_, &QPlainTextEdit::textChanged, this, [this] {
        result_.reset();
        refresh();
    });
    connect(check_, &QPushButton::clicked, this, &RequestImportDialog::checkText);
    resize(640, sizeHint().height());
    // Sets the first state, with no text and no parse: the check button shown but disabled, both
    // result labels hidden and Import disabled.
    refresh();
}

// The clock is asked at each check, not once when the dialog opens.
void RequestImportDialog::checkText()
{
    result_ = parseRequestSheet(paste_->toPlainText(), now_());
    refresh();
}

void RequestImportDialog::refresh()
{
    check_->setVisible(!result_);
    check_->setEnabled(!paste_->toPlainText().trimmed().isEmpty());
    summary_->setVisible(result_.has_value());
    skipped_->setVisible(result_ && !result_->skipped.isEmpty());
    // Counts the requests not yet on the list, which decide whether Import is enabled. With 10
    // parsed and 4 of their ids in held_, 10 - 4 = 6 are fresh; with all 10 held, fresh is 0 and
    // Import stays off. The held ones are counted but not taken out of result_, so a reader of
    // result() gets them too.
    int fresh = 0;
    if (result_) {
        int held = 0;
        for (const CustomerRequest& request : result_->requests)
            held += held_.contains(request.id) ? 1 : 0;
        fresh = int(result_->requests.size()) - held;
        summary_->setText(requestImportSummary(*result_, held).join(QLatin1Char('\n')));
        skipped_->setText(requestImportSkippedLine(*result_));
    }
    import_->setEnabled(result_ && fresh > 0);
}

} // namespace ravelin::purchasing
