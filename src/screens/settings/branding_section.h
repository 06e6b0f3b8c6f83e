#pragma once

#include "models/branding_config.h"
#include "state/provider_container.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::settings {

// The shop's branding: its logo (chosen from a file, or removed), name and two
// colours, saved through the branding holder, which shares them with the shop's other
// devices. The logo shown and the two swatches follow what is saved, not what is
// being typed.
class BrandingSection : public QWidget {
    Q_OBJECT
public:
    explicit BrandingSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* logo() const { return logo_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* removeButton() const { return remove_; }
    ui::FormField* shopName() const { return shopName_; }
    ui::FormField* primaryColour() const { return primary_; }
    ui::FormField* accentColour() const { return accent_; }
    QFrame* primarySwatch() const { return primarySwatch_; }
    QFrame* accentSwatch() const { return accentSwatch_; }
    QPushButton* saveButton() const { return save_; }

    // Opens the file picker and returns at once; a chosen file goes to useLogoFile.
    QFileDialog* pickLogo();
    // Makes the file the logo when it is a picture of at most the shared logo's size;
    // otherwise says why and keeps the logo there was.
    void useLogoFile(const QString& path);

private:
    void showBranding(const BrandingConfig& branding);
    void saveBranding();
    void clearLogo();
    QCoro::Task<> checkAndUseLogo(QString path);

    state::ProviderContainer& container_;
    QLabel* logo_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* remove_ = nullptr;
    ui::FormField* shopName_ = nullptr;
    ui::FormField* primary_ = nullptr;
    ui::FormField* accent_ = nullptr;
    QFrame* primarySwatch_ = nullptr;
    QFrame* accentSwatch_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace ravelin::settings
