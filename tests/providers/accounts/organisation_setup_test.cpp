#include "platform/memory_secure_store.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/accounts/organisation_setup.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "utils/accounts/invite_code.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kStore = QStringLiteral("kestrel_test_myshopify_com");
const QString kConfig = FirestoreStoreConfigRepository(nullptr, kStore).path();

// A secure store that refuses to save one key while told to.
class RefusingSecureStore : public platform::MemorySecureStore {
public:
    QString refusedKey;

    QCoro::Task<> write(QString key, QString value) override
    {
        if (key == refusedKey)
            throw platform::SecureStoreError(
                QStringLiteral("The secure credential store refused access, so the value was not saved (locked)"),
                platform::SecureStoreError::Kind::Refused);
        co_await MemorySecureStore::write(key, value);
    }
};

class OrganisationSetupTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        start();
    }
    QString newAccount(const QString& email)
    {
        const QString id = await(auth->registerAccount(email, "correct horse")).uid;
        EXPECT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::needsSetup; }));
        return id;
    }
    OrganisationForm form() const
    {
        return {" Kestrel Spirits ", " https://Kestrel-Test.myshopify.com/admin ", " shpat_abc ", "", ""};
    }
    QVariantMap doc(const QString& path) { return await(store->get(path)).data; }
    bool exists(const QString& path) { return await(store->get(path)).exists; }
    std::optional<QString> create(OrganisationForm f) { return await(OrganisationSetup::create(*container, f)); }
    std::optional<QString> join(const QString& code) { return await(OrganisationSetup::join(*container, code)); }
    AuthStatus status() { return container->read(authNotifierProvider); }
};

TEST_F(OrganisationSetupTest, CreatingBindsTheAccountConfiguresTheDeviceAndIssuesACode)
{
    prefs->setString("business_vat_number", "GB111111111");
    await(secrets->write("anthropic_api_key", "sk-ant-kept"));
    const QString owner = newAccount("owner@kestrel.example");
    EXPECT_EQ(create(form()), std::nullopt);
    EXPECT_EQ(status(), AuthStatus::loggedIn);

    EXPECT_EQ(doc(FirestoreMembershipRepository::path(owner)),
        (QVariantMap{{"storeId", kStore}, {"role", "admin"}, {"email", "owner@kestrel.example"}}));
    const QString code = doc(kConfig).value("inviteCode").toString();
    EXPECT_TRUE(isInviteCodeShape(code));
    const QVariantMap invite = doc("invites/" + code);
    EXPECT_EQ(invite.value("storeId"), kStore);
    EXPECT_EQ(invite.value("createdBy"), owner);
    EXPECT_TRUE(invite.value("createdAt").toDateTime().isValid());
    EXPECT_EQ(invite.value("expiresAt").toDateTime(), now.addDays(7));

    EXPECT_EQ(prefs->getString("shopify_store_url"), "kestrel-test.myshopify.com");
    EXPECT_EQ(await(secrets->read("shopify_access_token")), "shpat_abc");
    EXPECT_EQ(prefs->getString("branding_shop_name"), "Kestrel Spirits");
    EXPECT_EQ(prefs->getString("business_vat_number"), "GB111111111") << "an empty VAT field leaves it";
    EXPECT_EQ(await(secrets->read("anthropic_api_key")), "sk-ant-kept") << "an empty key field leaves it";
    EXPECT_EQ(doc(kConfig).value("shopifyStoreUrl"), "kestrel-test.myshopify.com") << "the settings were uploaded";
    EXPECT_EQ(doc(kConfig).value("businessName"), "Kestrel Spirits");
}

TEST_F(OrganisationSetupTest, AFailedSecretSaveLeavesNothingInTheStoreAndARetryStartsClean)
{
    const auto refusing = std::make_shared<RefusingSecureStore>();
    secrets = refusing;
    container.reset();
    start();
    const QString owner = newAccount("owner@kestrel.example");
    OrganisationForm withKey = form();
    withKey.anthropicKey = "sk-ant-refused";
    for (const QString key : {"shopify_access_token", "anthropic_api_key"}) {
        SCOPED_TRACE(key.toStdString());
        refusing->refusedKey = key;
        EXPECT_EQ(create(withKey),
            "Setup failed: The secure credential store refused access, so the value was not saved (locked)");
        EXPECT_FALSE(exists(FirestoreMembershipRepository::path(owner)));
        EXPECT_FALSE(exists(kConfig));
        EXPECT_TRUE(await(store->get(platform::Query("invites"))).documents.isEmpty());
        EXPECT_EQ(status(), AuthStatus::needsSetup);
    }
    refusing->refusedKey.clear();
    EXPECT_EQ(create(withKey), std::nullopt);
    EXPECT_EQ(doc(FirestoreMembershipRepository::path(owner)).value("role"), "admin");
    EXPECT_EQ(await(store->get(platform::Query("invites"))).documents.size(), 1);
    EXPECT_EQ(status(), AuthStatus::loggedIn);
}

