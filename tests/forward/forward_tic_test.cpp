// Whole runs: what the forwarded TICs hold (route lines, From, Pw, Area) and who gets them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/forward_node.h"

namespace {

// The number is the Unix time of the date after it. These two hops lie 10000 seconds apart, the
// older one first, as a TIC gathers them on its way.
const char* const OLD_PATH = "Path 2:280/5 1703200000 Thu Dec 21 23:06:40 2023 GMT";
const char* const UPLINK_PATH = "Path 2:280/2 1703210000 Fri Dec 22 01:53:20 2023 GMT";

// The index of the first line of `lines` that starts with `prefix`, or -1.
int index_of(const Lines& lines, const std::string& prefix)
{
    // This is a plain prefix match, so "Seenby 2:280/3" would also find "Seenby 2:280/3.5".
    // Callers check for -1 before they use the result as an index.
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

class ForwardedTic : public ForwardNode {};

TEST_F(ForwardedTic, RouteLinesFollowTheLastIncomingOnesForEachServedSystem)
{
    // Four systems, one of them the sender; one files-only, one outside the forward group.
    add_forward_area(AREA, {"2:280/6", UPLINK, "2:280/4", "2:280/3"});
    add_downlink("2:280/3");
    add_downlink("2:280/4", {{"files_only", "true"}});
    add_downlink("2:280/6", {{"forward_groups", toml_str("B")}});
    RunResult run = toss_tic(incoming_tic({OLD_PATH, "Seenby 2:280/5", "Note on the way",
                                           UPLINK_PATH, "Seenby 2:280/2", "Seenby 2:280/2.7"}));

    const std::string file = path("areas/TESTFILE/TEST.ZIP");
    EXPECT_EQ(read_file(file), FILE_CONTENT);
    Lines flow = flow_lines("outbound/01180003.clo");
    ASSERT_EQ(flow.size(), 2u) << run.out;
    EXPECT_EQ(flow[0], file);
    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u);
    const Lines& sent = tics[0];
    // Seven header lines take indexes 0 to 6 and the incoming route lines up to UPLINK_PATH take 7
    // to 10, so our Path line, which goes right after the last incoming one, is at 11.
    const std::size_t our_path = 11;
    ASSERT_GT(sent.size(), our_path);
    expect_path_line(sent[our_path], OUR_AKA);
    // Our own Path line is left out here, as it holds the time of the run; it is checked by itself
    // above and then filled in from the sent TIC. 2:280/6 gets a Seenby line although its group
    // keeps it from receiving anything, and 2:280/2, already present, is not repeated.
    const Lines expected = {"Area TESTFILE",
                            "Origin 2:280/2",
                            "From 2:280/1",
                            "File TEST.ZIP",
                            "Desc A test file",
                            "Crc " + crc_hex(FILE_CONTENT),
                            "Created by a test",
                            OLD_PATH,
                            "Seenby 2:280/5",
                            "Note on the way",
                            UPLINK_PATH,
                            "Seenby 2:280/2",
                            "Seenby 2:280/2.7",
                            "Seenby 2:280/3",
                            "Seenby 2:280/4",
                            "Seenby 2:280/6",
                            "Pw PW3"};
    EXPECT_EQ(sent, with_our_path(expected, sent, our_path));

    // The files-only system gets the file alone; the sender and the one outside the group
    // get nothing, and nobody is warned about.
    EXPECT_EQ(flow_lines("outbound/01180004.clo"), Lines{file});
    EXPECT_EQ(names_in("outbound"), (Lines{"01180003.clo", "01180004.clo"}));
    // Two systems are served but one TIC is written, since files_only needs none.
    EXPECT_EQ(tic_out_names().size(), 1u);
    EXPECT_TRUE(logged('%', "Sending TEST.ZIP to : 2:280/3"));
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("Sending TEST.ZIP to : 2:280/4"), std::string::npos) << line;
    EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;
}

