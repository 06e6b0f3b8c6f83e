#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <variant>

class QLineEdit;

namespace ravelin::purchasing {

// What an override or pack-size dialog gave back: nothing (cancelled), a clear, or a value.
struct ReviewCleared {};
template <typename T>
using ReviewAnswer = std::optional<std::variant<ReviewCleared, T>>;

// "Override New Cost" / "Override Sell Price": a "£" field of digits and one point,
// starting at the value; "Clear Override" only while overridden. "OK" or Enter closes it
// only with a price above 0; otherwise it stays open and says nothing.
class PriceEditDialog : public QDialog {
    Q_OBJECT
public:
    PriceEditDialog(bool overridden, const QString& label, double start, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    ReviewAnswer<double> answer() const { return answer_; }
    void tryAccept();

private:
    QLineEdit* field_ = nullptr;
    ReviewAnswer<double> answer_;
};

// "Correct pack size": bottles per case, digits only, closing only with a whole number
// above 0; "Clear" only while corrected.
class PackSizeDialog : public QDialog {
    Q_OBJECT
public:
    PackSizeDialog(const QString& productName, bool corrected, qint64 start, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    ReviewAnswer<qint64> answer() const { return answer_; }
    void tryAccept();

private:
    QLineEdit* field_ = nullptr;
    ReviewAnswer<qint64> answer_;
};

} // namespace ravelin::purchasing
