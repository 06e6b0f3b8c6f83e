/*
 * Runs the staff side of the app against an embedded document store: seeding and upgrading roles,
 * deriving permissions, listing staff users, counting wrong PINs and keeping an active Admin. Most
 * tests change documents or call a notifier, let the event loop run until a provider settles, then
 * compare provider values with what the store holds. The permission table instead replaces the
 * providers with fixed values, and the plain PIN tests need no container. Time comes from a
 * variable the tests move by hand, so lockouts need no real waiting. The last fixture adds a
 * second device over the same store file to test competing changes.
 */
#include "support/core/signed_in_store.h"

#include "models/accounts/app_permission.h"
#include "platform/auth/pin_hash.h"
#include "platform/crash_log.h"
#include "providers/auth_provider.h"
#include "providers/accounts/pin_attempts.h"
#include "providers/accounts/staff_providers.h"
#include "providers/platform_providers.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "services/accounts/user_management_rules.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Adds role and user helpers to the signed-in store. The helpers read through the current
// container, so they also work after a test has replaced it.
class StaffProviders : public test::SignedInStore {
protected:
    // Listens to the roles, then waits for a list that is loaded and not empty. An empty list does
    // not count as settled, because seeding may still be under way. If the wait times out, the
    // expectation fails and the caller gets whatever is there, or an empty list.
    QList<AppRole> settledRoles()
    {
        keepRoles = container->listen(appRolesProvider, [](const auto&, const auto&) {});
        EXPECT_TRUE(processUntil([&] {
            const auto roles = container->read(appRolesProvider);
            return roles.isData() && !roles.valueOrNull()->isEmpty();
        }));
        return container->read(appRolesProvider).valueOr({});
    }
    QList<AppUser> users() { return container->read(appUsersProvider).valueOr({}); }
    // Reads the stored map directly, bypassing the provider, so a test sees what was really
    // written.
    QVariantMap roleDocument(const QString& id) { return await(store->get(collection("app_roles/") + id)).data; }

    // Held as members so that the listening lasts beyond the helper or statement that began it.
    state::Subscription keepRoles;
    state::Subscription keepUsers;
};

// Ids, permissions and version are all checked against functions of the role's name, so a seeded
// role must agree with what the upgrade later works from.
TEST_F(StaffProviders, AnEmptyStoreGetsTheSixSystemRolesListedByName)
{
    signIn();
    const QList<AppRole> roles = settledRoles();
    QStringList names;
    for (const AppRole& role : roles) {
        names.append(role.name);
        EXPECT_EQ(role.id, AppRole::systemRoleId(role.name));
        EXPECT_EQ(role.permissions, AppPermission::defaultsForRole(role.name));
        EXPECT_EQ(role.defaultsVersion, AppPermission::kDefaultsVersion);
    }
    EXPECT_EQ(names, (QStringList{"Accounts", "Admin", "Bar", "Payroll", "Shop Assistant", "Stock Manager"}));
}

