/*
 * Shows the code with which a customer-display device joins this till. The constructor lays out
 * the fixed parts once around an empty body widget, and refresh() empties and refills that body
 * whenever a followed provider changes. Each refill reads the providers again, so the QR code and
 * the till id under it belong to the same state. The function that opens the dialog turns display
 * publishing on first, then returns without waiting for the dialog to close.
 */
#include "screens/pos/pair_display_dialog.h"

#include "design/widgets/theme.h"
#include "models/pos/customer_display_pairing.h"
#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/store_id_provider.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/scannable_qr_card.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {
constexpr int kQrSize = 220;
}

PairDisplayDialog::PairDisplayDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("pairDisplayDialog"));
    setWindowTitle(QStringLiteral("Pair customer display"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Pair customer display"), this));
    column->addWidget(ui::plainLabel(QStringLiteral("On the customer-display device: open Settings and turn on \"This "
                                                    "device is a customer display\", then scan this code."),
        this));
    body_ = new QWidget(this);
    // The layout installs itself on body_. refresh() casts body_->layout() to QVBoxLayout without
    // a check, so the type must stay the same in both places.
    new QVBoxLayout(body_);
    column->addWidget(body_);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);

    const auto redraw = [this](const auto&) { refresh(); };
    ui::follow(this, container_, storeIdProvider, redraw, ui::Now::No);
    ui::follow(this, container_, deviceIdProvider, redraw, ui::Now::No);
    ui::follow(this, container_, brandingProvider, redraw, ui::Now::No);
    // body_ must exist by now, since refresh() fills it.
    refresh();
}

QString PairDisplayDialog::shownCode() const { return code_; }

void PairDisplayDialog::refresh()
{
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    // takeAt(0) moves the rest up, so the loop ends when the layout is empty. It hands over the
    // layout item but does not delete the widget in it, so the two are disposed of separately.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            ui::discardLater(widget);
        delete item;
    }
    const QString storeId = container_.read(storeIdProvider);
    if (storeId.isEmpty()) {
        // Without this, shownCode() would go on returning the code of a store that is no longer
        // set.
        code_.clear();
        auto* panel = new QFrame(body_);
        panel->setObjectName(QStringLiteral("noStorePanel"));
        // A plain frame does not fill its background unless told to. The label inside inherits the
        // text colour from the panel's palette.
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, design::errorColour(palette()));
        p.setColor(QPalette::WindowText, design::onErrorColour(palette()));
        panel->setPalette(p);
        auto* inner = new QVBoxLayout(panel);
        inner->addWidget(ui::plainLabel(QStringLiteral("Connect Shopify first (Settings → Connection) — the display "
                                                       "needs a store to pair with."),
            panel));
        column->addWidget(panel);
        return;
    }
    const QString tillId = container_.read(deviceIdProvider);
    const CustomerDisplayPairing pairing{storeId, tillId, container_.read(brandingProvider).shopName};
    code_ = pairing.pairingCode();
    column->addWidget(new ui::ScannableQrCard(code_, std::nullopt, kQrSize, false, body_), 0, Qt::AlignCenter);
    column->addWidget(ui::plainLabel(QStringLiteral("Or enter this code on the display:"), body_));
    // The id alone is enough for a display that already has this store:
    // PairingScannerView::submitManual() combines it with the display's own store id.
    QLabel* id = ui::boldPlainLabel(tillId, body_);
    id->setObjectName(QStringLiteral("tillCode"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    id->setFont(mono);
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(id, 0, Qt::AlignCenter);
}

PairDisplayDialog* showPairCustomerDisplayDialog(state::ProviderContainer& container, QWidget* parent)
{
    // This happens even if the dialog then only shows the "Connect Shopify first" panel, and
    // closing the dialog does not switch it back.
    container.notifier(customerDisplayEnabledProvider).set(true);
    auto* dialog = new PairDisplayDialog(container, parent);
    // The returned pointer is dead after the dialog closes, so a caller that keeps it needs a
    // QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace ravelin::pos
