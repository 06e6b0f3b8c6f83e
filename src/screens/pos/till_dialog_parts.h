#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::pos {

// The till's amount fields keep only digits, at most one decimal point and at most two
// digits after it; anything else typed is dropped. They offer the numeric keyboard.
void applyAmountRule(QLineEdit* edit);
// The field's text trimmed and read as a number; none when it does not read.
std::optional<double> readAmount(const QString& text);
// Whole pence in an amount of pounds, rounded down. Pounds from decimal text land a hair
// off the pence they stand for (12.34 × 100 is 1233.99…): within a millionth of a penny
// counts as that penny.
qint64 flooredPence(double pounds);

// A dialog's one error line: plain text in the error colour, hidden while empty.
QLabel* errorLine(QWidget* parent);
void setErrorLine(QLabel* line, const QString& message);
// The text an error line shows, empty while hidden.
QString errorLineText(const QLabel* line);

// A dialog button that Enter in a field never presses.
QPushButton* dialogButton(const QString& text, QWidget* parent, bool flat = false);

// A labelled text field with optional texts before and after it ("£", "%").
class AffixedField : public QWidget {
    Q_OBJECT
public:
    AffixedField(const QString& label, const QString& prefix, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QLabel* prefix() const { return prefix_; }
    QLabel* suffix() const { return suffix_; }

private:
    QLineEdit* edit_ = nullptr;
    QLabel* prefix_ = nullptr;
    QLabel* suffix_ = nullptr;
};

} // namespace ravelin::pos
