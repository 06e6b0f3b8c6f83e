#pragma once

#include <QDialog>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// The till's pairing dialog: the pairing code (this store, this till and the shop's
// name) as a QR code with the till id to type beneath it, or, without a store, what to
// do first. It follows the store id, the device id and the branding while open.
class PairDisplayDialog : public QDialog {
    Q_OBJECT
public:
    PairDisplayDialog(state::ProviderContainer& container, QWidget* parent);

    // The code the QR carries, empty while the till has no store.
    QString shownCode() const;

private:
    void refresh();

    state::ProviderContainer& container_;
    QWidget* body_ = nullptr;
    QString code_;
};

// Switches this till's display publishing on, then opens the pairing dialog over the
// parent (deleted once closed).
PairDisplayDialog* showPairCustomerDisplayDialog(state::ProviderContainer& container, QWidget* parent);

} // namespace ravelin::pos
