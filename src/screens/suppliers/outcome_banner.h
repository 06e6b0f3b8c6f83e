#pragma once

#include "models/suppliers/due_diligence_check.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace ravelin {
// Declared with its colours in the design layer, which this header keeps out: Find
// Stock's own stock status would clash with that layer's in a file that sees both.
enum class StatusTone;
} // namespace ravelin

namespace ravelin::suppliers {

class ToneBox;

// The result of one register check in its outcome's tone: the outcome with its time
// and advice, the name the register holds and whether it looks like another
// business's, and when the next review falls due. The register's text is plain text.
class OutcomeBanner : public QWidget {
    Q_OBJECT
public:
    explicit OutcomeBanner(QWidget* parent = nullptr);

    void showCheck(const DueDiligenceCheck& check);

    StatusTone tone() const;
    QString iconName() const;
    // The texts shown, top to bottom.
    QStringList lines() const;

private:
    std::optional<DueDiligenceCheck> shown_; // so that an unchanged check is not laid out again
    ToneBox* box_ = nullptr;
    QWidget* body_ = nullptr;
};

} // namespace ravelin::suppliers