TEST_F(ForwardedTic, WithoutRouteLinesPathThenSeenbysGoAtTheEnd)
{
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/4"});
    add_downlink("2:280/3");
    add_downlink("2:280/4");
    toss_tic(incoming_tic({}));

    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u);
    const Lines& sent = tics[0];
    // Without incoming route lines there is no place to insert at, so ours follow the whole TIC:
    // seven header lines, Pw at index 7, Path at 8. Pw stays where the incoming TIC had it, and
    // the sender gets no Seenby line.
    const std::size_t our_path = 8;
    ASSERT_GT(sent.size(), our_path);
    expect_path_line(sent[our_path], OUR_AKA);
    const Lines expected = {"Area TESTFILE",     "Origin 2:280/2",   "From 2:280/1",
                            "File TEST.ZIP",     "Desc A test file", "Crc " + crc_hex(FILE_CONTENT),
                            "Created by a test", "Pw PW3",           "Seenby 2:280/3",
                            "Seenby 2:280/4"};
    EXPECT_EQ(sent, with_our_path(expected, sent, our_path));
}

TEST_F(ForwardedTic, PointSeenbysOnlyForSystemsThatWantThem)
{
    // 2:280/3.5 adds a point address of our own making to the one that comes in as 2:280/2.7;
    // point_seenbys must filter both kinds.
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/3.5", "2:280/4"});
    add_downlink("2:280/3");
    add_downlink("2:280/3.5");
    add_downlink("2:280/4", {{"point_seenbys", "false"}});
    std::filesystem::create_directory(path("outbound/01180003.pnt"));
    toss_tic(incoming_tic({UPLINK_PATH, "Seenby 2:280/2", "Seenby 2:280/2.7"}));

    struct Recipient {
        const char* flow;
        const char* pw;
        bool points;
    };
    // Turning off point_seenbys drops 2.7 and 3.5 for 2:280/4 alone; the other TICs of the same
    // run keep them. Each recipient also gets its own password.
    const Recipient recipients[] = {{"outbound/01180003.clo", "PW3", true},
                                    {"outbound/01180003.pnt/00000005.clo", "PW3.5", true},
                                    {"outbound/01180004.clo", "PW4", false}};
    for (const Recipient& r : recipients) {
        SCOPED_TRACE(r.flow);
        std::vector<Lines> tics = sent_tics(r.flow);
        ASSERT_EQ(tics.size(), 1u);
        int start = index_of(tics[0], "Path 2:280/2");
        ASSERT_GE(start, 0);
        // The header is cut off, so the comparison starts at the uplink's Path line and route[1]
        // is ours.
        Lines route(tics[0].begin() + start, tics[0].end());
        ASSERT_GT(route.size(), 1u);
        expect_path_line(route[1], OUR_AKA);
        // route[1] is compared with itself, because its time can't be known beforehand;
        // expect_path_line has just checked it.
        Lines expected = {UPLINK_PATH, route[1], "Seenby 2:280/2"};
        if (r.points)
            expected.push_back("Seenby 2:280/2.7");
        expected.push_back("Seenby 2:280/3");
        if (r.points)
            expected.push_back("Seenby 2:280/3.5");
        expected.insert(expected.end(), {"Seenby 2:280/4", std::string("Pw ") + r.pw});
        EXPECT_EQ(route, expected);
    }
}

struct FromCase {
    const char* name;
    const char* akas;     // TOML list
    int aka_index;        // of the area
    const char* from;     // the sender as the incoming TIC names it
    const char* our_aka;  // From and Path of the forwarded TIC
};

// aka_index counts from zero, so 1 picks 2:280/1.9 in the third case. A domain is dropped from our
// address, while a real point number stays. The second and last cases also spell the sender
// differently from a bare 2:280/2, and it must still be recognised.
const FromCase FROM_CASES[] = {
    {"MainAka", "[\"2:280/1\"]", 0, "2:280/2", "2:280/1"},
    {"DomainsLeftOut", "[\"2:280/1@fidonet\"]", 0, "2:280/2@fidonet", "2:280/1"},
    {"PointAkaOfTheArea", "[\"2:280/1\", \"2:280/1.9\"]", 1, "2:280/2", "2:280/1.9"},
    {"PointZeroNotShown", "[\"2:280/1\"]", 0, "2:280/2.0@fidonet", "2:280/1"},
};

