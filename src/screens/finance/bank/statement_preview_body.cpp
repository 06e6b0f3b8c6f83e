/*
 * Turns a StatementPreview into the widgets shown before an import. The text functions format
 * days, amounts and skipped rows; a preview row puts one transaction together from them, and the
 * body sets a summary card over the first rows. It is all built once in the constructors and has
 * no way to be refilled, so a changed preview needs a new body.
 */
#include "screens/finance/bank/statement_preview_body.h"

#include "design/widgets/material_icon.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::payables {

namespace {

const QString kMoneyInColour = QStringLiteral("#1b5e20");
const QString kMoneyOutColour = QStringLiteral("#b71c1c");
constexpr int kSkippedRowsNamed = 20;

} // namespace

QString statementDayText(const std::optional<QDateTime>& day)
{
    if (!day)
        return QStringLiteral("—");
    // The locale is fixed so that the month names do not follow the system language. The time of
    // day is dropped, and the date is taken as stored, with no change of time zone.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day->date(), QStringLiteral("d MMM yyyy"));
}

QString statementLineAmountText(double amount)
{
    // The sign is taken off here and only a plus is put back, so -12.5 reads "£12.50". In a
    // preview row the arrow and the colour are what mark money out.
    const QString figure = money::fixed(std::abs(amount), 2);
    return amount >= 0 ? QStringLiteral("+£") + figure : QStringLiteral("£") + figure;
}

QString skippedRowsText(const QList<SkippedStatementLine>& skipped)
{
    if (skipped.isEmpty())
        return {};
    QStringList lines;
    // Naming is capped to keep the note short, while the count in front stays the full one: 23
    // skipped rows start with "23 rows skipped", name 20 line numbers and end in "and 3 more".
    for (qsizetype i = 0; i < skipped.size() && i < kSkippedRowsNamed; ++i)
        lines.append(QString::number(skipped[i].line));
    QString text = QString::number(skipped.size())
        + (skipped.size() == 1 ? QStringLiteral(" row skipped") : QStringLiteral(" rows skipped"))
        + QStringLiteral(" (date or amount unreadable): ") + (skipped.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines "))
        + lines.join(QStringLiteral(", "));
    if (skipped.size() > kSkippedRowsNamed)
        text += QStringLiteral(" and ") + QString::number(skipped.size() - kSkippedRowsNamed) + QStringLiteral(" more");
    return text;
}

StatementPreviewRow::StatementPreviewRow(const BankTransaction& line, QWidget* parent) : QWidget(parent)
{
    // The same test as in statementLineAmountText, so that arrow, colour and plus sign agree; zero
    // counts as money in for all of them.
    const bool moneyIn = line.amount >= 0;
    arrow_ = moneyIn ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
    colour_ = moneyIn ? kMoneyInColour : kMoneyOutColour;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    auto* icon = new QLabel(this);
    // The icon has a lighter shade than the amount. amountColour() reports the amount's.
    icon->setPixmap(ui::materialPixmap(arrow_, 18, QColor(moneyIn ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828"))));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    description_ = new ui::ElidedLabel(line.description, this);
    texts->addWidget(description_);
    QString detail = statementDayText(line.date);
    if (line.reference)
        detail += QStringLiteral("  •  ") + *line.reference;
    detail_ = new ui::ElidedLabel(detail, this);
    detail_->setStyleSheet(QStringLiteral("color: #757575;"));
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    amount_ = ui::plainLabel(statementLineAmountText(line.amount), this);
    amount_->setWordWrap(false);
    amount_->setStyleSheet(QStringLiteral("color: %1;").arg(colour_));
    row->addWidget(amount_);
}

// The getters return the full text, even when the label on screen is cut short.
QString StatementPreviewRow::description() const { return description_->fullText(); }
QString StatementPreviewRow::detail() const { return detail_->fullText(); }
QString StatementPreviewRow::amount() const { return amount_->text(); }

StatementPreviewBody::StatementPreviewBody(const StatementPreview& preview, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->addWidget(ui::boldPlainLabel(QStringLiteral("Ready to import"), card));
    // The enum's value is the index into the names, so their order must follow the enum's.
    const QString format = QString::fromLatin1(kBankFileFormatNames[size_t(preview.format)]).toUpper();
    summary_ = ui::plainLabel(QString::number(preview.lines.size()) + QStringLiteral(" transactions  •  Format: ") + format
            + u'\n' + statementDayText(preview.firstDate) + QStringLiteral(" → ") + statementDayText(preview.lastDate),
        card);
    cardColumn->addWidget(summary_);
    // The label is created even without a balance, and then hidden, so closingBalance() does not
    // return null. The notes on skipped and further lines work the same way.
    closing_ = ui::boldPlainLabel(preview.closingBalance
            ? QStringLiteral("Closing balance: ") + money::grouped(pence::fromPounds(*preview.closingBalance))
            : QString(),
        card);
    closing_->setVisible(preview.closingBalance.has_value());
    cardColumn->addWidget(closing_);
    skipped_ = ui::plainLabel(skippedRowsText(preview.skipped), card);
    skipped_->setStyleSheet(QStringLiteral("color: #ef6c00;"));
    skipped_->setVisible(!preview.skipped.isEmpty());
    cardColumn->addWidget(skipped_);
    column->addWidget(card);

    column->addWidget(ui::boldPlainLabel(QStringLiteral("Preview (first 20)"), this));
    // With 45 lines the summary says 45, 20 rows are built and the last label reads "… and 25
    // more"; with exactly 20 that label stays hidden. The heading above has the 20 written into
    // its text and must change with kShownLines.
    for (qsizetype i = 0; i < preview.lines.size() && i < kShownLines; ++i) {
        auto* row = new StatementPreviewRow(preview.lines[i], this);
        rows_.append(row);
        column->addWidget(row);
    }
    more_ = ui::plainLabel(preview.lines.size() > kShownLines
            ? QStringLiteral("… and ") + QString::number(preview.lines.size() - kShownLines) + QStringLiteral(" more")
            : QString(),
        this);
    more_->setVisible(preview.lines.size() > kShownLines);
    column->addWidget(more_);
    column->addStretch(1);
}

} // namespace ravelin::payables
