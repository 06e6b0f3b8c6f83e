#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QToolButton;

namespace ravelin::settings {

// The four steps of the online store's sign-in under a "Connecting to Shopify…"
// header: the steps before the current one ticked, the current one turning, the rest
// dimmed. A step text that is none of the four (as at the start) dims them all.
class AuthProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit AuthProgressPanel(QWidget* parent = nullptr);

    void setStep(const QString& step);
    // The index of the current step, -1 when there is none.
    int currentIndex() const { return current_; }
    // How each step is drawn now: done, current or waiting.
    enum class StepState { Done, Current, Waiting };
    StepState stateOf(int step) const;

private:
    struct Row {
        QWidget* done = nullptr;
        QWidget* turning = nullptr;
        QWidget* waiting = nullptr;
        QLabel* text = nullptr;
    };
    QList<Row> rows_;
    int current_ = -1;
};

// The outcome of a connection or a test: a tick and a green frame, or an error mark
// and a red one, with the message as plain text.
class StatusBanner : public QFrame {
    Q_OBJECT
public:
    explicit StatusBanner(QWidget* parent = nullptr);

    void showStatus(const QString& message, bool success);
    QString message() const;
    bool isSuccess() const { return success_; }

private:
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    bool success_ = false;
};

// The address the merchant adds to the app's allowed redirect addresses, with a
// button that copies it.
class RedirectUriTile : public QFrame {
    Q_OBJECT
public:
    explicit RedirectUriTile(QWidget* parent = nullptr);

    QToolButton* copyButton() const { return copy_; }

private:
    QToolButton* copy_ = nullptr;
};

} // namespace ravelin::settings
