/*
 * Checks the path from typed form text to a stored supplier, and from a supplier to the bank rules
 * made from its invoice patterns. A form is filled from a supplier with of(), edited field by
 * field, and turned back with build(), which also takes the stored supplier so that it can fall
 * back on stored values. Rules are derived from the built supplier and compared with those already
 * held to find what to save and delete. The remaining tests cover the helpers beneath: AWRS
 * references, pattern suggestion, number checks and pattern matching.
 */
#include "utils/suppliers/supplier_form.h"

#include "platform/crash_log.h"
#include "utils/suppliers/awrs_reference.h"
#include "utils/suppliers/invoice_ref_pattern.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(SupplierFormTest, NumbersAndBlanksBuildAsTheStoreHoldsThem)
{
    struct Case {
        const char* typed;
        std::optional<int> moq;
        std::optional<double> value;
    };
    // The same text is typed into both number fields, so the rows show where they differ: "2.5" is
    // a valid amount but no whole number of cases. Blanks around a number are ignored, while words
    // after it make it unusable.
    const Case cases[] = {{"12", 12, 12}, {" 6 ", 6, 6}, {"2.5", std::nullopt, 2.5}, {"6 cases", std::nullopt, std::nullopt},
        {"150.5", std::nullopt, 150.5}, {"", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SupplierForm form;
        form[FormText::name] = QStringLiteral("Acme");
        form[FormText::moq] = QString::fromLatin1(c.typed);
        form[FormText::moqValue] = QString::fromLatin1(c.typed);
        // With nullopt there is no stored supplier to fall back on, so unusable text leaves the
        // field unset.
        const Supplier s = form.build(QStringLiteral("s1"), std::nullopt);
        EXPECT_EQ(s.moq, c.moq) << c.typed;
        EXPECT_EQ(s.moqValue, c.value) << c.typed;
    }
    // Whole pounds are shown without decimals, but 100 must keep its own zeros. Zero shows as "0",
    // because a stored zero is not the same as no value.
    for (const auto& [value, text] : {std::pair{150.0, "150"}, {100.0, "100"}, {150.5, "150.5"}, {0.0, "0"}}) {
        Supplier s = Supplier::create(QStringLiteral("Acme"));
        s.moqValue = value;
        EXPECT_EQ(SupplierForm::of(s)[FormText::moqValue], QString::fromLatin1(text));
    }
}

TEST(SupplierFormTest, BlankReferencesKeepTheStoredOnesOtherIdentifiersClear)
{
    Supplier stored = Supplier::create(QStringLiteral("Acme"));
    // Stored in lower case on purpose: the expected value below is in capitals, so a kept
    // reference is normalised too.
    stored.awrsUrn = QStringLiteral("xmaw00000123456");
    stored.vatNumber = QStringLiteral("GB123");
    stored.legalName = QStringLiteral("Acme Ltd");
    stored.csvNameAliases = {QStringLiteral("ACME")};
    SupplierForm form = SupplierForm::of(stored);
    form[FormText::awrsUrn].clear();
    form[FormText::vatNumber].clear();
    // Blanks alone count as an empty field, and for the legal name that clears the stored value.
    form[FormText::legalName] = QStringLiteral("  ");
    const Supplier built = form.build(stored.id, stored);
    EXPECT_EQ(built.awrsUrn, "XMAW00000123456");
    EXPECT_EQ(built.vatNumber, "GB123");
    EXPECT_EQ(built.legalName, std::nullopt);
    // The aliases reach the built supplier from the stored one passed to build().
    EXPECT_EQ(built.csvNameAliases, stored.csvNameAliases);

    form[FormText::awrsUrn] = QStringLiteral("xm-aw 00000 654321");
    EXPECT_EQ(form.build(stored.id, stored).awrsUrn, "XMAW00000654321");
    // An expense type belongs to service suppliers. With the flag off, build() drops the type even
    // though the form still holds one.
    form.isService = false;
    form.expenseType = BankCategory::rent;
    EXPECT_EQ(form.build(stored.id, stored).expenseType, std::nullopt);
}

TEST(SupplierFormTest, AServiceSupplierHasOneRegexRulePerValidPatternUnderAStableId)
{
    Supplier s = Supplier::create(QStringLiteral("Ledger & Co"));
    s.isService = true;
    s.expenseType = BankCategory::professionalServices;
    // The second pattern has an unclosed group and yields no rule. The third is valid once
    // trimmed, so two rules come from three patterns.
    s.invoiceRefPatterns = {QStringLiteral("LED\\d+"), QStringLiteral("INV-(\\d"), QStringLiteral(" ACC\\d{4} ")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<SupplierBankRule> rules = supplierBankRules(s, now);
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[1].pattern, "ACC\\d{4}");
    for (const SupplierBankRule& rule : rules) {
        EXPECT_EQ(rule.category, BankCategory::professionalServices);
        EXPECT_EQ(rule.supplierId, s.id);
    }
    // Building the rules a minute later gives the same id, so the id does not depend on the time.
    // Saving again can therefore replace a rule instead of adding a twin.
    EXPECT_EQ(supplierBankRules(s, now.addSecs(60)).value(0).id, rules[0].id);
    EXPECT_NE(rules[0].id, rules[1].id);

    // No previous supplier means the rules are new. The later cases show that a new name leaves
    // the rules alone, while another expense type changes their category.
    EXPECT_TRUE(supplierBankRulesChanged(std::nullopt, s));
    EXPECT_FALSE(supplierBankRulesChanged(s, s));
    Supplier renamed = s;
    renamed.name = QStringLiteral("Ledger and Co");
    EXPECT_FALSE(supplierBankRulesChanged(s, renamed));
    Supplier moved = s;
    moved.expenseType = BankCategory::other;
    EXPECT_TRUE(supplierBankRulesChanged(s, moved));
    Supplier stock = s;
    stock.isService = false;
    EXPECT_TRUE(supplierBankRules(stock, now).isEmpty());
    // A new supplier that is not a service has no rules before or after, so there is nothing to
    // write.
    EXPECT_FALSE(supplierBankRulesChanged(std::nullopt, stock));
}

TEST(SupplierFormTest, ASaveDeletesTheRulesOfPatternsGoneAndKeepsWhenEachRuleWasMade)
{
    Supplier s = Supplier::create(QStringLiteral("Ledger & Co"));
    s.isService = true;
    s.expenseType = BankCategory::professionalServices;
    s.invoiceRefPatterns = {QStringLiteral("LED\\d+"), QStringLiteral("ACC\\d{4}")};
    // Two moments five months apart, so that a rule keeping its creation time cannot be confused
    // with one made now.
    const QDateTime made(QDate(2025, 1, 2), QTime(9, 0), Qt::UTC);
    const QDateTime now(QDate(2025, 6, 2), QTime(9, 0), Qt::UTC);
    const QList<SupplierBankRule> stored = supplierBankRules(s, made);
    // This rule points at the same supplier but has an id that does not come from a pattern. It is
    // held in every case below and no expected write touches it, even when the supplier stops
    // being a service.
    SupplierBankRule byHand{QStringLiteral("hand-made"), QStringLiteral("LEDGER DD"), BankCategory::other, s.id, made};
    const QList<SupplierBankRule> held = stored + QList<SupplierBankRule>{byHand};

    Supplier onePattern = s;
    onePattern.invoiceRefPatterns = {QStringLiteral("LED\\d+")};
    Supplier otherExpense = s;
    otherExpense.expenseType = BankCategory::other;
    Supplier stock = s;
    stock.isService = false;
    // The expected rules are copies of the stored ones with the category replaced, so they still
    // carry the earlier creation time.
    const auto rewritten = [&](BankCategory category) {
        QList<SupplierBankRule> rules = stored;
        for (SupplierBankRule& rule : rules)
            rule.category = category;
        return rules;
    };
    // Each case gives the supplier after the save and the expected writes: first the rules to
    // save, then the ids to delete.
    const struct {
        const char* name;
        Supplier after;
        SupplierBankRuleWrites writes;
    } cases[] = {
        {"nothing changed writes nothing", s, {}},
        {"a pattern taken away deletes its rule", onePattern, {{}, {stored[1].id}}},
        {"another expense type rewrites both, each keeping when it was made", otherExpense,
            {rewritten(BankCategory::other), {}}},
        {"no longer a service supplier deletes them all", stock, {{}, {stored[0].id, stored[1].id}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The held rules are compared with those the supplier should have now. An unchanged rule
        // is not written again just because the clock has moved on.
        EXPECT_EQ(supplierBankRuleWrites(c.after, held, now), c.writes);
    }
    EXPECT_TRUE(supplierBankRulesChanged(s, stock));
    const SupplierBankRuleWrites fresh = supplierBankRuleWrites(s, {}, now);
    ASSERT_EQ(fresh.save.size(), 2);
    EXPECT_EQ(fresh.save[0].createdAt, now) << "a new rule is made now";
}

TEST(SupplierFormTest, AwrsReferencesAreReadWithoutBlanksHyphensOrCase)
{
    // After clean-up a valid reference is XMAW and eleven digits. The refused ones have ten
    // digits, twelve digits, another first letter, or nothing at all.
    for (const auto& [text, valid] : {std::pair{"XMAW00000123456", true}, {"xm-aw00000 123456", true},
             {"XMAW0000012345", false}, {"XMAW000001234567", false}, {"YMAW00000123456", false}, {"", false}})
        EXPECT_EQ(isValidAwrsUrnFormat(QString::fromLatin1(text)), valid) << text;
    // Tabs are removed as well as spaces, and clean-up does not require a complete reference.
    EXPECT_EQ(normaliseAwrsUrn(QStringLiteral(" xm-aw\t0 ")), "XMAW0");
}

TEST(SupplierFormTest, InvoiceReferencePatternsAreSuggestedFromNumbersThatPaymentsQuote)
{
    // The first payment quotes the number in lower case, so the search for quotes ignores letter
    // case although the suggested pattern is in capitals.
    const QStringList paid = {QStringLiteral("FPO ledger co inv-1043"), QStringLiteral("CARD 1234")};
    struct Case {
        QStringList numbers;
        std::optional<QString> pattern;
    };
    // A suggestion needs at least two numbers with the same lettered prefix and nothing but digits
    // after it. Equal digit counts give an exact length, so 1001 and 1043 give \d{4}; 1001 and 99
    // give \d+. In that second case the payment quotes 1043, which is neither number, so it is the
    // shape that has to be quoted.
    const Case cases[] = {
        {{"INV-1001", "INV-1043"}, QStringLiteral("INV\\-\\d{4}")},
        {{"INV-1001", "INV-99"}, QStringLiteral("INV\\-\\d+")},
        {{"INV-1001"}, std::nullopt},
        {{"INV-1001", "CR-1002"}, std::nullopt},
        {{"1001", "1002"}, std::nullopt},
        {{"INV-1001", "INV-10A"}, std::nullopt},
        {{"ABC-1", "ABC-2"}, std::nullopt}, // no payment quotes it
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestInvoiceRefPattern(c.numbers, paid), c.pattern) << c.numbers.join(',').toStdString();
}

TEST(SupplierFormTest, ANumberThatCannotBeStoredIsRefusedAndTheStoredValueStands)
{
    const QString pounds = QStringLiteral("Enter an amount in pounds, e.g. 150 or 12.50");
    const QString cases = QStringLiteral("Enter a whole number of cases, at most 2147483647");
    struct Case {
        FormText field;
        const char* typed;
        std::optional<QString> problem;
    };
    // Amounts may have a pound sign and up to two decimals, but no sign or exponent. For whole
    // numbers 2147483647 is the last that fits an int. The 4294967300 days are 2^32 + 4 and would
    // become 4 if cut to 32 bits; twenty nines do not fit 64 bits either.
    const Case rows[] = {
        {FormText::moqValue, "150", std::nullopt},
        {FormText::moqValue, " 12.50 ", std::nullopt},
        {FormText::moqValue, "\u00a312.5", std::nullopt},
        {FormText::moqValue, ".5", std::nullopt},
        {FormText::moqValue, "", std::nullopt},
        {FormText::moqValue, "12.505", pounds},
        {FormText::moqValue, "about 150", pounds},
        {FormText::moqValue, "-5", pounds},
        {FormText::moqValue, "1e3", pounds},
        {FormText::moqValue, "999999999999", pounds}, // past the pence a double holds exactly
        {FormText::moq, "2147483647", std::nullopt},
        {FormText::moq, "2147483648", cases},
        {FormText::moq, "99999999999999999999", cases},
        {FormText::moq, "+6", cases},
        {FormText::leadTimeDays, "4294967300", QStringLiteral("Enter a whole number of days, at most 2147483647")},
        {FormText::name, "anything", std::nullopt},
    };
    // All three numbers start out set, so a refused text that cleared or changed one of them would
    // show.
    Supplier stored = Supplier::create(QStringLiteral("Acme"));
    stored.moq = 5;
    stored.moqValue = 150;
    stored.leadTimeDays = 3;
    for (const Case& row : rows) {
        const QString typed = QString::fromUtf8(row.typed);
        EXPECT_EQ(formTextProblem(row.field, typed), row.problem) << row.typed;
        SupplierForm form = SupplierForm::of(stored);
        form[row.field] = typed;
        form[FormText::baName] = QStringLiteral("Ann");
        const Supplier built = form.build(stored.id, stored);
        // Another field of the same save is kept either way.
        EXPECT_EQ(built.baContact.value_or(SupplierContact{}).name, "Ann") << row.typed;
        // All three are checked whichever field was typed in, so a refusal must not disturb its
        // neighbours either.
        if (row.problem) {
            EXPECT_EQ(built.moqValue, 150) << row.typed;
            EXPECT_EQ(built.moq, 5) << row.typed;
            EXPECT_EQ(built.leadTimeDays, 3) << row.typed;
        }
    }
    // One decimal means tens of pence: 12.5 is 1250, not 125 or 1205.
    EXPECT_EQ(minimumOrderPence(QStringLiteral("12.5")), 1250);
    // Eleven digits before the point still convert to the exact penny; the twelve-digit amount in
    // the table above is refused.
    EXPECT_EQ(minimumOrderPence(QStringLiteral("99999999999.99")), 9999999999999);
}

TEST(SupplierFormTest, PatternsCompileTrimmedAndAMatchPastTheEnginesLimitsIsNoMatch)
{
    EXPECT_EQ(compileInvoiceRefPattern(QStringLiteral(" INV-\\d+ ")).value_or(QRegularExpression()).pattern(), "INV-\\d+");
    EXPECT_FALSE(compileInvoiceRefPattern(QStringLiteral("INV-(")));
    // Blanks trim to an empty pattern, which would match any text, so it is refused like a broken
    // one.
    EXPECT_FALSE(compileInvoiceRefPattern(QStringLiteral("   ")));
    const QRegularExpression invoice = *compileInvoiceRefPattern(QStringLiteral("WC-\\d+"));
    EXPECT_TRUE(findsInvoiceRef(invoice, QStringLiteral("FPO KESTREL WC-53090")));
    EXPECT_FALSE(findsInvoiceRef(invoice, QStringLiteral("fpo kestrel wc-53090"))); // case-sensitive

    // Nested repetition over a long run backtracks past the engine's limits: no match,
    // logged once.
    platform::CrashLog::init();
    // The 40 letters can be split into groups in 2^39 ways from the first letter alone, and the
    // "!" makes each of them fail at "$".
    const QRegularExpression runaway = *compileInvoiceRefPattern(QStringLiteral("(a+)+$"));
    const QString text = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    EXPECT_FALSE(findsInvoiceRef(runaway, text));
    EXPECT_FALSE(findsInvoiceRef(runaway, text));
    // The same compiled pattern still works on short text after hitting the limit.
    EXPECT_TRUE(findsInvoiceRef(runaway, QStringLiteral("aaa")));
    // Two searches ran into the limit but the log has one line, so repeated matching does not
    // flood it.
    EXPECT_EQ(platform::CrashLog::readOrNull().value_or(QString()).count(QStringLiteral("(a+)+$ reached")), 1);
}
