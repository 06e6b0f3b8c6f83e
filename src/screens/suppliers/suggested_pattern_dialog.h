#pragma once

#include <QDialog>

namespace ravelin::suppliers {

// "Suggested pattern": the invoice reference pattern proposed from the supplier's
// invoice numbers and bank payment descriptions, offered with "Cancel" and "Add"
// ("Add" accepts the dialog).
class SuggestedPatternDialog : public QDialog {
    Q_OBJECT
public:
    SuggestedPatternDialog(const QString& pattern, QWidget* parent = nullptr);

    QPushButton* addButton() const { return add_; }

private:
    QPushButton* add_ = nullptr;
};

} // namespace ravelin::suppliers
