/*
 * Turns two provider states, the download's status and the catalogue kept on the till, into one
 * text with at most two buttons. The constructor builds the widgets and follows both providers.
 * Each change, like a newly offered way to the settings, leads to refresh(), which reads both
 * states afresh and sets text, style and visibility from them, so nothing is carried over from the
 * notice shown before.
 */
#include "screens/online_store/catalogue_notice.h"

#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ravelin::online_store {

CatalogueNotice::CatalogueNotice(state::ProviderContainer& container, QWidget* parent)
    : QFrame(parent), container_(container)
{
    setObjectName(QStringLiteral("catalogueNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("catalogueNoticeText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    action_ = new QPushButton(this);
    action_->setObjectName(QStringLiteral("catalogueRetry"));
    action_->setAutoDefault(false);
    connection_ = new QPushButton(kConnectionButton, this);
    connection_->setObjectName(QStringLiteral("catalogueConnection"));
    connection_->setAutoDefault(false);
    row->addWidget(text_, 1);
    row->addWidget(action_, 0, Qt::AlignVCenter);
    row->addWidget(connection_, 0, Qt::AlignVCenter);
    // "Retry" and "Download now" start the same full download; only the caption differs.
    connect(action_, &QPushButton::clicked, this, [this] {
        platform::startDetached(container_.notifier(productsProvider).downloadAll(), QStringLiteral("catalogue"));
    });
    connect(connection_, &QPushButton::clicked, this, [this] {
        if (openSettings_)
            openSettings_();
    });
    const auto changed = [this](const auto&) { refresh(); };
    ui::follow(this, container_, catalogueDownloadProvider, changed, ui::Now::No);
    ui::follow(this, container_, allProductsCachedProvider, changed, ui::Now::No);
    // Sets the first state, once both providers are followed.
    refresh();
}

void CatalogueNotice::offerConnectionSettings(std::function<void()> open)
{
    openSettings_ = std::move(open);
    refresh();
}

// The first matching case wins, so their order matters: a failed download is told even when older
// products are still on show.
void CatalogueNotice::refresh()
{
    using Phase = CatalogueDownloadStatus::Phase;
    const CatalogueDownloadStatus status = container_.read(catalogueDownloadProvider);
    const auto cached = container_.read(allProductsCachedProvider);
    // True only when a catalogue was read and holds no products. Without a value yet it stays
    // false, so the notice does not claim a missing catalogue too early.
    const bool nothingShown = cached.hasValue() && cached.valueOrNull()->isEmpty();
    QString text;
    QString action;
    bool failed = false;
    if (status.phase == Phase::failed) {
        text = status.message;
        action = QStringLiteral("Retry");
        // Turns the text to the error style below.
        failed = true;
    } else if (cached.hasError() && status.phase != Phase::running) {
        text = QStringLiteral("The catalogue kept on this till cannot be read: ") + cached.error();
        action = QStringLiteral("Download now");
        failed = true;
    } else if (status.phase == Phase::running && (nothingShown || cached.hasError())) {
        // Leaves the action empty, which hides both buttons during the download.
        text = QStringLiteral("Downloading the catalogue from the online store…");
    } else if (status.phase == Phase::none && nothingShown) {
        text = QStringLiteral("The catalogue has not been downloaded yet.");
        action = QStringLiteral("Download now");
    }
    text_->setText(text);
    // Setting a style sheet polishes the label again, even to the one it has.
    if (const QString style = failed ? design::errorTextStyle(palette()) : QString(); text_->styleSheet() != style)
        text_->setStyleSheet(style);
    action_->setText(action);
    action_->setVisible(!action.isEmpty());
    // The settings button only accompanies an action, and only once the host has given it
    // somewhere to go.
    connection_->setVisible(openSettings_ && !action.isEmpty());
    setVisible(!text.isEmpty());
}

} // namespace ravelin::online_store
