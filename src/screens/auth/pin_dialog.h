#pragma once

#include "models/accounts/app_user.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace ravelin {
class PinAttempts;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class FormField;
}

namespace ravelin::auth {

// Asks one staff user for their PIN and selects them on a match, as soon as the
// matching text is typed. Misses count against the user for the life of the process
// (not of the dialog): a confirmed wrong PIN of 4–6 digits, and a checked 4–6 digit
// text that is left without matching (cleared, shortened, replaced, or still in the
// field when the dialog closes). Texts that are prefixes of a text already counted
// count nothing more, so correcting a typo costs one miss. Three misses lock the user
// out, counted down from the lockout's end on the injectable clock.
class PinDialog : public QDialog {
    Q_OBJECT
public:
    PinDialog(state::ProviderContainer& container, AppUser user, QWidget* parent = nullptr);
    ~PinDialog() override;

    ui::FormField* pinField() const { return field_; }
    QPushButton* signInButton() const { return signIn_; }
    bool isLocked() const { return locked_; }
    QString lockText() const;

    // "Sign in" and Enter in the field.
    void confirm();

    void done(int result) override;

private:
    // What the checks found, shared with checks that finish after the dialog is gone.
    struct Guesses {
        QHash<QString, bool> results;
        QSet<QString> pending;
        // Left without a known result; counted as misses when the result is no match.
        QSet<QString> abandoned;
    };

    void onChanged(const QString& typed);
    void check(const QString& text);
    QCoro::Task<> verify(QString text);
    void onResult(const QString& text, bool match, bool wasAbandoned);
    void abandon(const QString& text);
    void countMiss();
    void confirmMiss(const QString& text);
    void startLockout();
    void tick();
    void unlock();
    void signIn(const QString& pin);
    void clearField();

    state::ProviderContainer& container_;
    AppUser user_;
    std::shared_ptr<PinAttempts> attempts_;
    std::shared_ptr<Guesses> guesses_ = std::make_shared<Guesses>();
    QString current_;
    // The last text counted as a miss: its prefixes count nothing more.
    QString counted_;
    QString confirming_;
    bool locked_ = false;
    bool finished_ = false;
    bool signedIn_ = false;
    QStackedWidget* content_ = nullptr;
    ui::FormField* field_ = nullptr;
    QLabel* lockLabel_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QTimer countdown_;
};

} // namespace ravelin::auth