// The four stored roles take different paths: a system role without a version, one at the current
// version, a custom role, and a system role whose name is not among the six defaults. Only the
// first should gain the defaults it lacks.
TEST_F(StaffProviders, TheUpgradeAddsOnlyDefaultsNewSinceTheRoleWasSeeded)
{
    QVariantList adminWithoutPos;
    for (const QString& key : AppPermission::allKeys())
        if (key != "pos")
            adminWithoutPos.append(key);
    const QString shopId = AppRole::systemRoleId("Shop Assistant");
    const QString adminId = AppRole::systemRoleId("Admin");
    const QVariantMap stored[] = {
        // Seeded before versions were recorded: it gets every current default once.
        {{"id", shopId}, {"name", "Shop Assistant"}, {"isSystem", true}, {"permissions", QVariantList{"settings", "orders"}}},
        // An administrator took "pos" away after seeding: it stays away.
        {{"id", adminId}, {"name", "Admin"}, {"isSystem", true}, {"permissions", adminWithoutPos},
            {"defaultsVersion", qint64(1)}},
        {{"id", "custom"}, {"name", "Cellar"}, {"isSystem", false}, {"permissions", QVariantList{}}},
        {{"id", "renamed"}, {"name", "Night Shift"}, {"isSystem", true}},
    };
    // The roles must be stored before signing in, because a store that is still empty would be
    // seeded with the six system roles instead.
    for (const QVariantMap& doc : stored)
        await(store->set(collection("app_roles/") + doc.value("id").toString(), doc));

    signIn();
    const QList<AppRole> roles = settledRoles();
    // Accounts, Bar, Payroll and Stock Manager are absent from the stored roles and stay absent:
    // one existing role is enough to prevent seeding.
    EXPECT_EQ(roles.size(), 4) << "a missing system role is not created again";

    const AppRole shop = AppRole::fromMap(roleDocument(shopId));
    EXPECT_EQ(shop.permissions.mid(0, 2), (QStringList{"settings", "orders"})) << "stored keys first, in their order";
    EXPECT_TRUE(shop.permissions.contains("pos"));
    // Builds the expected result independently: the two stored keys, then each default not already
    // among them.
    QStringList upgraded{"settings", "orders"};
    for (const QString& key : AppPermission::defaultsForRole("Shop Assistant"))
        if (!upgraded.contains(key))
            upgraded.append(key);
    // Compared as sets, since the order of the added keys is not fixed here; the order of the
    // stored ones was checked above.
    EXPECT_EQ(QSet<QString>(shop.permissions.begin(), shop.permissions.end()),
        QSet<QString>(upgraded.begin(), upgraded.end()))
        << "every current default once";
    EXPECT_EQ(shop.permissionCount(), upgraded.size());
    EXPECT_EQ(shop.defaultsVersion, 1);

    const AppRole admin = AppRole::fromMap(roleDocument(adminId));
    EXPECT_FALSE(admin.permissions.contains("pos"));
    EXPECT_EQ(admin.permissionCount(), adminWithoutPos.size()) << "nothing added, nothing lost";

    EXPECT_TRUE(AppRole::fromMap(roleDocument("custom")).permissions.isEmpty());
    // A custom role must not be stamped with a version either, as the upgrade concerns system
    // roles alone.
    EXPECT_FALSE(roleDocument("custom").contains("defaultsVersion"));
    // This role was stored without a permission list and has no defaults under its name, so it
    // ends with the dashboard alone.
    EXPECT_EQ(AppRole::fromMap(roleDocument("renamed")).permissions, QStringList{"dashboard"});

    // The next start finds every system role at the current version and writes nothing.
    const QVariantMap before = roleDocument(shopId);
    // The old container goes first, and the new one starts over the same store, so it meets the
    // documents the first run left behind.
    container.reset();
    start();
    container->notifier(authNotifierProvider).refresh();
    settledRoles();
    // Comparing the whole map shows a change in any field, not just in the permissions.
    EXPECT_EQ(roleDocument(shopId), before);
}

TEST_F(StaffProviders, AFailedUpgradeLeavesTheRolesInErrorAndIsLogged)
{
    // The document has a name but no id, which makes it unreadable as a role.
    await(store->set(collection("app_roles/broken"), {{"name", "No id"}}));
    signIn();
    keepRoles = container->listen(appRolesProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return container->read(appRolesProvider).hasError(); }));
    // An error without a value means nobody downstream can mistake a partial role list for a
    // complete one.
    EXPECT_FALSE(container->read(appRolesProvider).hasValue());
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("A role has no text \"id\"."));
}

// A notifier whose value is the one given, whatever the store says.
template <typename Base, typename Value>
class Fixed : public Base {
public:
    explicit Fixed(Value value) : value_(std::move(value)) {}
    // Does not touch the Ref, so the value depends on no other provider and never rebuilds because
    // of one.
    Value build(state::Ref&) override { return value_; }

private:
    Value value_;
};

