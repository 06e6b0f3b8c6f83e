/*
 * Checks the accounting settings form at two levels. The first tests call fieldsOf, foldedInto and
 * divisorProblem directly, turning a configuration into text fields and back without a window. The
 * later ones put a real AccountingSettingsBody on the till fixture, type into it, and compare what
 * the form shows, what accountingConfigProvider holds and what the stored document contains. Those
 * three can differ for a while, because the form edits its own working copy and saves finish
 * asynchronously, so the tests wait with processUntil before reading a result that a save has to
 * produce.
 */
#include "screens/finance/accounting/accounting_settings_body.h"
#include "screens/finance/accounting/accounting_settings_form.h"

#include "models/pos/pos_cart.h"
#include "providers/accounting_config_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "screens/pos/redeem_points_dialog.h"
#include "screens/pos/till_fixture.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using finance::AccountingSettingsBody;
using finance::AccountingSettingsFields;

namespace {

// Pins the default texts, then the way back from text to configuration. Tax rates are shown as
// percentages but held as fractions, so a main rate typed as 20 folds back to 0.2.
TEST(AccountingSettingsForm, TheFieldsShowTheSettingsAndFoldBackWhatReads)
{
    const AccountingSettingsFields shown = finance::fieldsOf(AccountingConfig());
    EXPECT_EQ(shown.shotsPer70cl, "26");
    EXPECT_EQ(shown.shotsPer50cl, "18");
    EXPECT_EQ(shown.priceDivisor, "10");
    EXPECT_EQ(shown.measureMl, "25");
    EXPECT_EQ(shown.mainRatePercent, "25");
    EXPECT_EQ(shown.smallRatePercent, "19");
    EXPECT_EQ(shown.smallProfitsLimit, "50000");
    EXPECT_EQ(shown.marginalUpperLimit, "250000");
    EXPECT_EQ(shown.manualOverride, "");
    EXPECT_EQ(shown.loyaltyPointValue, "0");
    EXPECT_EQ(shown.tastingShotsPerPerson, "1.5");
    EXPECT_EQ(shown.tastingPricePerPerson, "0");
    EXPECT_EQ(shown.employeePercent, "5");
    EXPECT_EQ(shown.barName, "Brindle's Bar");

    // The override of 5000 lets the rows tell a removed value from a kept one. The 35cl entry has
    // no text field, so it shows that folding rebuilds the shot table from the 70cl and 50cl
    // counts alone.
    AccountingConfig current;
    current.corpTaxManualOverride = 5000;
    current.barPricing.sizeShots = {{70, 26}, {50, 18}, {35, 13}};
    // One edit and its outcome: type changes the texts, expected changes the configuration they
    // should fold into. An empty expected means the typed text must leave the settings as they
    // were.
    struct Row {
        const char* name;
        std::function<void(AccountingSettingsFields&)> type;
        std::function<void(AccountingConfig&)> expected;
    };
    // Blank and unreadable texts are different cases for the override: a blank one clears it,
    // while "1.2.3" keeps the 5000. A blank bar name, by contrast, keeps the old name.
    const std::vector<Row> rows = {
        {"as shown, only the shot table changes", [](AccountingSettingsFields&) {},
            [](AccountingConfig& c) { c.barPricing.sizeShots = {{70, 26}, {50, 18}}; }},
        {"an emptied override is removed", [](AccountingSettingsFields& f) { f.manualOverride = " "; },
            [](AccountingConfig& c) { c.corpTaxManualOverride.reset(); }},
        {"an override that does not read is kept", [](AccountingSettingsFields& f) { f.manualOverride = "1.2.3"; }, {}},
        {"a rate typed as a percentage", [](AccountingSettingsFields& f) { f.mainRatePercent = " 20 "; },
            [](AccountingConfig& c) { c.corpTaxMainRate = 0.2; }},
        {"an empty bar name keeps the name", [](AccountingSettingsFields& f) { f.barName = "  "; }, {}},
        {"a new bar tag, trimmed", [](AccountingSettingsFields& f) { f.barTag = " snug "; },
            [](AccountingConfig& c) { c.barIdentity.barTag = "snug"; }},
        {"no shots is no count", [](AccountingSettingsFields& f) { f.shotsPer70cl = "0"; }, {}},
        {"new counts", [](AccountingSettingsFields& f) { f.shotsPer70cl = "28"; f.shotsPer50cl = "20"; },
            [](AccountingConfig& c) { c.barPricing.sizeShots = {{70, 28}, {50, 20}}; }},
        {"a point value", [](AccountingSettingsFields& f) { f.loyaltyPointValue = "0.01"; },
            [](AccountingConfig& c) { c.loyaltyRedemptionRate = 0.01; }},
        {"a point value worth more than a point may be", [](AccountingSettingsFields& f) { f.loyaltyPointValue = "250"; }, {}},
        {"a pension percent", [](AccountingSettingsFields& f) { f.employerPercent = "4.5"; f.pensionProvider = " NEST "; },
            [](AccountingConfig& c) {
                // Pension percentages are held as typed, 4.5 for 4.5%, unlike the corporation tax
                // rates, which are divided by 100.
                c.pension.employerPercent = 4.5;
                c.pension.providerName = "NEST";
            }},
        {"a divisor that does not read", [](AccountingSettingsFields& f) { f.priceDivisor = "."; }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AccountingSettingsFields typed = finance::fieldsOf(current);
        row.type(typed);
        AccountingConfig expected = current;
        // Set before the row's own change, because folding drops the 35cl entry in every row; a
        // row with new counts then overwrites this table.
        expected.barPricing.sizeShots = {{70, 26}, {50, 18}};
        if (row.expected)
            row.expected(expected);
        EXPECT_EQ(finance::foldedInto(current, typed), expected);
    }
}

// Puts five unreadable texts into each of the 14 number fields, 70 folds in all, and expects the
// old value to survive each time. The divisor gets a second table, since zero reads as a number
// and still may not be saved.
TEST(AccountingSettingsForm, NumberFieldsTakeOnlyDigitsAndThePointAndTheDivisorNotZero)
{
    using Field = QString AccountingSettingsFields::*;
    const struct {
        const char* name;
        Field field;
    } numberFields[] = {{"employee %", &AccountingSettingsFields::employeePercent},
        {"employer %", &AccountingSettingsFields::employerPercent},
        {"shot price divisor", &AccountingSettingsFields::priceDivisor},
        {"shots per 70cl", &AccountingSettingsFields::shotsPer70cl},
        {"shots per 50cl", &AccountingSettingsFields::shotsPer50cl},
        {"measure", &AccountingSettingsFields::measureMl},
        {"main rate", &AccountingSettingsFields::mainRatePercent},
        {"small profits rate", &AccountingSettingsFields::smallRatePercent},
        {"small profits limit", &AccountingSettingsFields::smallProfitsLimit},
        {"marginal upper limit", &AccountingSettingsFields::marginalUpperLimit},
        {"manual override", &AccountingSettingsFields::manualOverride},
        {"loyalty point value", &AccountingSettingsFields::loyaltyPointValue},
        {"tasting shots", &AccountingSettingsFields::tastingShotsPerPerson},
        {"tasting price", &AccountingSettingsFields::tastingPricePerPerson}};
    AccountingConfig current;
    current.corpTaxManualOverride = 5000;
    AccountingConfig unchanged = current;
    unchanged.barPricing.sizeShots = {{70, 26}, {50, 18}};
    for (const auto& field : numberFields) {
        for (const char* text : {"-12", "abc", "+5", "1,5", "1e3"}) {
            SCOPED_TRACE(std::string(field.name) + " typed " + text);
            AccountingSettingsFields typed = finance::fieldsOf(current);
            typed.*field.field = QString::fromLatin1(text);
            EXPECT_EQ(finance::foldedInto(current, typed), unchanged);
        }
    }
    // Here refused means that divisorProblem returns a message, and saved is the divisor after
    // folding. The two are separate: "0" is refused and keeps 10, while "." raises no message and
    // keeps 10 as well.
    const struct {
        const char* name;
        const char* divisor;
        bool refused;
        double saved;
    } divisors[] = {{"0", "0", true, 10}, {"0.0", "0.0", true, 10}, {"a point alone does not read", ".", false, 10},
        {"2.5", "2.5", false, 2.5}, {"12", "12", false, 12}};
    for (const auto& row : divisors) {
        SCOPED_TRACE(row.name);
        AccountingSettingsFields typed = finance::fieldsOf(current);
        typed.priceDivisor = QString::fromLatin1(row.divisor);
        EXPECT_EQ(finance::divisorProblem(typed.priceDivisor).has_value(), row.refused);
        EXPECT_EQ(finance::foldedInto(current, typed).barPricing.priceDivisor, row.saved);
    }
}

// Runs the settings form on the till's container and store, so a setting saved in the form can be
// followed into a sale. The form was built on a reference to the container, so TearDown deletes it
// before the base fixture takes its own parts down; a test that opened no form deletes a null
// pointer, which does nothing.
class AccountingSettingsScreenTest : public TillFixture {
protected:
    void TearDown() override
    {
        delete body;
        TillFixture::TearDown();
    }
    QString documentPath() const { return collection("config/accounting"); }
    QVariantMap stored() { return await(store->get(documentPath())).data; }

    // Waits for settings that read whole, so typing starts on loaded values rather than on
    // defaults. A document that reads only in part needs its own wait, as the partly read test
    // has.
    AccountingSettingsBody* open()
    {
        body = new AccountingSettingsBody(*container, &window);
        window.resize(900, 1400);
        window.show();
        EXPECT_TRUE(processUntil([&] { return container->read(accountingConfigProvider).isWhole(); }));
        return body;
    }
    // Selecting everything first makes the keys replace the old text instead of adding to it. Real
    // key events also pass through the field's editing signals, which setText would skip. The
    // field is looked up by its visible label.
    void type(const QString& field, const QString& text)
    {
        QLineEdit* edit = body->field(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    AccountingSettingsBody* body = nullptr;
};

TEST_F(AccountingSettingsScreenTest, APointValueSetHereLetsTheTillRedeemPoints)
{
    open();
    type("Loyalty point value (\u00A3 per point)", "0.01");
    EXPECT_TRUE(body->isDirty());
    body->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return container->read(accountingConfigProvider).config.loyaltyRedemptionRate == 0.01; }));
    // The provider's new value and the form's clean state are awaited separately, and the stored
    // document is read only once both hold.
    ASSERT_TRUE(processUntil([&] { return !body->isDirty(); }));
    EXPECT_EQ(stored()["loyaltyRedemptionRate"], 0.01);

    addGin(20.0);
    attachWithAccount(kAnn, "Ann", 250);
    showPanel(CartSection::full, true);
    press("loyaltyChip");
    auto* redeem = openDialog<pos::RedeemPointsDialog>();
    ASSERT_NE(redeem, nullptr);
    ASSERT_NE(redeem->amountField(), nullptr) << "a point value is set";
    // At 0.01 pounds a point, 2.50 pounds costs 2.50 / 0.01 = 250 points, and the cart holds the
    // same sum as 250 pence.
    redeem->amountField()->setText("2.50");
    redeem->submit();
    ASSERT_TRUE(processUntil([&] { return cart().state().redeemPence == 250; }));
    EXPECT_EQ(cart().state().redeemPointsSpent, 250);
}

TEST_F(AccountingSettingsScreenTest, TypingKeepsTheFormFromOutsideChangesAndAChoiceSavesBoth)
{
    await(store->set(documentPath(), {{"barPricing", QVariantMap{{"priceDivisor", qint64(12)}}}}));
    restart({});
    open();
    EXPECT_EQ(body->field("Shot price divisor (\u00F7)")->text(), "12");
    type("Shots per 70cl", "24");
    // Written behind the form's back while a typed count is unsaved. The provider picks up the 15
    // on reload, but the working copy must keep its 12 and its old cash mode.
    await(store->set(documentPath(), {{"barPricing", QVariantMap{{"priceDivisor", qint64(15)}}}, {"cashMode", "onSaleReconcile"}}));
    container->notifier(accountingConfigProvider).reload();
    ASSERT_TRUE(processUntil([&] { return container->read(accountingConfigProvider).config.barPricing.priceDivisor == 15; }));
    EXPECT_EQ(body->field("Shot price divisor (\u00F7)")->text(), "12") << "a dirty form ignores outside changes";
    EXPECT_EQ(body->field("Shots per 70cl")->text(), "24");
    EXPECT_EQ(body->workingCopy()->cashMode, CashMode::onDeposit);

    // Choosing an option saves at once, without the button, and it saves the whole working copy:
    // the typed 24 goes along, and the form's 12 replaces the 15 written outside.
    body->option("POS + Shopify orders")->click();
    // The form counts as clean straight after the click, before the write is known to have landed;
    // a refused write makes it dirty again, as the next test shows.
    EXPECT_FALSE(body->isDirty());
    ASSERT_TRUE(processUntil([&] { return stored()["revenueSource"] == "posAndShopify"; }));
    EXPECT_EQ(stored()["barPricing"].toMap()["sizeShots"].toMap()["70"], qint64(24)) << "the typed count is saved with the choice";
    EXPECT_EQ(stored()["barPricing"].toMap()["priceDivisor"], 12.0);
}

TEST_F(AccountingSettingsScreenTest, AZeroDivisorIsRefusedBesideItsFieldAndARefusedChoiceSaysSo)
{
    // The form writes through the refusing wrapper, while stored() reads from the store beneath it
    // and so shows what really arrived.
    auto refusing = std::make_shared<RefusingStore>(store);
    restart({state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing)});
    open();
    EXPECT_FALSE(body->divisorProblemNote()->isVisibleTo(body));
    type("Shot price divisor (\u00F7)", "0");
    EXPECT_TRUE(body->divisorProblemNote()->isVisibleTo(body));
    EXPECT_TRUE(body->divisorProblemNote()->text().startsWith("The divisor must be above 0"));
    type("Measure (ml)", "35");
    // A zero divisor does not block the save: the measure of 35 is written, and the divisor keeps
    // its last good value of 10.
    body->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return stored()["barPricing"].toMap()["measureMl"] == qint64(35); }));
    EXPECT_EQ(stored()["barPricing"].toMap()["priceDivisor"], 10.0);

    // A choice saved at once whose write is refused says so, and the button can save it again.
    ASSERT_TRUE(processUntil([&] { return !body->isDirty(); }));
    refusing->refuse("config/accounting");
    body->option("POS + Shopify orders")->click();
    ASSERT_TRUE(processUntil([&] {
        for (const QLabel* label : window.findChildren<QLabel*>("transientMessage"))
            if (label->text() == "Save failed: " + RefusingStore::kRefused)
                return true;
        return false;
    }));
    EXPECT_TRUE(body->isDirty());
    EXPECT_TRUE(body->saveButton()->isEnabled());
    EXPECT_EQ(stored()["revenueSource"], "bankLedger") << "the default, as the refused write left it";
    // Nothing lifts the refusal in between, so it covers a single write, and this second save of
    // the same choice is expected to go through.
    body->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return stored()["revenueSource"] == "posAndShopify"; }));
}

