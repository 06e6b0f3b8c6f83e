#pragma once

#include <QDialog>
#include <QString>

#include <optional>

namespace ravelin::ui {
class FormField;
}

namespace ravelin::bar {

// "Open New Tab": the tab's name (at most 30 characters). "Open", or Enter, accepts with
// the name trimmed, and does nothing while it is blank.
class NewTabDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 30;

    explicit NewTabDialog(QWidget* parent = nullptr);

    ui::FormField* name() const { return name_; }
    std::optional<QString> result() const { return result_; }
    void submit();

private:
    ui::FormField* name_ = nullptr;
    std::optional<QString> result_;
};

} // namespace ravelin::bar
