#pragma once

#include "update_checker/update_service.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {

// The update banner over every page: nothing while the running build is up to date;
// a bar while an update is available; for a compulsory update a dialog that cannot be
// dismissed. Where the platform cannot check an installer's signature nothing is
// downloaded: the bar says to install the update by hand, a compulsory one included,
// and nothing blocks the window.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAvailable = QStringLiteral("A new version is available to install.");
    static inline const QString kAvailableByHand = QStringLiteral(
        "A new version is available. This computer cannot check an installer's signature, so install it by hand.");
    static inline const QString kRequiredByHand
        = QStringLiteral("This version is no longer supported. This computer cannot check an installer's signature, "
                         "so install the new version by hand.");
    static inline const QString kByHandAction = QStringLiteral("Install by hand");

    explicit UpdateBanner(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The forced-update dialog while it is open.
    QDialog* forcedDialog() const { return forcedDialog_; }

private:
    void present(const UpdateState& state);
    void showBar(const UpdateState& state);
    void maybeShowForcedDialog();

    state::ProviderContainer& container_;
    UpdateState state_;
    QLabel* icon_;
    QLabel* message_;
    QPushButton* action_;
    QLabel* progress_;
    QLabel* byHand_;
    QPointer<QDialog> forcedDialog_;
};

} // namespace ravelin::ui
