#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;

namespace ravelin::stock_take {

// While a dialog over the page is open it holds the keyboard focus, so a code that a
// keyboard-wedge reader types would land in the dialog's fields and its line end would
// press the default button. This tells such a code (a fast run of keys ended by a line
// end) from typing: keys headed for a dialog over the page are held back while they
// follow one another within kGapMs; a line end within that time makes the run a code,
// reported and kept from the dialog; otherwise the held keys reach the dialog as typed
// once no key has come for kReleaseMs. A line end that follows any key of the page
// within kGapMs (a reader's second line end after a code the page itself took) never
// reaches such a dialog either: a dialog waits for a key or click of the person. Gaps
// are measured between the keys' own time stamps where the system gives them, so a
// busy window does not turn a code into typing. Off (setEnabled) it holds nothing.
class WedgeCodeFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int kGapMs = 40;
    static constexpr int kReleaseMs = 150;
    // A run shorter than this is typing.
    static constexpr int kShortestCode = 2;

    explicit WedgeCodeFilter(QWidget* page);
    ~WedgeCodeFilter() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

signals:
    void codeRead(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the receiver is in a dialog opened over the page.
    bool overPage(QWidget* receiver) const;
    // Whether the key follows the page's last key within kGapMs; the key becomes the last.
    bool followsClosely(const QKeyEvent& key);
    // Hands the held keys on as typed.
    void release();

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    QPointer<QWidget> page_;
    std::vector<Held> held_;
    QString run_;
    QTimer gap_;
    bool releasing_ = false;
    bool enabled_ = false;
    // The last key of the page: its time stamp (0 without one) and when it came.
    quint64 lastStamp_ = 0;
    QElapsedTimer sinceLast_;
};

} // namespace ravelin::stock_take