// Overrides a notifier provider with a constant. The factory captures the value by copy, so it
// stays valid after this call returns and can serve a later build as well.
template <typename Base, typename Value>
state::ProviderOverride fixed(const state::NotifierProvider<Base>& provider, Value value)
{
    return state::overrideProvider(provider, std::function<std::unique_ptr<Base>(state::Ref&)>([value](state::Ref&) {
        return std::make_unique<Fixed<Base, Value>>(value);
    }));
}

// The rule behind the table: with nobody selected, every key is granted only when the staff list
// has loaded empty, no document was unreadable and the membership read succeeded. Any doubt gives
// the dashboard alone. With a user selected, the role's own keys count, unless an override grant
// applies.
TEST_F(StaffProviders, PermissionFallbacks)
{
    using Roles = state::AsyncValue<QList<AppRole>>;
    using Users = state::AsyncValue<QList<AppUser>>;
    // The second and third roles differ in one point that matters: "Nothing" has a list that is
    // empty and so grants nothing, while "Bare" has no list at all and falls back to the
    // dashboard.
    AppRole cashier{.id = "r-cash", .name = "Cashier", .permissions = {"pos", "voucher"}};
    AppRole empty{.id = "r-empty", .name = "Nothing", .permissions = {}};
    AppRole bare{.id = "r-bare", .name = "Bare", .hasPermissions = false};
    AppRole admin{.id = "r-admin", .name = "Admin", .permissions = {"settings", "userManagement", "pos"}};
    const QList<AppRole> loaded{cashier, empty, bare, admin};
    const QList<AppRole> adminWithoutList{cashier, AppRole{.id = "r-admin", .name = "Admin", .hasPermissions = false}};
    const Users noStaff = Users::data({});
    const Users staff = Users::data({AppUser{.id = "u1", .name = "Ann", .roleId = "r-cash"}});
    // Bob is inactive on purpose: holding the Admin role is enough to end an override grant,
    // whether or not he is active.
    const Users staffWithAdmin = Users::data({AppUser{.id = "u1", .name = "Ann", .roleId = "r-cash"},
        AppUser{.id = "u2", .name = "Bob", .roleId = "r-admin", .isActive = false}});
    const QSet<QString> all(AppPermission::allKeys().begin(), AppPermission::allKeys().end());
    const QSet<QString> dashboard{"dashboard"};
    const struct {
        const char* name;
        Users users;
        Roles roles;
        std::optional<QString> selectedRole; // none: nobody selected
        QSet<QString> expected;
        // These defaults describe the ordinary case, so a row names them only when it departs from
        // it.
        int unreadableStaff = 0;
        bool membershipUnread = false;
        bool overrideGrant = false;
    } cases[] = {
        {"nobody selected, a store without staff, roles loading", noStaff, Roles::loading(), std::nullopt, all},
        {"nobody selected, a store without staff, roles loaded", noStaff, Roles::data(loaded), std::nullopt, all},
        {"nobody selected while the staff list loads", Users::loading(), Roles::data(loaded), std::nullopt, dashboard},
        {"nobody selected after the staff list failed", Users::error("offline"), Roles::data(loaded), std::nullopt,
            dashboard},
        {"nobody selected after a staff list that had no one failed", noStaff.withError("refused"),
            Roles::data(loaded), std::nullopt, dashboard},
        {"nobody selected while staff users wait to be selected", staff, Roles::data(loaded), std::nullopt, dashboard},
        {"nobody selected, the one staff document is malformed", noStaff, Roles::data(loaded), std::nullopt, dashboard,
            1},
        {"nobody selected, the membership read failed", noStaff, Roles::data(loaded), std::nullopt, dashboard, 0, true},
        {"a user selected while the roles load", staff, Roles::loading(), "r-cash", dashboard},
        {"a user selected after the roles failed", staff, Roles::error("offline"), "r-cash", dashboard},
        {"a user selected and no roles stored", staff, Roles::data({}), "r-cash", dashboard},
        {"the role's keys", staff, Roles::data(loaded), "r-cash", {"pos", "voucher"}},
        {"the role's keys, also while the staff list reloads", Users::loading(), Roles::data(loaded), "r-cash",
            {"pos", "voucher"}},
        {"a role with an empty list", staff, Roles::data(loaded), "r-empty", {}},
        {"a role without a permission list", staff, Roles::data(loaded), "r-bare", dashboard},
        {"a role that is not found", staff, Roles::data(loaded), "r-gone", dashboard},
        {"the override's grant on a store without an Admin user: the Admin role's keys", staff, Roles::data(loaded),
            "r-cash", {"settings", "userManagement", "pos"}, 0, false, true},
        {"the grant with an Admin role without a list: every key", staff, Roles::data(adminWithoutList), "r-cash", all,
            0, false, true},
        {"the grant with no role named Admin: every key", staff, Roles::data({cashier}), "r-cash", all, 0, false, true},
        {"the grant ends once a user holds Admin, even an inactive one", staffWithAdmin, Roles::data(loaded), "r-cash",
            {"pos", "voucher"}, 0, false, true},
        {"the grant while the roles load", staff, Roles::loading(), "r-cash", dashboard, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A container of its own for each row keeps a selection or grant from leaking into the
        // next one.
        state::ProviderContainer local({
            fixed(appRolesProvider, c.roles),
            fixed(appUsersProvider, c.users),
            fixed(unreadableStaffProvider, c.unreadableStaff),
            fixed(membershipUnreadProvider, c.membershipUnread),
        });
        // The selected user carries the row's role, which may differ from Ann's role in the staff
        // list. The row with "r-empty" expects no keys although the list says "r-cash", so the
        // selection decides.
        if (c.selectedRole)
            local.notifier(currentAppUserProvider)
                .selectByOverride(AppUser{.id = "u1", .name = "Ann", .roleId = *c.selectedRole}, c.overrideGrant);
        EXPECT_EQ(local.read(currentPermissionsProvider), c.expected);
        // Any other selection ends the grant.
        local.notifier(currentAppUserProvider).select(std::nullopt);
        EXPECT_FALSE(local.read(adminOverrideGrantProvider));
    }
}

// Follows one staff list through signing in, saving, an unreadable document, removal and signing
// out. The steps build on each other and cannot be reordered.
TEST_F(StaffProviders, StaffUsersAreLiveWhileSignedInAndAnUnreadableOneIsLeftOutAndLoggedOnce)
{
    start();
    keepUsers = container->listen(appUsersProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedOut; }));
    EXPECT_TRUE(container->read(appUsersProvider).isData()) << "signed out: an empty list";
    signIn();
    ASSERT_TRUE(processUntil([&] { return container->read(appUsersProvider).isData(); }));

    // The reference stays usable because this test keeps the same container to its end.
    AppUsersNotifier& notifier = container->notifier(appUsersProvider);
    const AppUser bea{.id = "u-bea", .name = "bea", .pinHash = platform::PinHash::legacyDigest("1111"), .roleId = "r", .lastUpdated = now};
    const AppUser ann{.id = "u-ann", .name = "Ann", .pinHash = platform::PinHash::legacyDigest("2222"), .roleId = "r",
        .isActive = false, .lastUpdated = now};
    await(notifier.save(bea));
    await(notifier.save(ann));
    ASSERT_TRUE(processUntil([&] { return users().size() == 2; }));
    EXPECT_EQ(users()[0].name, "Ann") << "capitals sort first";
    // Compares the whole user, so each field that takes part in equality must survive the trip
    // through the store.
    EXPECT_EQ(users()[1], bea);

    const QString problem = "FIRESTORE app_users: the staff user u-bad is left out: A staff user has no text \"pinHash\".";
    // Written straight to the store, since a user without a PIN hash is exactly what the
    // notifier's save would not produce from these values.
    await(store->set(collection("app_users/u-bad"), {{"id", "u-bad"}, {"name", "Bad"}}));
    ASSERT_TRUE(processUntil([&] { return container->read(unreadableStaffProvider) == 1; }));
    EXPECT_EQ(users().size(), 2) << "the readable users stay listed";
    EXPECT_TRUE(container->read(appUsersProvider).isData());
    // Saving another user makes the list load anew while u-bad is still there, which is what could
    // log the problem a second time. Bea stays at index 1, after Ann.
    AppUser renamed = bea;
    renamed.name = "Bea";
    await(notifier.save(renamed));
    ASSERT_TRUE(processUntil([&] { return users()[1].name == "Bea"; }));
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_EQ(log.count(problem), 1) << "told once while the document stays as it is";

    // Only the unreadable one left: the store still has staff, so nobody gets every key.
    await(notifier.remove("u-ann"));
    await(notifier.remove("u-bea"));
    ASSERT_TRUE(processUntil([&] { return users().isEmpty(); }));
    EXPECT_EQ(container->read(unreadableStaffProvider), 1);
    // The visible list is empty, yet the count of unreadable documents is 1, so the store is not
    // treated as one without staff.
    EXPECT_EQ(container->read(currentPermissionsProvider), QSet<QString>{"dashboard"});
    await(store->remove(collection("app_users/u-bad")));
    ASSERT_TRUE(processUntil([&] { return container->read(unreadableStaffProvider) == 0; }));
    // With the last document gone the store truly has no staff, and with nobody selected every key
    // is granted again.
    EXPECT_EQ(container->read(currentPermissionsProvider).size(), AppPermission::allKeys().size());

    await(container->notifier(authNotifierProvider).signOut());
    ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedOut; }));
    // Signing out must empty the list rather than leave the previous session's users in it.
    EXPECT_TRUE(users().isEmpty());
}

