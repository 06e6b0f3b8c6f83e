#pragma once

#include "models/bar/bar_tab_write_off.h"
#include "models/online_store/draft_order.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::bar {

// What the write-off dialog gives: the reason chosen and the note, trimmed (empty when
// nothing was typed).
struct WriteOffResult {
    WriteOffReason reason = WriteOffReason::complimentary;
    QString note;
};

// "Write off tab?": why a tab is closed without a sale. "Write Off" accepts it with the
// reason and note; any other way out gives nothing.
class WriteOffDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNoteLimit = 120;

    explicit WriteOffDialog(const DraftOrder& tab, QWidget* parent = nullptr);

    // The answer once accepted; nothing before, or when closed another way.
    std::optional<WriteOffResult> result() const { return result_; }

    QButtonGroup* reasons() const { return reasons_; }
    QPlainTextEdit* note() const { return note_; }
    QPushButton* writeOffButton() const { return writeOff_; }

    // The tab's label as the screens show it: its tab name, else the draft's name.
    static QString tabLabel(const DraftOrder& tab);

private:
    QButtonGroup* reasons_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* writeOff_ = nullptr;
    std::optional<WriteOffResult> result_;
};

} // namespace ravelin::bar
