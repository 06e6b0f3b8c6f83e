#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::settings {

// What the crash-log dialog shows for the log at that path (none: the log was never
// set up). read gives the file's text, nothing when the file does not exist, and
// throws ravelin::Error when it cannot be read.
QString crashLogViewText(const std::optional<QString>& path, const std::function<std::optional<QString>()>& read);

// "Crash log": the text as plain, selectable text in a fixed-width face, with "Send to
// support", "Copy" (only when the log has a file) and "Close". Copy puts exactly the
// shown text on the clipboard and leaves the dialog open.
class CrashLogDialog : public QDialog {
    Q_OBJECT
public:
    CrashLogDialog(const QString& text, bool canCopy, QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return text_; }
    QPushButton* sendButton() const { return send_; }
    // None when the log has no file.
    QPushButton* copyButton() const { return copy_; }
    QPushButton* closeButton() const { return close_; }

signals:
    // "Send to support" was pressed; the dialog has closed.
    void sendRequested();

private:
    QPlainTextEdit* text_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_ = nullptr;
};

// "Send a problem report": the user's optional note of what went wrong. Send closes it
// with the note as typed (an empty note included); Cancel or closing gives nothing.
class SendReportDialog : public QDialog {
    Q_OBJECT
public:
    // logHasContent chooses the line that says what the report will hold.
    explicit SendReportDialog(bool logHasContent, QWidget* parent = nullptr);

    QPlainTextEdit* note() const { return note_; }
    QLabel* information() const { return information_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void sent(const QString& note);

private:
    QPlainTextEdit* note_ = nullptr;
    QLabel* information_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "Sync self-test": the mirror's report as plain, selectable text, and "Close".
class SyncSelfTestDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncSelfTestDialog(const QString& report, QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return text_; }

private:
    QPlainTextEdit* text_ = nullptr;
};

} // namespace ravelin::settings