// The upgrade is given the plain PIN. The result is read back from the store, and the name is
// checked to show that the rest of the user is kept.
TEST_F(StaffProviders, AnOldPinDigestIsReplacedBySaltedFormOfTheSamePin)
{
    signIn();
    AppUser cal{.id = "u-cal", .name = "Cal", .pinHash = platform::PinHash::legacyDigest("4826"), .roleId = "r", .lastUpdated = now};
    AppUsersNotifier& notifier = container->notifier(appUsersProvider);
    await(notifier.save(cal));
    await(notifier.upgradePinHash(cal.id, "4826"));
    const AppUser stored = AppUser::fromMap(await(store->get(collection("app_users/u-cal"))).data);
    EXPECT_FALSE(platform::PinHash::isLegacy(stored.pinHash));
    EXPECT_TRUE(AppUser::verifyPin("4826", stored.pinHash));
    EXPECT_EQ(stored.name, "Cal");
}

// Each recorded miss returns the tries left, so three misses give 2, 1 and 0, and 0 means locked.
TEST(PinAttempts, ThreeMissesLockForLongerEachTimeUntilACorrectPin)
{
    QDateTime now(QDate(2025, 1, 1), QTime(12, 0));
    // The clock captures the variable by reference, so assigning to it moves time for the counter.
    PinAttempts attempts([&] { return now; });
    EXPECT_EQ(attempts.recordMiss("ann"), 2);
    EXPECT_EQ(attempts.recordMiss("ann"), 1);
    EXPECT_EQ(attempts.recordMiss("bea"), 2) << "each user counts alone";
    EXPECT_EQ(attempts.recordMiss("ann"), 0);
    EXPECT_EQ(attempts.secondsLeft("ann"), 30);
    now = now.addMSecs(29500);
    // Half a second remains after 29.5 of 30 seconds and shows as 1: the remainder is rounded up,
    // so 0 appears only when the lockout is over.
    EXPECT_EQ(attempts.secondsLeft("ann"), 1);
    now = now.addMSecs(500);
    EXPECT_EQ(attempts.secondsLeft("ann"), 0);
    EXPECT_EQ(attempts.failedAttempts("ann"), 0) << "an ended lockout starts the count again";

    // After the first 30 seconds each lockout doubles, up to a ceiling: 480 would become 960 but
    // is held at 900, and stays there. The count of misses restarts after each lockout, but the
    // growth does not.
    const int expected[] = {60, 120, 240, 480, 900, 900};
    for (const int seconds : expected) {
        for (int i = 0; i < PinAttempts::kMaxAttempts; ++i)
            attempts.recordMiss("ann");
        EXPECT_EQ(attempts.secondsLeft("ann"), seconds);
        now = now.addSecs(seconds);
        EXPECT_EQ(attempts.secondsLeft("ann"), 0);
    }
    // Without this success the next lockout would again be 900 seconds.
    attempts.recordSuccess("ann");
    attempts.recordMiss("ann");
    attempts.recordMiss("ann");
    EXPECT_EQ(attempts.recordMiss("ann"), 0);
    EXPECT_EQ(attempts.secondsLeft("ann"), 30) << "a correct PIN ends the growth";
}

