#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace ravelin::stock_take {

// While a dialog over the page is open it holds the keyboard focus, so a code that a
// keyboard-wedge reader types would land in the dialog's fields and its line end would
// press the default button. This tells such a code (a fast run of keys ended by a line
// end) from typing: keys headed for a dialog over the page are held back while they
// follow one another within kGapMs; a line end within that time makes the run a code,
// reported and kept from the dialog; otherwise the held keys reach the dialog as typed.
class WedgeCodeFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int kGapMs = 40;
    // A run shorter than this is typing.
    static constexpr int kShortestCode = 2;

    explicit WedgeCodeFilter(QWidget* page);
    ~WedgeCodeFilter() override;

signals:
    void codeRead(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the receiver is in a dialog opened over the page.
    bool overPage(QObject* receiver) const;
    // Hands the held keys on as typed.
    void release();

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    QPointer<QWidget> page_;
    std::vector<Held> held_;
    QString run_;
    QElapsedTimer sinceLast_;
    QTimer gap_;
    bool releasing_ = false;
};

} // namespace ravelin::stock_take
