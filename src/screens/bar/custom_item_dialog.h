#pragma once

#include <QDialog>
#include <QString>

#include <optional>

namespace ravelin::ui {
class FormField;
}

namespace ravelin::bar {

// What the custom-item dialog gives: a free description and its price.
struct CustomItem {
    QString title;
    qint64 pricePence = 0;
};

// "Custom Item": a description and a price, checked when "Add" is pressed; the dialog
// stays open while either fails its check.
class CustomItemDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomItemDialog(QWidget* parent = nullptr);

    std::optional<CustomItem> result() const { return result_; }
    ui::FormField* description() const { return description_; }
    ui::FormField* price() const { return price_; }
    void submit();

    // A price typed as pounds, blanks around it allowed: digits with at most two
    // decimals, not negative, no exponent; none when it does not read so.
    static std::optional<qint64> readPrice(const QString& typed);

private:
    ui::FormField* description_ = nullptr;
    ui::FormField* price_ = nullptr;
    std::optional<CustomItem> result_;
};

} // namespace ravelin::bar