// Repeats the counting across restarts. Each new counter must pick up the misses, the running
// lockout and its growth from the box alone.
TEST_F(StaffProviders, WrongPinsAndLockoutsOutliveARestartUntilACorrectPin)
{
    // The box is opened before the container starts, so the counter can store its entries from the
    // first miss.
    await(boxes.open("device_info"));
    start();
    auto attempts = container->read(pinAttemptsProvider);
    EXPECT_EQ(attempts->recordMiss("ann"), 2);
    EXPECT_EQ(attempts->recordMiss("ann"), 1);
    EXPECT_EQ(attempts->recordMiss("bea"), 2);

    const auto restart = [&] {
        // The test's own handle is dropped along with the container, so the counter read
        // afterwards is a new one and not the old object kept alive.
        attempts.reset();
        container.reset();
        start();
        attempts = container->read(pinAttemptsProvider);
    };
    restart();
    EXPECT_EQ(attempts->failedAttempts("ann"), 2) << "a restart gives no fresh tries";
    // Two misses came before the restart, so this one is the third and locks.
    EXPECT_EQ(attempts->recordMiss("ann"), 0);
    restart();
    EXPECT_EQ(attempts->secondsLeft("ann"), 30) << "the lockout runs on";
    now = now.addSecs(30);
    EXPECT_EQ(attempts->secondsLeft("ann"), 0);
    for (int i = 0; i < PinAttempts::kMaxAttempts; ++i)
        attempts->recordMiss("ann");
    restart();
    // The first lockout was 30 seconds and the second is 60, although a restart lies between them.
    EXPECT_EQ(attempts->secondsLeft("ann"), 60) << "the lockouts keep growing";

    // A clock put back does not lock for longer than the longest lockout.
    now = now.addDays(-1);
    restart();
    EXPECT_EQ(attempts->secondsLeft("ann"), PinAttempts::kLongestLockoutSeconds);

    // Bea still has her one miss from the start. Her success removes her entry from the box and
    // must leave Ann's in place.
    attempts->recordSuccess("bea");
    restart();
    EXPECT_EQ(attempts->failedAttempts("bea"), 0);
    EXPECT_FALSE(boxes.box("device_info").contains(PinAttempts::kBoxKeyPrefix + "bea"));
    EXPECT_TRUE(boxes.box("device_info").contains(PinAttempts::kBoxKeyPrefix + "ann"));
}