TEST_F(OrganisationSetupTest, ARetryByItsOwnAdministratorWithdrawsTheEarlierCode)
{
    newAccount("owner@kestrel.example");
    ASSERT_EQ(create(form()), std::nullopt);
    const QString first = doc(kConfig).value("inviteCode").toString();
    OrganisationForm again = form();
    again.vatNumber = " GB222222222 ";
    ASSERT_EQ(create(again), std::nullopt);
    const QString second = doc(kConfig).value("inviteCode").toString();
    ASSERT_NE(first, second);
    EXPECT_FALSE(exists("invites/" + first));
    EXPECT_TRUE(exists("invites/" + second));
    EXPECT_EQ(prefs->getString("business_vat_number"), "GB222222222");
}

TEST_F(OrganisationSetupTest, AnotherAccountCannotMakeItselfAdministratorOfAnExistingStore)
{
    newAccount("owner@kestrel.example");
    ASSERT_EQ(create(form()), std::nullopt);
    const QVariantMap config = doc(kConfig);
    await(auth->signOut());
    const QString intruder = newAccount("intruder@example.com");
    OrganisationForm takeover = form();
    takeover.storeUrl = "kestrel-test.myshopify.com";
    takeover.accessToken = "shpat_theirs";
    EXPECT_EQ(create(takeover), OrganisationSetup::kAlreadySetUp);
    EXPECT_FALSE(exists(FirestoreMembershipRepository::path(intruder)));
    EXPECT_EQ(doc(kConfig), config);
    EXPECT_EQ(status(), AuthStatus::needsSetup);
}

TEST_F(OrganisationSetupTest, JoiningWithTheCodeBindsTheAccountAsStaffAndConfiguresTheDevice)
{
    newAccount("owner@kestrel.example");
    ASSERT_EQ(create(form()), std::nullopt);
    const QString code = doc(kConfig).value("inviteCode").toString();
    await(auth->signOut());
    prefs->remove("shopify_store_url");
    const QString staff = newAccount("till@kestrel.example");
    EXPECT_EQ(join("  " + code.toLower() + " "), std::nullopt);
    EXPECT_EQ(status(), AuthStatus::loggedIn);
    EXPECT_EQ(doc(FirestoreMembershipRepository::path(staff)),
        (QVariantMap{{"storeId", kStore}, {"role", "staff"}, {"email", "till@kestrel.example"}, {"invite", code}}));
    EXPECT_EQ(prefs->getString("shopify_store_url"), "kestrel-test.myshopify.com") << "the store's configuration was pulled";
}

TEST_F(OrganisationSetupTest, ACodeAdmitsForSevenDaysAndOneIssuedWithoutExpiryUntilItIsReplaced)
{
    const QString owner = newAccount("owner@kestrel.example");
    ASSERT_EQ(create(form()), std::nullopt);
    const QString code = doc(kConfig).value("inviteCode").toString();
    await(store->set("invites/OLD123", {{"storeId", kStore}, {"createdBy", owner}}));
    await(auth->signOut());
    const QString staff = newAccount("till@kestrel.example");

    now = now.addDays(7);
    EXPECT_EQ(join(code), OrganisationSetup::kExpiredCode);
    EXPECT_EQ(OrganisationSetup::kExpiredCode,
        "This invite code has expired. Ask your shop's administrator for a new one.");
    EXPECT_FALSE(exists(FirestoreMembershipRepository::path(staff)));

    now = now.addYears(3);
    EXPECT_EQ(join("OLD123"), std::nullopt);
    EXPECT_EQ(doc(FirestoreMembershipRepository::path(staff)).value("role"), "staff");
}

TEST_F(OrganisationSetupTest, JoiningRefusals)
{
    await(store->set("invites/NOSTOR", {{"createdBy", "x"}}));
    await(store->set("invites/EMPTY1", {{"storeId", "never_configured"}}));
    await(store->set("invites/SLASH1", {{"storeId", "a/b"}}));
    await(store->set("invites/BADEXP", {{"storeId", "never_configured"}, {"expiresAt", "2999-01-01"}}));
    const QString staff = newAccount("till@kestrel.example");
    const struct {
        const char* code;
        QString message;
    } cases[] = {
        {"ZZZZZZ", OrganisationSetup::kInvalidCode},
        {"ab/12c", OrganisationSetup::kInvalidCode},
        {"nostor", "Join failed: The invite names no store."},
        {"SLASH1", OrganisationSetup::kInvalidCode},
        {"BADEXP", OrganisationSetup::kExpiredCode},
        {"EMPTY1", OrganisationSetup::kNoConfiguration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(join(c.code), c.message);
        EXPECT_FALSE(exists(FirestoreMembershipRepository::path(staff)));
        EXPECT_EQ(status(), AuthStatus::needsSetup);
    }
}

TEST_F(OrganisationSetupTest, StoreIdsComeFromTheNormalisedAddress)
{
    EXPECT_EQ(OrganisationSetup::storeIdForAddress(" https://Kestrel.myshopify.com/ "), "kestrel_myshopify_com");
    EXPECT_EQ(OrganisationSetup::storeIdForAddress("kestrel.myshopify.com"), "kestrel_myshopify_com");
    EXPECT_EQ(OrganisationSetup::storeIdForAddress("..."), "");
}

} // namespace
