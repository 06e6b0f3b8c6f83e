#pragma once

#include "models/payables/bank_statement.h"
#include "utils/payables/bank_csv_parser.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace ravelin::ui {
class ElidedLabel;
}

namespace ravelin::payables {

// What the preview shows of a statement read with its columns.
struct StatementPreview {
    QList<BankTransaction> lines;
    BankFileFormat format = BankFileFormat::csv;
    std::optional<QDateTime> firstDate;
    std::optional<QDateTime> lastDate;
    std::optional<double> closingBalance;
    QList<SkippedStatementLine> skipped;
};

// A statement's day as "d MMM yyyy" (English month names), "—" for none.
QString statementDayText(const std::optional<QDateTime>& day);
// A line's amount as the line lists show it: "+£12.50" for money in (zero too), "£12.50"
// for money out.
QString statementLineAmountText(double amount);
// "3 rows skipped (date or amount unreadable): lines 7, 19, 40"; empty for none.
QString skippedRowsText(const QList<SkippedStatementLine>& skipped);

// One line of the preview: its direction, description, day and reference, and amount.
class StatementPreviewRow : public QWidget {
    Q_OBJECT
public:
    StatementPreviewRow(const BankTransaction& line, QWidget* parent);
    QString description() const;
    QString detail() const;
    QString amount() const;
    // "arrow_upward" (money out) or "arrow_downward" (money in).
    QString arrow() const { return arrow_; }
    QString amountColour() const { return colour_; }

private:
    ui::ElidedLabel* description_ = nullptr;
    ui::ElidedLabel* detail_ = nullptr;
    QLabel* amount_ = nullptr;
    QString arrow_;
    QString colour_;
};

// The preview phase's body: the summary card and the first 20 lines.
class StatementPreviewBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownLines = 20;

    StatementPreviewBody(const StatementPreview& preview, QWidget* parent);

    QLabel* summary() const { return summary_; }
    // Hidden without a closing balance.
    QLabel* closingBalance() const { return closing_; }
    // Hidden without lines skipped.
    QLabel* skippedNote() const { return skipped_; }
    const QList<StatementPreviewRow*>& rows() const { return rows_; }
    // Hidden with 20 lines or fewer.
    QLabel* moreLine() const { return more_; }

private:
    QLabel* summary_ = nullptr;
    QLabel* closing_ = nullptr;
    QLabel* skipped_ = nullptr;
    QList<StatementPreviewRow*> rows_;
    QLabel* more_ = nullptr;
};

} // namespace ravelin::payables