TEST(PinAttempts, ABoxThatCannotBeUsedIsLoggedAndTheCountKeptForTheRun)
{
    QTemporaryDir dir;
    platform::BoxStore boxes;
    boxes.init(dir.path());
    platform::CrashLog::init();
    const auto logged = [] { return platform::CrashLog::readOrNull().value_or(QString()).count("=== pin-attempts ==="); };
    // The log may already hold such entries from earlier tests, so only the increase is compared.
    const qsizetype before = logged();
    const QDateTime now(QDate(2025, 1, 1), QTime(12, 0));
    PinAttempts attempts([&] { return now; }, boxes.box("device_info")); // never opened
    EXPECT_EQ(attempts.recordMiss("ann"), 2);
    // The count goes from 2 to 1 although nothing could be stored, so it is held in memory.
    EXPECT_EQ(attempts.recordMiss("ann"), 1);
    EXPECT_EQ(logged(), before + 1) << "logged once, not at every entry";
}

} // namespace

namespace {

// Two devices of one shop on the embedded store: this one and another over the same file.
class AdminRule : public StaffProviders {
protected:
    // The roles settle before the second device starts, so both find the system roles in the
    // shared store, and the ids that user() derives from role names exist there.
    void SetUp() override
    {
        StaffProviders::SetUp();
        signIn();
        settledRoles();
        // Must name the same file as the base fixture's store; otherwise the devices would never
        // see or conflict with each other's changes.
        other = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        device2.start({other, kStoreId, [this] { return now; }, nullptr, {},
            {state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth)}});
    }
    // The id doubles as the name, and the PIN hash is a mere filler because these tests never
    // verify a PIN.
    AppUser user(const QString& id, const QString& roleName, bool active = true) const
    {
        return AppUser{.id = id, .name = id, .pinHash = "x", .roleId = AppRole::systemRoleId(roleName), .isActive = active,
            .lastUpdated = now};
    }
    // Writes directly to the store, so no last-Admin check can refuse it. It overwrites the given
    // ids and leaves other users as they are.
    void seed(const QList<AppUser>& users)
    {
        for (const AppUser& u : users)
            await(store->set(collection("app_users/") + u.id, u.toMap()));
    }
    // Gives no value for a deleted user, which lets activeAdmins() skip that user.
    std::optional<AppUser> stored(const QString& id)
    {
        const auto doc = await(store->get(collection("app_users/") + id));
        return doc.exists ? std::optional(AppUser::fromMap(doc.data)) : std::nullopt;
    }
    // Looks at the three ids used by these tests; an Admin seeded under another id would not be
    // counted.
    int activeAdmins()
    {
        int count = 0;
        for (const char* id : {"ann", "dee", "bea"})
            if (const auto u = stored(id); u && u->isActive && u->roleId == AppRole::systemRoleId("Admin"))
                ++count;
        return count;
    }
    // The change on the device, awaited: whether it went through.
    using Change = std::function<QCoro::Task<>(AppUsersNotifier&)>;
    // Turns just the last-Admin refusal into false. Any other exception passes through and fails
    // the test, so it cannot pass for a proper refusal.
    static bool made(state::ProviderContainer& device, const Change& change)
    {
        try {
            await(change(device.notifier(appUsersProvider)));
            return true;
        } catch (const LastAdminError&) {
            return false;
        }
    }

