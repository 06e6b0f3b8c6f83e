#pragma once

#include "state/provider_container.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::settings {

class BrandingSection;
class SegmentedChoice;

// The second tab: the business details printed on receipts, the branding, the shop
// hours, the colour scheme and the catalogue's product filter.
class BusinessTab : public QWidget {
    Q_OBJECT
public:
    explicit BusinessTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    BrandingSection* branding() const { return branding_; }
    ui::FormField* vatNumber() const { return vatNumber_; }
    QPlainTextEdit* businessAddress() const { return address_; }
    SegmentedChoice* appearance() const { return appearance_; }
    SegmentedChoice* productFilter() const { return productFilter_; }

private:
    void fillAfterFirstFrame();
    QCoro::Task<> fillAddressFromStore();
    void saveBusinessDetails();

    state::ProviderContainer& container_;
    BrandingSection* branding_ = nullptr;
    ui::FormField* vatNumber_ = nullptr;
    QPlainTextEdit* address_ = nullptr;
    SegmentedChoice* appearance_ = nullptr;
    SegmentedChoice* productFilter_ = nullptr;
};

} // namespace ravelin::settings
