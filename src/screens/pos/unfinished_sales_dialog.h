#pragma once

#include <QDialog>
#include <QPointer>

class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::pos {

// The till's list of the operations this device journaled: each unfinished one with the
// store's refusal in words, "Finish" and "Give up…" (a reason asked in place); each
// ended one as done (with "Show receipt" for a sale) or given up (by whom and why). It
// follows the journal while open and is deleted when closed.
class UnfinishedSalesDialog : public QDialog {
    Q_OBJECT
public:
    UnfinishedSalesDialog(state::ProviderContainer& container, navigation::Router* router, QWidget* parent);

private:
    void rebuild();
    void finish(const QString& kind, const QString& id);
    void giveUp(const QString& kind, const QString& id, const QString& why);

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    QVBoxLayout* rows_ = nullptr;
};

// The till header's button for that list: it shows how many operations are unfinished
// (and turns orange while any is), following the journal.
QToolButton* unfinishedSalesButton(state::ProviderContainer& container, navigation::Router* router, QWidget* parent);

} // namespace ravelin::pos
