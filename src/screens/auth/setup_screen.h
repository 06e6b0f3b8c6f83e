#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::auth {

// Organisation setup ("/setup"), shown while the signed-in account has no
// organisation: create it, or join it with an invite code. Success signs the account
// in and the router moves on; the button stays busy until then. Creating first tries
// the address and token as "Test Connection" does; a failure is said under the token
// field with "Create anyway", which creates without the try (the shop may be offline).
class SetupScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Create, Join };

    explicit SetupScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    Mode mode() const;
    void setMode(Mode mode);
    QString errorText() const;

private:
    QWidget* buildCreateForm();
    QWidget* buildJoinForm();
    QCoro::Task<> prefill();
    void setError(const QString& message);
    bool validateCreate();
    bool validateJoin();
    enum class Untested { Refused, Allowed };
    void submitCreate(Untested untested = Untested::Refused);
    void submitJoin();
    QCoro::Task<> createOrganisation(Untested untested);
    QCoro::Task<> joinOrganisation();
    bool busy() const;

    state::ProviderContainer& container_;
    QButtonGroup* modes_ = nullptr;
    QStackedWidget* forms_ = nullptr;
    QLabel* error_ = nullptr;
    ui::FormField* businessName_ = nullptr;
    ui::FormField* storeUrl_ = nullptr;
    ui::FormField* accessToken_ = nullptr;
    ui::FormField* vatNumber_ = nullptr;
    ui::FormField* anthropicKey_ = nullptr;
    ui::BusyButton* create_ = nullptr;
    QPushButton* createAnyway_ = nullptr;
    ui::FormField* inviteCode_ = nullptr;
    ui::BusyButton* join_ = nullptr;
};

} // namespace ravelin::auth
