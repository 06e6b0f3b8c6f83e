#pragma once

#include "utils/purchasing/request_sheet.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::purchasing {

// "Import from the requests spreadsheet": the rows pasted, checked into what they will
// become, and handed back to import. Any change of the text drops the check.
class RequestImportDialog : public QDialog {
    Q_OBJECT
public:
    // `held` are the ids of the requests already on the list; `now` the time to check at.
    RequestImportDialog(QSet<QString> held, std::function<QDateTime()> now, QWidget* parent = nullptr);

    const std::optional<RequestSheetParse>& result() const { return result_; }
    QPlainTextEdit* pasteField() const { return paste_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* importButton() const { return import_; }
    QLabel* summary() const { return summary_; }

private:
    void checkText();
    void refresh();

    QSet<QString> held_;
    std::function<QDateTime()> now_;
    std::optional<RequestSheetParse> result_;
    QPlainTextEdit* paste_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* import_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* skipped_ = nullptr;
};

} // namespace ravelin::purchasing
