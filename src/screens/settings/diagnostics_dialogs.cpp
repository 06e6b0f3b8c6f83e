/*
 * Builds three dialogs around plain text: one shows the crash log, one collects a note for a
 * problem report, one shows a self-test's result. crashLogViewText prepares the first one's text
 * beforehand, turning a missing, blank or unreadable log into a sentence. The dialogs send nothing
 * themselves: they close and then emit a signal, and the receiver does the work. reportView and
 * buttonRow give them their common look.
 */
#include "screens/settings/diagnostics_dialogs.h"

#include "design/widgets/material_icon.h"
#include "platform/error.h"
#include "screens/settings/settings_controls.h"
#include "widgets/dialog_title.h"
#include "widgets/transient_message.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// Used for both a log file that does not exist and one that holds only white space.
const QString kNoCrashes = QStringLiteral("No crashes recorded yet.");

// Outside text (the log, the self-test's report) shown as it is: a plain-text view
// never reads markup.
QPlainTextEdit* reportView(const QString& text, qreal pointSize, QWidget* parent)
{
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    // setReadOnly chooses interaction flags of its own, so these must come after it for selection
    // by keyboard to stay on.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(pointSize);
    view->setFont(mono);
    view->setPlainText(text);
    return view;
}

QHBoxLayout* buttonRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first, so buttons added later gather at the right edge in the order they
    // are added.
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

} // namespace

// No path gives a fixed sentence and read is not called. With a path, absent content gives the "no
// crashes" line plus the file's location, while content such as "  \n" gives that line alone. Any
// other content is returned untrimmed.
QString crashLogViewText(const std::optional<QString>& path, const std::function<std::optional<QString>()>& read)
{
    if (!path)
        return QStringLiteral("Crash log not initialised.");
    QString text;
    try {
        const std::optional<QString> content = read();
        text = content ? *content : kNoCrashes + QStringLiteral("\n\nLog file: ") + *path;
    } catch (...) {
        text = QStringLiteral("Could not read crash log: ") + errorMessage(std::current_exception());
    }
    return text.trimmed().isEmpty() ? kNoCrashes : text;
}

CrashLogDialog::CrashLogDialog(const QString& text, bool canCopy, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("crashLogDialog"));
    setWindowTitle(QStringLiteral("Crash log"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Crash log"), this));
    text_ = reportView(text, 12, this);
    text_->setFixedWidth(640);
    text_->setMinimumHeight(360);
    column->addWidget(text_);
    QHBoxLayout* row = buttonRow(column);
    send_ = textButton(QStringLiteral("Send to support"), QStringLiteral("send"), this);
    row->addWidget(send_);
    // Closing comes first, so a receiver that opens a dialog of its own does not stack it on this
    // one. The emit still uses this object, so a slot on finished must not delete the dialog
    // directly; deleteLater is fine.
    connect(send_, &QPushButton::clicked, this, [this] {
        accept();
        emit sendRequested();
    });
    // Without a log file copy_ stays null, so callers of copyButton() have to check it.
    if (canCopy) {
        copy_ = textButton(QStringLiteral("Copy"), QStringLiteral("content_copy"), this);
        row->addWidget(copy_);
        connect(copy_, &QPushButton::clicked, this, [this] {
            QGuiApplication::clipboard()->setText(text_->toPlainText());
            ui::showTransientMessage(this, QStringLiteral("Crash log copied"));
        });
    }
    close_ = textButton(QStringLiteral("Close"), QString(), this);
    row->addWidget(close_);
    // Close rejects, which leaves Accepted as the result of "Send to support" alone.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

SendReportDialog::SendReportDialog(bool logHasContent, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sendReportDialog"));
    setWindowTitle(QStringLiteral("Send a problem report"));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Send a problem report"), this));
    QLabel* intro = bodyText(QStringLiteral("This sends a technical report so the problem can be traced. Tap Send, then "
                                            "choose your email app — the report is attached automatically."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    QLabel* label = smallHeading(QStringLiteral("What went wrong? (optional)"), this);
    column->addWidget(label);
    note_ = new QPlainTextEdit(this);
    // The heading is a separate label, so the field needs its text as a name for screen readers.
    note_->setAccessibleName(label->text());
    note_->setPlaceholderText(QStringLiteral("e.g. the app closed while I was importing an invoice"));
    // Otherwise Tab would type a tab character into the note and keyboard users could not reach
    // the buttons.
    note_->setTabChangesFocus(true);
    const int line = QFontMetrics(note_->font()).lineSpacing();
    // Room for four lines plus 12 pixels for the frame and margins: a line spacing of 17 gives 4 *
    // 17 + 12 = 80.
    note_->setFixedHeight(4 * line + 12);
    column->addWidget(note_);

    auto* infoRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialIcon(QStringLiteral("info_outline"), palette().color(QPalette::WindowText), 18).pixmap(18));
    infoRow->addWidget(icon, 0, Qt::AlignTop);
    // The wording depends on logHasContent alone; the note and the signal are the same in both
    // cases.
    information_ = smallText(logHasContent
            ? QStringLiteral("Includes the app version, this device and the error log. It never includes passwords, "
                             "card details or customer data.")
            : QStringLiteral("No errors have been recorded on this device, so the report will mostly be version and "
                             "device details. Send it anyway if something looks wrong — the description helps."),
        this);
    information_->setWordWrap(true);
    infoRow->addWidget(information_, 1);
    column->addLayout(infoRow);

    QHBoxLayout* row = buttonRow(column);
    cancel_ = textButton(QStringLiteral("Cancel"), QString(), this);
    send_ = filledButton(QStringLiteral("Send"), QStringLiteral("send"), this);
    row->addWidget(cancel_);
    row->addWidget(send_);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, [this] {
        // The note is read before accept(), while the dialog is certain to be intact, and passed
        // on untrimmed, so an empty note still sends.
        const QString typed = note_->toPlainText();
        accept();
        emit sent(typed);
    });
    note_->setFocus();
}

SyncSelfTestDialog::SyncSelfTestDialog(const QString& report, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("syncSelfTestDialog"));
    setWindowTitle(QStringLiteral("Sync self-test"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Sync self-test"), this));
    text_ = reportView(report, 12.5, this);
    // A minimum rather than a fixed size, so a long report can be given more room by enlarging the
    // dialog.
    text_->setMinimumSize(560, 260);
    column->addWidget(text_);
    QPushButton* close = textButton(QStringLiteral("Close"), QString(), this);
    buttonRow(column)->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace ravelin::settings
