#include "models/app_user.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(AppUser, Initials)
{
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {{"", "?"}, {"   ", "?"}, {"ann", "A"}, {" ann ", "A"}, {"ann lee", "AL"}, {"Ann Marie Lee", "AL"},
        {"ann  lee", "AL"}};
    for (const auto& c : cases)
        EXPECT_EQ(AppUser{.name = c.name}.initials(), c.initials) << '"' << c.name << '"';
}

TEST(AppUser, MissingFieldsTakeTheirDefaults)
{
    const AppUser user = AppUser::fromMap({{"name", "Ann"}}, "u1");
    EXPECT_EQ(user.id, "u1");
    EXPECT_TRUE(user.isActive);
    EXPECT_EQ(AppUser::fromMap(user.toMap()), user);
}