void PrintTo(const FromCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardedFrom : public ForwardNode, public ::testing::WithParamInterface<FromCase> {};

TEST_P(ForwardedFrom, CarriesOurAkaOfTheAreaAndSkipsTheSender)
{
    const FromCase& c = GetParam();
    config("akas", c.akas);
    add_forward_area(AREA, {UPLINK, "2:280/3"}, {{"aka_index", std::to_string(c.aka_index)}});
    add_downlink("2:280/3");
    Lines tic = incoming_tic({});
    // Index 2 is the From line, in the incoming and in the forwarded TIC.
    tic[2] = std::string("From ") + c.from;
    RunResult run = toss_tic(tic);

    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u) << run.out;
    EXPECT_EQ(tics[0][2], std::string("From ") + c.our_aka);
    int path = index_of(tics[0], "Path ");
    ASSERT_GE(path, 0);
    expect_path_line(tics[0][path], c.our_aka);
    // A sender that was not recognised would show up here with a flow file of its own.
    EXPECT_EQ(names_in("outbound"), Lines{"01180003.clo"});
}

INSTANTIATE_TEST_SUITE_P(Forward, ForwardedFrom, ::testing::ValuesIn(FROM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForwardedTic, TicWithoutPwLineReachesRecipientsWithoutOne)
{
    add_node("2:280/9", "", "A");
    add_forward_area(AREA, {"2:280/9", "2:280/3"});
    add_downlink("2:280/3");
    Lines tic = incoming_tic({}, "");
    tic[1] = "Origin 2:280/9";
    tic[2] = "From 2:280/9";
    RunResult run = toss_tic(tic);

    std::vector<Lines> tics = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(tics.size(), 1u) << run.out;
    // Pw is replaced where the incoming TIC has one, but not added, even though this recipient has
    // a password.
    EXPECT_EQ(index_of(tics[0], "Pw"), -1);
    // The Seenby line must be the very last. One for the sender 2:280/9 would sort after it and
    // fail this check.
    EXPECT_EQ(index_of(tics[0], "Seenby 2:280/3"), static_cast<int>(tics[0].size()) - 1);
}

TEST_F(ForwardedTic, SecondaryAreaSendsAgainUnderItsTagButNotToTheSender)
{
    // The sender and 2:280/3 are in both areas, 2:280/4 just in the secondary one.
    add_forward_area(AREA, {UPLINK, "2:280/3"}, {{"secondary", toml_str("SECOND")}});
    add_forward_area("SECOND", {UPLINK, "2:280/3", "2:280/4"});
    add_downlink("2:280/3");
    add_downlink("2:280/4");
    RunResult run = toss_tic(incoming_tic({UPLINK_PATH, "Seenby 2:280/2"}));

    const std::string file = path("areas/TESTFILE/TEST.ZIP");
    Lines flow = flow_lines("outbound/01180003.clo");
    // Two pairs of archive and TIC, one for each area. Both pairs name the same stored archive; it
    // is not copied for the secondary area.
    ASSERT_EQ(flow.size(), 4u) << run.out;
    EXPECT_EQ(flow[0], file);
    EXPECT_EQ(flow[2], file);
    std::vector<Lines> twice = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0][0], "Area TESTFILE");
    EXPECT_EQ(twice[1][0], "Area SECOND");
    // The same TIC otherwise: no further Path or Seenby lines for the secondary area.
    EXPECT_EQ(Lines(twice[0].begin() + 1, twice[0].end()),
              Lines(twice[1].begin() + 1, twice[1].end()));
    EXPECT_EQ(twice[1].back(), "Pw PW3");
    // 2:280/4 receives the TIC through SECOND and still gets no Seenby line: those come from the
    // first area's list.
    EXPECT_EQ(twice[1][twice[1].size() - 2], "Seenby 2:280/3");

    std::vector<Lines> once = sent_tics("outbound/01180004.clo");
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0][0], "Area SECOND");
    EXPECT_EQ(flow_lines("outbound/01180004.clo")[0], file);
    EXPECT_EQ(names_in("outbound"), (Lines{"01180003.clo", "01180004.clo"}));
    // Two TICs for 2:280/3 and one for 2:280/4.
    EXPECT_EQ(tic_out_names().size(), 3u);
    EXPECT_TRUE(logged('#', "Processing Secondary area SECOND"));
}

