// Local time: a change of TZ between two calls takes effect at once, whatever the calls
// remembered of earlier conversions.
#include "system/local_time.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <string>

#include "system/dos_time.h"

namespace {

// Restores TZ as it was after each test.
class LocalTime : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        had_tz_ = tz != nullptr;
        saved_ = tz ? tz : "";
    }
    void TearDown() override
    {
        if (had_tz_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_tz_ = false;
    std::string saved_;
};

// The hour of `t` in local time under TZ `tz` (null: unset).
int hour_under(const char* tz, time_t t)
{
    if (tz)
        setenv("TZ", tz, 1);
    else
        unsetenv("TZ");
    tm local{};
    local_time(t, &local);
    return local.tm_hour;
}

// 2024-03-01 12:00:00 UTC and an hour later.
constexpr time_t NOON = 1709294400;
constexpr time_t ONE = NOON + 3600;

TEST_F(LocalTime, ChangedZoneTakesEffectForTimesConvertedBefore)
{
    // Zone names quoted in <> may be long; these two differ only after 300 characters.
    const std::string far_a = "<" + std::string(300, 'A') + ">-5";
    const std::string far_b = "<" + std::string(300, 'A') + ">-3";
    struct Step {
        const char* tz;
        time_t t;
        int hour;
    } steps[] = {
        {"UTC0", NOON, 12},        {"UTC0", ONE, 13},         {"XYZ-5", NOON, 17},
        {"XYZ-5", ONE, 18},        {"UTC0", ONE, 13},         {"UTC0", NOON, 12},
        {"ABC+3", NOON, 9},        {"ABC+3", NOON, 9},        {"UTC0", NOON, 12},
        {far_a.c_str(), NOON, 17}, {far_a.c_str(), ONE, 18},  {far_b.c_str(), ONE, 16},
        {far_b.c_str(), NOON, 15}, {far_a.c_str(), NOON, 17}, {"UTC0", NOON, 12},
    };
    for (const Step& s : steps)
        EXPECT_EQ(hour_under(s.tz, s.t), s.hour) << s.tz << " at " << s.t;
}

TEST_F(LocalTime, UnsetZoneAndSetZoneAreToldApart)
{
    // Unset TZ reads the system's zone; set to that zone's own offset it would look the same,
    // so the system zone is compared against a zone that surely differs from it.
    int unset_hour = hour_under(nullptr, NOON);
    const char* other = unset_hour == 12 ? "XYZ-5" : "UTC0";
    int other_hour = unset_hour == 12 ? 17 : 12;
    EXPECT_EQ(hour_under(other, NOON), other_hour);
    EXPECT_EQ(hour_under(nullptr, NOON), unset_hour);
    EXPECT_EQ(hour_under(other, NOON), other_hour);
    EXPECT_EQ(hour_under("", NOON), 12) << "an empty TZ is UTC";
    EXPECT_EQ(hour_under(other, NOON), other_hour);
}

TEST_F(LocalTime, ZoneChangedInPlaceTakesEffect)
{
    // putenv keeps the caller's string: changing it changes TZ without a call.
    static char entry[] = "TZ=XYZ-5";
    putenv(entry);
    tm local{};
    local_time(NOON, &local);
    EXPECT_EQ(local.tm_hour, 17);
    entry[7] = '2';
    local_time(NOON, &local);
    EXPECT_EQ(local.tm_hour, 14);
    unsetenv("TZ");
}

TEST_F(LocalTime, DosTimeFollowsTheZone)
{
    setenv("TZ", "UTC0", 1);
    uint32_t utc = pack_dos_time(NOON);
    setenv("TZ", "XYZ-5", 1);
    uint32_t east = pack_dos_time(NOON);
    EXPECT_EQ(utc >> 11 & 0x1F, 12u);
    EXPECT_EQ(east >> 11 & 0x1F, 17u);
}

}  // namespace
