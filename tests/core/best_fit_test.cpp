// Choosing our own address for a destination.
#include "core/best_fit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/core_test_util.h"

namespace {

// The code under test reads its AKAs from the global cf, so each test installs its own list there
// and TearDown frees it before the next one.
class BestFitTest : public testing::Test {
protected:
    // Sorting is off (0), so the AKAs stay in the order given. The order matters because the first
    // fitting AKA wins.
    void use_akas(const std::vector<const char*>& akas)
    {
        free_config_lists(&cf);
        cf.akas = make_list(akas, 0);
    }
    void TearDown() override { free_config_lists(&cf); }
};

struct FitCase {
    std::vector<const char*> akas;
    const char* dest;
    const char* chosen;
};

class BestFitAddrTest : public BestFitTest, public testing::WithParamInterface<FitCase> {};

TEST_P(BestFitAddrTest, ChoosesByZoneAndDomain)
{
    const FitCase& c = GetParam();
    use_akas(c.akas);
    Address dest = addr(c.dest);
    Address* fit = best_fit_addr(&dest);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(text_of(*fit), c.chosen);
}

// The first AKA is in zone 2, which keeps a zone match apart from the fallback: 1:234/5 passes
// over it to 1:2/2, while 4:1/1 matches no zone and gets the first AKA.
const std::vector<const char*> kPlain = {"2:1/1", "1:2/2", "1:3/3"};
// An AKA without a domain serves an unlisted one: 1:9/9@thirdnet gets 1:3/3. A domain alone is not
// enough: 2:9/9@othernet falls back to the first AKA, not to 1:2/2@othernet.
const std::vector<const char*> kDomains = {"1:1/1@fidonet", "1:2/2@othernet", "1:3/3",
                                           "2:5/5@fidonet"};

INSTANTIATE_TEST_SUITE_P(Akas, BestFitAddrTest,
                         testing::Values(FitCase{kPlain, "1:234/5", "1:2/2"},
                                         FitCase{kPlain, "4:1/1", "2:1/1"},
                                         FitCase{kPlain, "2:999/9.9", "2:1/1"},
                                         FitCase{kDomains, "1:9/9@othernet", "1:2/2@othernet"},
                                         FitCase{kDomains, "1:9/9@thirdnet", "1:3/3"},
                                         FitCase{kDomains, "1:9/9", "1:1/1@fidonet"},
                                         FitCase{kDomains, "2:9/9@othernet", "1:1/1@fidonet"},
                                         FitCase{kDomains, "2:9/9@fidonet", "2:5/5@fidonet"}));

TEST_F(BestFitTest, DomainsCompareWithoutCase)
{
    use_akas(kDomains);
    Address dest = addr("1:9/9");
    // Written straight into the field, so the mixed case reaches the comparison whatever the
    // address parser does with case.
    std::strcpy(dest.domain, "OtherNet");
    EXPECT_EQ(text_of(*best_fit_addr(&dest)), "1:2/2@othernet");
}

TEST_F(BestFitTest, NoAkaGivesNull)
{
    use_akas({});
    Address dest = addr("1:9/9");
    EXPECT_EQ(best_fit_addr(&dest), nullptr);
    EXPECT_EQ(best_fit_net(9), nullptr);
}

TEST_F(BestFitTest, NetChoosesFirstAkaOfThatNet)
{
    use_akas({"2:5/1", "1:2/2", "3:2/7", "1:5/5"});
    // Net 5 is in 2:5/1 and 1:5/5, and the earlier one wins. The 7 occurs only as a node number,
    // so it must not match.
    const std::pair<int, const char*> cases[] = {{2, "1:2/2"}, {5, "2:5/1"}, {7, nullptr}};
    for (const auto& [net, chosen] : cases) {
        Address* fit = best_fit_net(net);
        if (chosen) {
            ASSERT_NE(fit, nullptr) << net;
            EXPECT_EQ(text_of(*fit), chosen);
        } else {
            EXPECT_EQ(fit, nullptr) << net;
        }
    }
}

}  // namespace
