#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QRadioButton;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// The "PO Link (optional)" step: no purchase order, a new one made from the invoice, or
// one of the supplier's sent orders ("Select PO", shown only when linking and one is
// offered). It only records the choice.
class PoChoiceSection : public QWidget {
    Q_OBJECT
public:
    explicit PoChoiceSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    QRadioButton* option(int mode) const { return options_.at(mode); }
    QComboBox* orderPicker() const { return picker_; }
    void refresh();

private:
    InvoiceImportSession& session_;
    QList<QRadioButton*> options_;
    QLabel* pickerLabel_ = nullptr;
    QComboBox* picker_ = nullptr;
    bool filling_ = false;
};

} // namespace ravelin::purchasing
