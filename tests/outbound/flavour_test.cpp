// Flavour letters as attach flags and as netmail attribute bits.
#include "outbound/flavour.h"

#include <gtest/gtest.h>

#include "netmail/msg.h"
#include "outbound/attach.h"

namespace {

struct FlavourCase {
    // An int rather than a char, so that a row can carry bits above the low byte: 0x100 | 'C' is
    // 0x143.
    int letter;
    uint16_t file_type;
    uint16_t mail_type;
};

class FlavourTest : public ::testing::TestWithParam<FlavourCase> {};

TEST_P(FlavourTest, TranslatesTheLetter)
{
    const FlavourCase& c = GetParam();
    // The same letter goes through both translations, and a letter without a flavour must give 0
    // in each.
    EXPECT_EQ(translate_file_type(c.letter), c.file_type);
    EXPECT_EQ(translate_mail_type(c.letter), c.mail_type);
}

// Matching is case-sensitive, so 'c', 'd' and 'h' give 0 just like 'N' and 0. In the last row
// 0x4400 | 'D' is 0x4444, whose low byte 0x44 is still 'D'.
INSTANTIATE_TEST_SUITE_P(Letters, FlavourTest,
                         ::testing::Values(FlavourCase{'C', ATT_CRASH, MSG_ATTR_CRASH},
                                           FlavourCase{'D', ATT_DIRECT, MSG_ATTR_DIRECT},
                                           FlavourCase{'H', ATT_HOLD, MSG_ATTR_HOLD},
                                           FlavourCase{'c', 0, 0}, FlavourCase{'d', 0, 0},
                                           FlavourCase{'h', 0, 0}, FlavourCase{'N', 0, 0},
                                           FlavourCase{0, 0, 0},
                                           // only the low 8 bits count
                                           FlavourCase{0x100 | 'C', ATT_CRASH, MSG_ATTR_CRASH},
                                           FlavourCase{0x4400 | 'D', ATT_DIRECT, MSG_ATTR_DIRECT}));

}  // namespace
