#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace ravelin::restock {

// A compact whole-number stepper from 0 to its maximum: minus, the value in bold in a
// small box, plus. A button that would leave the range is disabled.
class IntStepper : public QWidget {
    Q_OBJECT
public:
    explicit IntStepper(QWidget* parent = nullptr);

    void setValue(qint64 value, qint64 maximum);
    qint64 value() const { return value_; }
    qint64 maximum() const { return maximum_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }

signals:
    // The value a button asks for; the owner sets it.
    void changed(qint64 value);

private:
    qint64 value_ = 0;
    qint64 maximum_ = 0;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    QLabel* shown_ = nullptr;
};

} // namespace ravelin::restock