TEST_F(ForwardedTic, SecondaryAreaSendsByItsOwnForwardGroup)
{
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/4"}, {{"secondary", toml_str("SECOND")}});
    add_forward_area("SECOND", {UPLINK, "2:280/3", "2:280/4"}, {{"forward_group", toml_str("B")}});
    // Both systems are in both lists, so the groups alone decide: AB matches both areas, while A
    // matches the first area but not group B of SECOND.
    add_downlink("2:280/3", {{"forward_groups", toml_str("AB")}});
    add_downlink("2:280/4", {{"forward_groups", toml_str("A")}});
    toss_tic(incoming_tic({}));

    std::vector<Lines> both = sent_tics("outbound/01180003.clo");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1][0], "Area SECOND");
    std::vector<Lines> first_only = sent_tics("outbound/01180004.clo");
    ASSERT_EQ(first_only.size(), 1u);
    EXPECT_EQ(first_only[0][0], "Area TESTFILE");
}

TEST_F(ForwardedTic, ListedSystemWithoutNodeRecordIsWarnedAboutAndSkipped)
{
    // 2:280/7 is listed but gets no node record. The warning must not stop delivery to 2:280/3.
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/7"});
    add_downlink("2:280/3");
    RunResult run = toss_tic(incoming_tic({}));

    EXPECT_NE(run.out.find("\nWarning : Listed node does not exist!\n"), std::string::npos)
        << run.out;
    EXPECT_TRUE(logged('*', "Node listed does not exist"));
    EXPECT_EQ(names_in("outbound"), Lines{"01180003.clo"});
    EXPECT_EQ(sent_tics("outbound/01180003.clo").size(), 1u);
}

TEST_F(ForwardedTic, LongPasswordIsCutToThePwFieldAndNotedOnceWithoutItself)
{
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/4"});
    // 14 characters are cut to the first nine, LONGPASSW. The other password has exactly nine, the
    // longest that fits, and must pass without a note.
    add_node("2:280/3", "LONGPASSWORD12", "A", {{"flavour", toml_str("C")}});
    add_node("2:280/4", "NINECHARS", "A", {{"flavour", toml_str("C")}});
    put("inbound/TEST.ZIP", FILE_CONTENT);
    put("inbound/TEST.TIC", tic_text(incoming_tic({})));
    put("inbound/TWO.ZIP", "two");
    // A second TIC in the same run shows that the note is not written once per TIC. Its File and
    // Crc lines, at 3 and 5, have to match TWO.ZIP.
    Lines second = incoming_tic({});
    second[3] = "File TWO.ZIP";
    second[5] = "Crc " + crc_hex("two");
    put("inbound/TWO.TIC", tic_text(second));
    RunResult run = toss();
    ASSERT_EQ(run.exit_code, 0) << run.out;

    const std::pair<const char*, const char*> pw_lines[] = {
        {"outbound/01180003.clo", "Pw LONGPASSW"}, {"outbound/01180004.clo", "Pw NINECHARS"}};
    for (const auto& [flow, pw] : pw_lines) {
        std::vector<Lines> tics = sent_tics(flow);
        ASSERT_EQ(tics.size(), 2u) << flow;
        for (const Lines& tic : tics) {
            int at = index_of(tic, "Pw ");
            ASSERT_GE(at, 0) << flow;
            EXPECT_EQ(tic[at], pw) << flow;
        }
    }
    int notes = 0;
    for (const std::string& line : log_lines()) {
        // The comparison adds 1 for a matching line. ends_with is used because the log puts other
        // text before the message.
        notes += line.ends_with("Password of 2:280/3 cut to 9 characters for its TICs");
        // Looking for the cut form also catches the full password, which begins with it.
        EXPECT_EQ(line.find("LONGPASSW"), std::string::npos) << line;
        EXPECT_EQ(line.find("Password of 2:280/4"), std::string::npos) << line;
    }
    EXPECT_EQ(notes, 1);
    EXPECT_TRUE(logged('+', "Password of 2:280/3 cut to 9 characters for its TICs"));
}

}  // namespace
