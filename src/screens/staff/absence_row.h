#pragma once

#include "models/people/absence.h"

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;

namespace ravelin::staff {

class ToneChip;

// One absence of a holiday card: a bar in its type's tone, the type and the dates, the
// note, the days or hours it uses with, for a holiday, what it pays, the status unless
// approved, and a chevron. A tap opens it for editing.
class AbsenceRow : public QFrame {
    Q_OBJECT
public:
    AbsenceRow(const Absence& absence, const std::optional<double>& pay, QWidget* parent = nullptr);

    const Absence& absence() const { return absence_; }
    QString title() const;
    QString amount() const;
    // The pay line; empty when none shows.
    QString payText() const;
    // The status chip; null for an approved absence.
    ToneChip* statusChip() const { return status_; }

signals:
    void tapped(const Absence& absence);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Absence absence_;
    QLabel* title_ = nullptr;
    QLabel* amount_ = nullptr;
    QLabel* pay_ = nullptr;
    ToneChip* status_ = nullptr;
};

} // namespace ravelin::staff
