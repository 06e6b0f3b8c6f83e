#pragma once

#include <QFrame>

#include <functional>

class QPushButton;

namespace ravelin::payables {

// The strip above the statement list that starts another import: the button runs the
// action given (pick a file and open the import sheet on it).
class StatementImportBanner : public QFrame {
    Q_OBJECT
public:
    StatementImportBanner(std::function<void()> onImport, QWidget* parent);
    QPushButton* importButton() const { return import_; }

private:
    QPushButton* import_ = nullptr;
};

} // namespace ravelin::payables
