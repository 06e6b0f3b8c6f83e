#include "screens/auth/setup_screen.h"

#include "platform/detached_task.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "providers/store_connection_check.h"
#include "screens/auth/centred_page.h"
#include "screens/auth/help/auth_help.h"
#include "providers/accounts/organisation_setup.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {
const QString kSetupRequired = QStringLiteral("Required");
constexpr int kInviteCodeLength = 6;

void putIfPresent(ui::FormField* field, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        field->setText(*value);
}
} // namespace

SetupScreen::SetupScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("setupScreen"));
    auto* header = new ui::PageHeader(QStringLiteral("Organisation Setup"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showSetupHelp(this); });
    QVBoxLayout* column = buildCentredPage(this, header, 480);

    auto* heading = new QLabel(QStringLiteral("Set up your organisation"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    const struct {
        const char* label;
        Mode mode;
    } choices[] = {{"Create organisation", Mode::Create}, {"Join organisation", Mode::Join}};
    for (const auto& choice : choices) {
        auto* button = new QPushButton(QString::fromUtf8(choice.label), this);
        button->setCheckable(true);
        modes_->addButton(button, int(choice.mode));
        segments->addWidget(button);
    }
    modes_->button(int(Mode::Create))->setChecked(true);
    column->addLayout(segments);

    forms_ = new QStackedWidget(this);
    forms_->addWidget(buildCreateForm());
    forms_->addWidget(buildJoinForm());
    column->addWidget(forms_);
    connect(modes_, &QButtonGroup::idClicked, forms_, &QStackedWidget::setCurrentIndex);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("setupError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setMargin(12);
    error_->setStyleSheet(QStringLiteral("background:#FDECEA;color:#B71C1C;border-radius:6px;"));
    error_->hide();
    column->addWidget(error_);
    column->addStretch(1);

    platform::startDetached(prefill(), QStringLiteral("setup-prefill"));
}

QWidget* SetupScreen::buildCreateForm()
{
    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    businessName_ = new ui::FormField(QStringLiteral("Business name"), ui::FormField::Echo::Normal, form);
    storeUrl_ = new ui::FormField(QStringLiteral("Shopify store URL"), ui::FormField::Echo::Normal, form);
    storeUrl_->edit()->setPlaceholderText(QStringLiteral("your-store.myshopify.com"));
    storeUrl_->edit()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    accessToken_ = new ui::FormField(
        QStringLiteral("Shopify Admin API access token"), ui::FormField::Echo::HiddenWithToggle, form);
    accessToken_->edit()->setPlaceholderText(QStringLiteral("shpat_..."));
    vatNumber_ = new ui::FormField(QStringLiteral("VAT number (optional)"), ui::FormField::Echo::Normal, form);
    vatNumber_->edit()->setPlaceholderText(QStringLiteral("GB123456789"));
    anthropicKey_ = new ui::FormField(QStringLiteral("Anthropic API key (optional)"), ui::FormField::Echo::Hidden, form);
    anthropicKey_->edit()->setPlaceholderText(QStringLiteral("sk-ant-..."));
    create_ = new ui::BusyButton(QStringLiteral("Create Organisation"), form);
    // Offered once the token failed its test: the shop may be offline.
    createAnyway_ = new QPushButton(QStringLiteral("Create anyway"), form);
    createAnyway_->setObjectName(QStringLiteral("createAnyway"));
    createAnyway_->setAutoDefault(false);
    // Its room is kept while hidden, so that showing it moves nothing under the pointer.
    QSizePolicy keepsRoom = createAnyway_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    createAnyway_->setSizePolicy(keepsRoom);
    createAnyway_->hide();
    for (QWidget* w :
        std::initializer_list<QWidget*>{businessName_, storeUrl_, accessToken_, vatNumber_, anthropicKey_, create_, createAnyway_})
        layout->addWidget(w);
    connect(anthropicKey_->edit(), &QLineEdit::returnPressed, this, [this] { submitCreate(); });
    connect(create_, &QPushButton::clicked, this, [this] { submitCreate(); });
    connect(createAnyway_, &QPushButton::clicked, this, [this] { submitCreate(Untested::Allowed); });
    // Another address or token is tried afresh.
    for (ui::FormField* field : {storeUrl_, accessToken_})
        connect(field->edit(), &QLineEdit::textEdited, createAnyway_, &QWidget::hide);
    return form;
}

QWidget* SetupScreen::buildJoinForm()
{
    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("Enter the 6-character invite code provided by your administrator."), form);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    inviteCode_ = new ui::FormField(QStringLiteral("Invite code"), ui::FormField::Echo::Normal, form);
    QLineEdit* code = inviteCode_->edit();
    code->setPlaceholderText(QStringLiteral("ABC123"));
    code->setInputMethodHints(Qt::ImhUppercaseOnly);
    connect(code, &QLineEdit::textEdited, code, [code](const QString& typed) {
        const QString upper = typed.toUpper();
        if (upper != typed) {
            const int cursor = code->cursorPosition();
            code->setText(upper);
            code->setCursorPosition(cursor);
        }
    });
    join_ = new ui::BusyButton(QStringLiteral("Join Organisation"), form);
    layout->addWidget(text);
    layout->addWidget(inviteCode_);
    layout->addWidget(join_);
    layout->addStretch(1);
    connect(code, &QLineEdit::returnPressed, this, &SetupScreen::submitJoin);
    connect(join_, &QPushButton::clicked, this, &SetupScreen::submitJoin);
    return form;
}

SetupScreen::Mode SetupScreen::mode() const { return Mode(modes_->checkedId()); }

void SetupScreen::setMode(Mode mode)
{
    modes_->button(int(mode))->setChecked(true);
    forms_->setCurrentIndex(int(mode));
}

QString SetupScreen::errorText() const { return error_->text(); }

void SetupScreen::setError(const QString& message)
{
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

bool SetupScreen::busy() const { return create_->isBusy() || join_->isBusy(); }

QCoro::Task<> SetupScreen::prefill()
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    const auto preferences = container.read(preferencesProvider);
    const auto secrets = container.read(secureStoreProvider);
    const auto storeUrl = preferences->getString(kernel_settings::kStoreUrl.key);
    const auto shopName = preferences->getString(kernel_settings::kShopName.key);
    const auto vatNumber = preferences->getString(kernel_settings::kVatNumber.key);
    const auto accessToken = co_await secrets->read(kernel_settings::kAccessToken.key);
    const auto anthropicKey = co_await secrets->read(kernel_settings::kAnthropicKey.key);
    if (!self)
        co_return;
    putIfPresent(storeUrl_, storeUrl);
    putIfPresent(accessToken_, accessToken);
    putIfPresent(anthropicKey_, anthropicKey);
    putIfPresent(businessName_, shopName);
    putIfPresent(vatNumber_, vatNumber);
}

bool SetupScreen::validateCreate()
{
    const QString url = storeUrl_->text().trimmed();
    businessName_->setError(businessName_->text().trimmed().isEmpty() ? kSetupRequired : QString());
    storeUrl_->setError(url.isEmpty()                       ? kSetupRequired
            : !OrganisationSetup::isStoreAddress(url) ? OrganisationSetup::kInvalidStoreAddress
                                                      : QString());
    accessToken_->setError(accessToken_->text().trimmed().isEmpty() ? kSetupRequired : QString());
    return businessName_->error().isEmpty() && storeUrl_->error().isEmpty() && accessToken_->error().isEmpty();
}

bool SetupScreen::validateJoin()
{
    const QString code = inviteCode_->text().trimmed();
    inviteCode_->setError(code.isEmpty()          ? kSetupRequired
            : code.size() != kInviteCodeLength    ? QStringLiteral("Invite codes are 6 characters")
                                                  : QString());
    return inviteCode_->error().isEmpty();
}

void SetupScreen::submitCreate(Untested untested)
{
    if (busy() || !validateCreate())
        return;
    platform::startDetached(createOrganisation(untested), QStringLiteral("setup-create"));
}

void SetupScreen::submitJoin()
{
    if (busy() || !validateJoin())
        return;
    platform::startDetached(joinOrganisation(), QStringLiteral("setup-join"));
}

QCoro::Task<> SetupScreen::createOrganisation(Untested untested)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    create_->setBusy(true);
    createAnyway_->hide();
    setError(QString());
    const OrganisationForm form{businessName_->text(), storeUrl_->text(), accessToken_->text(), vatNumber_->text(),
        anthropicKey_->text()};
    const auto check = container.read(areaRegistryProvider)->services().find<StoreConnectionCheck>();
    if (check && untested == Untested::Refused) {
        const StoreConnectionResult tried = co_await check->check(container, form.storeUrl, form.accessToken);
        if (!self)
            co_return;
        if (!tried.connected) {
            accessToken_->setError(QStringLiteral("The token was not accepted: ") + tried.message);
            createAnyway_->show();
            create_->setBusy(false);
            co_return;
        }
    }
    const std::optional<QString> failure = co_await OrganisationSetup::create(container, form);
    if (!self || !failure)
        co_return;
    setError(*failure);
    create_->setBusy(false);
}

QCoro::Task<> SetupScreen::joinOrganisation()
{
    QPointer self(this);
    join_->setBusy(true);
    setError(QString());
    const std::optional<QString> failure = co_await OrganisationSetup::join(container_, inviteCode_->text());
    if (!self || !failure)
        co_return;
    setError(*failure);
    join_->setBusy(false);
}

} // namespace ravelin::auth