    std::shared_ptr<platform::LocalDocumentStore> other;
    test::SecondDevice device2;
};

TEST_F(AdminRule, NoPathLeavesTheStoreWithoutAnActiveAdmin)
{
    const struct {
        const char* name;
        Change change;
        bool madeAlone; // with ann the only Admin
    } cases[] = {
        {"demote", [this](AppUsersNotifier& n) { return n.save(user("ann", "Shop Assistant")); }, false},
        {"deactivate", [this](AppUsersNotifier& n) { return n.save(user("ann", "Admin", false)); }, false},
        {"delete", [](AppUsersNotifier& n) { return n.remove("ann"); }, false},
        {"rename", [this](AppUsersNotifier& n) { return n.save(user("ann", "Admin")); }, true},
        {"another user's role", [this](AppUsersNotifier& n) { return n.save(user("bea", "Shop Assistant")); }, true},
    };
    // Seeding inside the loop restores all three users, whatever the previous row demoted or
    // deleted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed({user("ann", "Admin"), user("bea", "Bar"), user("dee", "Bar")});
        EXPECT_EQ(made(*container, c.change), c.madeAlone);
        // One Admin remains in either case: a refused change leaves ann as she was, and the
        // permitted ones do not take away her role.
        EXPECT_EQ(activeAdmins(), 1);
        // With dee an Admin as well, either device may make the change.
        seed({user("ann", "Admin"), user("bea", "Bar"), user("dee", "Admin")});
        EXPECT_TRUE(made(device2.container(), c.change));
    }
}

