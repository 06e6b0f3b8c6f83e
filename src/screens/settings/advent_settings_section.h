#pragma once

#include "models/pricing/advent_config.h"
#include "state/provider_container.h"

#include <QFrame>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace ravelin::settings {

// The shop's defaults for costing gift sets: the sample bottles and box, the margin,
// the samples a 70 cl bottle yields and the size of a tasting flight. The inputs are
// filled from the held defaults, and again when those change while nothing has been
// typed since. Save is offered once something is typed; input that does not read, or
// a margin of 100 % or more, is refused naming the field, and nothing is saved.
class AdventSettingsSection : public QFrame {
    Q_OBJECT
public:
    static inline const QString kSavedMessage = QStringLiteral("Advent settings saved");

    explicit AdventSettingsSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* consumablesInput() const { return consumables_; }
    QLineEdit* marginInput() const { return margin_; }
    QLineEdit* setsPerBottleInput() const { return setsPerBottle_; }
    QLineEdit* flightSizeInput() const { return flightSize_; }
    QPushButton* saveButton() const { return save_; }

private:
    QLineEdit* field(const QString& label, bool decimal, QWidget* parent);
    void syncFrom();
    void showButton();
    void save();
    static QCoro::Task<> runSave(QPointer<AdventSettingsSection> self, state::ProviderContainer& container,
        AdventConfig config);

    state::ProviderContainer& container_;
    QLineEdit* consumables_ = nullptr;
    QLineEdit* margin_ = nullptr;
    QLineEdit* setsPerBottle_ = nullptr;
    QLineEdit* flightSize_ = nullptr;
    QPushButton* save_ = nullptr;
    bool edited_ = false;
    bool saving_ = false;
};

} // namespace ravelin::settings
