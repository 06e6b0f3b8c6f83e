/*
 * Turns a canned company lookup into a stored record, writes the record to a map, reads it back
 * and rebuilds the lookup from it. The first test takes a full answer along that path and then
 * settles which company number wins. The second sends an empty answer down it, then reads a
 * hand-written map full of wrong kinds, which must give defaults rather than fail.
 */
#include "models/suppliers/company_record.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The 250 ms are there to be lost: a record that cut the time to whole seconds would fail the
// fetchedAt check.
const QDateTime kFetched(QDate(2026, 3, 2), QTime(9, 30, 5, 250));

// One officer is in office with a padded, mixed-case name, one has resigned and one has no name,
// which gives the officer keys their separate cases.
CompanyLookupResult answer()
{
    return CompanyLookupResult::fromJson({{"companyNumber", "SC123456"},
        {"profile",
            QVariantMap{{"company_name", "Kestrel Wines Ltd"}, {"company_status", "active"}, {"type", "ltd"},
                {"date_of_creation", "2010-05-04"}, {"registered_office_address", QVariantMap{{"address_line_1", "1 Quay St"}}},
                {"sic_codes", QVariantList{"46342"}}, {"accounts", QVariantMap{{"next_due", "2026-12-31"}}},
                {"confirmation_statement", QVariantMap{{"next_due", "2026-06-01"}}}}},
        {"officers",
            QVariantList{QVariantMap{{"name", " FINCH, Ada "}, {"officer_role", "Director"}, {"appointed_on", "2010-05-04"},
                             {"nationality", "British"}, {"occupation", "Vintner"}, {"country_of_residence", "Scotland"}},
                QVariantMap{{"name", "WREN, Bo"}, {"officer_role", "secretary"}, {"resigned_on", "2019-01-31"}},
                QVariantMap{{"officer_role", "corporate-director"}}}},
        {"accounts",
            QVariantMap{{"available", true}, {"currency", "GBP"},
                {"periods", QVariantList{QVariantMap{{"madeUpTo", "2024-03-31"}, {"turnover", 1250000.5},
                                             {"netAssets", 5000}, {"averageEmployees", 12}, {"source", "xbrl"}}}}}},
        {"watched", true}});
}

TEST(CompanyRecord, FromALookupItKeepsOfficersInOfficeAsKeysAndRoundTrips)
{
    const CompanyRecord record = CompanyRecord::fromLookup("sc123456", kFetched, answer(), "s1");
    EXPECT_EQ(record.supplierId, "s1");
    EXPECT_EQ(record.companyNumber, "SC123456");
    EXPECT_EQ(record.fetchedAt, kFetched);
    // A key is the trimmed, lower-cased name, a bar and the lower-cased role, so " FINCH, Ada " as
    // "Director" gives "finch, ada|director". The resigned officer gets no key but stays in
    // officers, and a missing name leaves nothing before the bar.
    EXPECT_EQ(record.officerKeys, QStringList({"finch, ada|director", "|corporate-director"}));
    EXPECT_EQ(record.officers.size(), 3);
    EXPECT_EQ(CompanyRecord::fromMap(record.toMap()), record);

    const QVariantMap map = record.toMap();
    EXPECT_EQ(map.value("dateOfCreation"), "2010-05-04T00:00:00.000");
    const QVariantMap officer = map.value("officers").toList().at(1).toMap();
    EXPECT_EQ(officer, (QVariantMap{{"name", "WREN, Bo"}, {"officer_role", "secretary"}, {"resigned_on", "2019-01-31T00:00:00.000"}}));
    const QVariantMap period = map.value("accounts").toMap().value("periods").toList().at(0).toMap();
    EXPECT_EQ(period.value("turnover").typeId(), QMetaType::Double);
    // QVariant equality converts between number types, so this compares the value under the
    // renamed key, netAssets to net_assets; typeId above compares the type.
    EXPECT_EQ(period.value("net_assets"), QVariant::fromValue<qint64>(5000));
    EXPECT_EQ(period.value("average_employees"), QVariant::fromValue<qint64>(12));

    const CompanyLookupResult shown = record.toLookupResult();
    CompanyLookupResult expected = answer();
    // The watched flag does not pass through the record, and the record's single number fills both
    // the answer and its profile.
    expected.watched = false;
    expected.profile.companyNumber = "SC123456";
    EXPECT_EQ(shown, expected);

    // The number comes from the answer, else its profile, else the one looked up.
    CompanyLookupResult noNumber = answer();
    noNumber.companyNumber.reset();
    noNumber.profile.companyNumber = "SC999999";
    EXPECT_EQ(CompanyRecord::fromLookup("sc1", kFetched, noNumber, "s1").companyNumber, "SC999999");
    noNumber.profile.companyNumber.reset();
    // The looked-up number is used as given: "sc1" is not put into capitals.
    EXPECT_EQ(CompanyRecord::fromLookup("sc1", kFetched, noNumber, "s1").companyNumber, "sc1");
}

TEST(CompanyRecord, EmptyListsAreLeftOutAndStoredRecordsReadLeniently)
{
    const CompanyRecord bare = CompanyRecord::fromLookup("01234567", kFetched, CompanyLookupResult::fromJson({}), "s2");
    const QVariantMap map = bare.toMap();
    EXPECT_FALSE(map.contains("officers") || map.contains("officerKeys") || map.contains("sicCodes"));
    EXPECT_EQ(map.value("accounts").toMap(), (QVariantMap{{"available", false}, {"periods", QVariantList()}}));
    EXPECT_EQ(CompanyRecord::fromMap(map), bare);

    // A wrong kind costs no more than its own value. Of the SIC codes " 46342 " is trimmed, the
    // blanks go and so does 47250, being a number rather than text.
    const CompanyRecord odd = CompanyRecord::fromMap({{"supplierId", "s3"}, {"fetchedAt", 5},
        {"sicCodes", QVariantList{" 46342 ", "", 47250, "  "}}, {"officerKeys", "not a list"},
        {"officers", QVariantList{"not an officer", QVariantMap{{"name", "FINCH, Ada"}}}}, {"accounts", "none"},
        {"dateOfCreation", QVariantMap()}});
    EXPECT_EQ(odd.fetchedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(odd.profile.sicCodes, QStringList{"46342"});
    EXPECT_TRUE(odd.officerKeys.isEmpty());
    ASSERT_EQ(odd.officers.size(), 1);
    EXPECT_EQ(odd.officers[0].name, "FINCH, Ada");
    EXPECT_EQ(odd.accounts, CompanyAccounts{});
    EXPECT_EQ(odd.profile.dateOfCreation, std::nullopt);
    EXPECT_EQ(odd.toLookupResult().companyNumber, std::nullopt);
}

} // namespace