TEST_F(AccountingSettingsScreenTest, SettingsPartlyReadSayWhichFieldAndSaveWhatIsShown)
{
    await(store->set(documentPath(), {{"loyaltyRedemptionRate", 0.02}, {"barPricing", QVariantMap{{"priceDivisor", "ten"}}}}));
    restart({});
    // Built here rather than through open(), which waits for settings that read whole; the text
    // "ten" in place of a number makes that impossible.
    body = new AccountingSettingsBody(*container, &window);
    window.show();
    ASSERT_TRUE(processUntil([&] { return !container->read(accountingConfigProvider).problem.isEmpty(); }));
    EXPECT_TRUE(body->loadNote()->isVisibleTo(body));
    EXPECT_TRUE(body->loadNote()->text().startsWith("Some accounting settings could not be read and show their defaults (barPricing: "));
    EXPECT_EQ(body->field("Loyalty point value (£ per point)")->text(), "0.02");
    EXPECT_EQ(body->field("Shot price divisor (÷)")->text(), "10");
    type("Measure (ml)", "35");
    body->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return stored()["barPricing"].toMap()["measureMl"] == qint64(35); }));
    // Saving writes the default that was shown over the unreadable text, while the point value
    // that did read is kept. After that the note has nothing left to report and goes.
    EXPECT_EQ(stored()["barPricing"].toMap()["priceDivisor"], 10.0);
    EXPECT_EQ(stored()["loyaltyRedemptionRate"], 0.02);
    EXPECT_FALSE(body->loadNote()->isVisibleTo(body));
}

TEST_F(AccountingSettingsScreenTest, ThePensionFieldsShowWithTheSchemeAndItsMinimumIsWatched)
{
    open();
    EXPECT_FALSE(body->pensionFields()->isVisibleTo(body));
    // Unlike the revenue choice, the pension switch only marks the form dirty, and the document
    // gains no pension entry until the button is pressed.
    body->pensionSwitch()->click();
    EXPECT_TRUE(body->pensionFields()->isVisibleTo(body));
    EXPECT_TRUE(body->isDirty());
    EXPECT_FALSE(stored().contains("pension")) << "saved only with the button";
    EXPECT_FALSE(body->minimumWarning()->isVisibleTo(body));
    // The low percentage is saved past the form, which is dirty from the switch and therefore
    // keeps its own copy. A warning computed from the provider's settings would show here.
    AccountingConfig low = container->read(accountingConfigProvider).config;
    low.pension.employerPercent = 2;
    await(container->notifier(accountingConfigProvider).save(low));
    EXPECT_FALSE(body->minimumWarning()->isVisibleTo(body)) << "the warning follows the working copy";
}

} // namespace
