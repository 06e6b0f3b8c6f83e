#pragma once

#include "models/suppliers/due_diligence_check.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// One recorded check in a supplier's history: a dot in its outcome's tone, the
// register, the outcome, when and by whom it was made and the reference checked, and a
// button that opens the check's certificate, or makes it when there is none yet.
class CheckHistoryRow : public QWidget {
    Q_OBJECT
public:
    CheckHistoryRow(state::ProviderContainer& container, DueDiligenceCheck check, QWidget* parent = nullptr);

    // The same check again, as its certificate's path may since have been added.
    void setCheck(DueDiligenceCheck check);
    const DueDiligenceCheck& check() const { return check_; }

    QPushButton* certificateButton() const { return certificate_; }
    // The row's texts: the register, the outcome and the line beneath it.
    QStringList lines() const;

    // Opens the certificate or makes it, and says what happened. The message goes to
    // the row's window, so it is still shown when the row has been replaced meanwhile.
    QCoro::Task<> openCertificate();

private:
    void refresh();

    state::ProviderContainer& container_;
    DueDiligenceCheck check_;
    QLabel* dot_ = nullptr;
    QLabel* type_ = nullptr;
    QLabel* outcome_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* certificate_ = nullptr;
};

} // namespace ravelin::suppliers
