/*
 * Asks why a tab is being closed without a sale and keeps the answer for the caller. The
 * constructor builds the whole form from the draft order: a summary with label and total, the
 * reasons as radio buttons, a note held to its limit, and the two buttons. Nothing is written off
 * here: clicking Write Off only fills result_, which the caller reads through result().
 */
#include "screens/bar/write_off_dialog.h"

#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ravelin::bar {

QString WriteOffDialog::tabLabel(const DraftOrder& tab)
{
    // An unset tab name and an empty one are treated alike, so the label is blank only if the
    // draft's own name is.
    return tab.tabName && !tab.tabName->isEmpty() ? *tab.tabName : tab.name;
}

WriteOffDialog::WriteOffDialog(const DraftOrder& tab, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("writeOffDialog"));
    setWindowTitle(QStringLiteral("Write off tab?"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Write off tab?"), this));

    QLabel* summary = ui::plainLabel(
        u'"' + tabLabel(tab) + QStringLiteral("\" \u2014 ") + money::total(pence::fromPounds(tab.totalPrice)), this);
    summary->setObjectName(QStringLiteral("writeOffSummary"));
    QFont semiBold = summary->font();
    semiBold.setWeight(QFont::DemiBold);
    summary->setFont(semiBold);
    column->addWidget(summary);
    QLabel* explanation = ui::plainLabel(
        QStringLiteral("Stock will be deducted from Brindle's Bar (items were consumed) but no sale will be recorded. "
                       "The tab will appear in the Write-off Log."),
        this);
    QFont small = explanation->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    explanation->setFont(small);
    explanation->setStyleSheet(QStringLiteral("color:grey;"));
    column->addWidget(explanation);

    column->addWidget(ui::boldPlainLabel(QStringLiteral("Reason"), this));
    reasons_ = new QButtonGroup(this);
    for (const WriteOffReason reason : kWriteOffReasons) {
        auto* choice = new QRadioButton(writeOffReasonLabel(reason), this);
        choice->setChecked(reason == WriteOffReason::complimentary);
        // The button's id is the reason's own number, which the Write Off handler casts back from
        // checkedId(). A new reason therefore needs no change here beyond its entry in
        // kWriteOffReasons and its label.
        reasons_->addButton(choice, int(reason));
        column->addWidget(choice);
    }

    auto* noteCaption = new QLabel(QStringLiteral("Note (optional)"), this);
    noteCaption->setTextFormat(Qt::PlainText);
    column->addWidget(noteCaption);
    note_ = new QPlainTextEdit(this);
    note_->setAccessibleName(QStringLiteral("Note (optional)"));
    // Tab moves on to the buttons instead of typing a tab character into the note.
    note_->setTabChangesFocus(true);
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 16);
    // Typed or pasted, the note keeps to its limit.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = note_->toPlainText();
        if (text.size() <= kNoteLimit)
            return;
        // Without the blocker, setPlainText() would emit textChanged and enter this handler again.
        // It also puts the cursor at the start, hence the move to the end: a paste that makes 130
        // characters leaves the first 120, with the cursor after them.
        const QSignalBlocker block(note_);
        note_->setPlainText(text.left(kNoteLimit));
        note_->moveCursor(QTextCursor::End);
    });
    column->addWidget(note_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    writeOff_ = new QPushButton(QStringLiteral("Write Off"), this);
    writeOff_->setStyleSheet(QStringLiteral("background:#EF6C00;color:white;"));
    writeOff_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(writeOff_);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(writeOff_, &QPushButton::clicked, this, [this] {
        // Stored before accept(), so the answer is there when the dialog reports that it was
        // accepted. Cancel goes through reject() and leaves result_ unset.
        result_ = WriteOffResult{WriteOffReason(reasons_->checkedId()), note_->toPlainText().trimmed()};
        accept();
    });
}

} // namespace ravelin::bar
