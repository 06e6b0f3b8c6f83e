#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace ravelin::suppliers {

// One word substitution of a supplier: the text to replace and its replacement.
struct WordSubstitution {
    QString from;
    QString to;

    bool operator==(const WordSubstitution&) const = default;
};

// "Add Word Substitution": the abbreviation and its full text. "Add" is offered while
// both hold more than white space and closes the dialog with them trimmed.
class SubstitutionDialog : public QDialog {
    Q_OBJECT
public:
    explicit SubstitutionDialog(QWidget* parent = nullptr);

    // The substitution given by "Add"; none otherwise.
    std::optional<WordSubstitution> result() const { return result_; }
    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }
    QPushButton* addButton() const { return add_; }

private:
    void submit();

    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QPushButton* add_ = nullptr;
    std::optional<WordSubstitution> result_;
};

} // namespace ravelin::suppliers