// Each change alone would be allowed, since the other Admin remains. Together they would leave
// none, so the device that commits later must be refused.
TEST_F(AdminRule, OfTwoAdminsDemotedAtOnceOnTwoDevicesOneStays)
{
    const struct {
        const char* name;
        Change first;
        Change second;
    } cases[] = {
        {"demote both", [this](AppUsersNotifier& n) { return n.save(user("ann", "Bar")); },
            [this](AppUsersNotifier& n) { return n.save(user("dee", "Bar")); }},
        {"delete and deactivate", [](AppUsersNotifier& n) { return n.remove("ann"); },
            [this](AppUsersNotifier& n) { return n.save(user("dee", "Admin", false)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed({user("ann", "Admin"), user("dee", "Admin")});
        // Both started before either has read the users.
        std::optional<bool> one;
        std::optional<bool> two;
        // The change is taken by value so that the coroutine keeps its own copy while suspended.
        // The outcome is a reference, which is valid because the test waits for both results
        // before the optionals go out of scope.
        const auto run = [](state::ProviderContainer& device, Change change, std::optional<bool>& outcome) -> QCoro::Task<> {
            try {
                co_await change(device.notifier(appUsersProvider));
                outcome = true;
            } catch (const LastAdminError&) {
                outcome = false;
            }
        };
        auto a = run(*container, c.first, one);
        auto b = run(device2.container(), c.second, two);
        // An empty optional means still running, while false means refused, so this waits for both
        // to finish whichever way they end.
        ASSERT_TRUE(processUntil([&] { return one && two; }, 20000));
        EXPECT_NE(*one, *two) << "exactly one goes through";
        EXPECT_EQ(activeAdmins(), 1);
    }
}

// The other device's change lands between this device's read and its write: the write
// is refused by the store, read again and judged on what the other left.
TEST_F(AdminRule, AChangeCommittedBetweenTheReadAndTheWriteIsJudgedAgain)
{
    seed({user("ann", "Admin"), user("dee", "Admin")});
    const auto roles = settledRoles();
    // Repositories are used directly here because the test needs its own check function to place
    // the other device's write at an exact moment.
    FirestoreAppUserRepository here(store, kStoreId);
    FirestoreAppUserRepository there(other, kStoreId);
    // Builds a check for one changed user. It compares the stored list with the same list after
    // the change, and aborts the save by throwing when the last active Admin would be lost.
    const auto refuseLoss = [roles](const AppUser& changed) {
        return [roles, changed](const QList<AppUser>& stored) {
            if (losesLastActiveAdmin(roles, stored, withUser(stored, changed)))
                throw LastAdminError();
        };
    };
    int reads = 0;
    const AppUser annDemoted = user("ann", "Bar");
    // On the first read the list still shows ann and dee as Admins. Dee is then demoted on the
    // other device, but the list in hand is stale, so ann's demotion passes the check. The write
    // fails and the second read shows ann as the only Admin, so the check throws.
    const auto check = [&](const QList<AppUser>& stored) {
        if (++reads == 1)
            await(there.saveChecked(user("dee", "Bar"), refuseLoss(user("dee", "Bar"))));
        refuseLoss(annDemoted)(stored);
    };
    EXPECT_THROW(await(here.saveChecked(annDemoted, check)), LastAdminError);
    // Two reads prove that the refusal came from the repeated check and not from the first one.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(stored("ann")->roleId, AppRole::systemRoleId("Admin"));
    EXPECT_EQ(stored("dee")->roleId, AppRole::systemRoleId("Bar"));
}

} // namespace
