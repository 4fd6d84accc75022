// A whole toss pinned byte for byte: one file with a DOS (8.3) name, tossed into an area with
// a file list (the default entry), the dupe check and the RA file database, and forwarded to
// two downlinks through flow files. What the run writes is compared with the files kept in
// tests/toss/golden/, after the few bytes that depend on the clock or on the test's directory
// are masked (each one checked first, see below); every other byte must be as kept there.
//
// FENDO_UPDATE_GOLDEN=1 in the environment rewrites the golden files from the run instead and
// skips the comparison; look at their diff before committing it.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "support/forward_node.h"
#include "system/dos_time.h"

namespace {

const std::string GOLDEN_DIR = std::string(FENDO_SOURCE_DIR) + "/tests/toss/golden/";

// What stands in the golden files for the masked values.
const char* const NODE_MARK = "@NODE@";  // the node directory of the test
const char* const TIME_MARK = "@TIME@";  // a time the run read from the clock

bool updating_golden()
{
    const char* update = std::getenv("FENDO_UPDATE_GOLDEN");
    return update && std::strcmp(update, "1") == 0;
}

uint32_t le32(const std::string& bytes, std::size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// `text` with each of its lines (ended by `line_end`, which `mask` does not see) replaced by
// what `mask` makes of it; a last line without its end stays without.
template <typename Mask>
std::string masked_lines(const std::string& text, const std::string& line_end, Mask mask)
{
    std::string masked;
    for (const std::string& line : split_lines(text, line_end))
        masked += mask(line) + line_end;
    if (!text.ends_with(line_end))
        masked.resize(masked.size() - std::min(masked.size(), line_end.size()));
    return masked;
}

class GoldenToss : public ForwardNode {
protected:
    // Compares `bytes` with the golden file `name`, or writes them there when updating.
    void expect_golden(const std::string& name, const std::string& bytes) const
    {
        if (updating_golden())
            write_file(GOLDEN_DIR + name, bytes);
        else
            EXPECT_EQ(bytes, read_file(GOLDEN_DIR + name)) << "golden file " << name;
    }

    // The dupe file with each line's time stamp (its third field, the run's time() in hex)
    // checked to lie within the run and written as TIME_MARK.
    std::string masked_dupe_file(const std::string& bytes) const
    {
        static const std::regex form("(\\S+ [0-9A-F]+ )([0-9A-F]+)");
        return masked_lines(bytes, "\r\n", [&](const std::string& line) {
            std::smatch m;
            if (!std::regex_match(line, m, form))
                return line;
            long long stamp = std::stoll(m[2], nullptr, 16);
            EXPECT_GE(stamp, before) << line;
            EXPECT_LE(stamp, after) << line;
            return m[1].str() + TIME_MARK;
        });
    }

    // The RA record `bytes` with the upload date (the run's local time, DOS packed) at
    // `offset` checked to lie within the run and zeroed.
    std::string masked_upload_date(std::string bytes, std::size_t offset) const
    {
        if (bytes.size() < offset + 4) {
            ADD_FAILURE() << "RA record of " << bytes.size() << " bytes";
            return bytes;
        }
        uint32_t uploaded = le32(bytes, offset);
        EXPECT_GE(uploaded, pack_dos_time(before));
        EXPECT_LE(uploaded, pack_dos_time(after));
        bytes.replace(offset, 4, 4, '\0');
        return bytes;
    }

    // The sent TIC with our Path line checked (expect_path_line) and its time and date written
    // as TIME_MARK. The uplink's Path line is compared as it came.
    std::string masked_sent_tic(const std::string& bytes) const
    {
        const std::string ours = std::string("Path ") + OUR_AKA + " ";
        int found = 0;
        std::string masked = masked_lines(bytes, "\r\n", [&](const std::string& line) {
            if (!line.starts_with(ours))
                return line;
            ++found;
            expect_path_line(line, OUR_AKA);
            return ours + TIME_MARK + " GMT";
        });
        EXPECT_EQ(found, 1) << bytes;
        return masked;
    }

    // The flow file with the node directory at the start of each line written as NODE_MARK,
    // and the digits of the TKmmsshh.TIC name on its "^" line as "mmsshh". The TIC named there
    // (which must be in ticout) goes to `tic`.
    std::string masked_flow_file(const std::string& bytes, std::string* tic) const
    {
        static const std::regex tic_name("TK[0-9]{6}\\.TIC");
        const std::string node = dir.path() + "/";
        const std::string tic_line = "^" + node + "ticout/";
        return masked_lines(bytes, "\n", [&](const std::string& line) {
            if (line.starts_with(tic_line) &&
                std::regex_match(line.substr(tic_line.size()), tic_name)) {
                *tic = line.substr(1);
                EXPECT_TRUE(file_exists(*tic)) << line;
                return std::string("^") + NODE_MARK + "/ticout/TKmmsshh.TIC";
            }
            if (line.starts_with(node))
                return NODE_MARK + line.substr(node.size() - 1);
            return line;
        });
    }
};

TEST_F(GoldenToss, OrdinaryNameWritesExactlyTheGoldenFiles)
{
    for (const char* sub : {"ra", "ra/HDR", "ra/IDX", "ra/TXT"})
        std::filesystem::create_directory(path(sub));
    config("bbs_type", "1");
    config("ra_dir", toml_str(path("ra")));
    add_forward_area(AREA, {UPLINK, "2:280/3", "2:280/4"},
                     {{"ra_area", "3"}, {"dupe_check", "true"}});
    add_downlink("2:280/3");
    add_downlink("2:280/4", {{"flavour", toml_str("H")}});

    // Fendo does not read Lfile and Size: they pass on as they came.
    const std::string file = FILE_CONTENT;
    put("inbound/NEWS0101.ZIP", file);
    put("inbound/NEWS0101.TIC",
        tic_text({"Area TESTFILE", "Origin 2:280/2", "From 2:280/2", "File NEWS0101.ZIP",
                  "Lfile NEWS0101.ZIP", "Size " + std::to_string(file.size()),
                  "Desc Monthly news, January", "Crc " + crc_hex(file),
                  "Path 2:280/2 1703210000 Fri Dec 22 01:53:20 2023 GMT", "Seenby 2:280/2",
                  "Pw SECRET"}));
    // The file's time, which the RA entry carries as its date, is a fixed local time: its DOS
    // date is then the same in every time zone.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_min = 34;
    local.tm_sec = 56;
    local.tm_isdst = -1;
    const time_t stamp = std::mktime(&local);
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("inbound/NEWS0101.ZIP").c_str(), times, 0), 0);

    RunResult run = toss_inbound();

    // The directories the toss writes to hold these files and no others.
    EXPECT_EQ(names_in("areas/TESTFILE"), (Lines{"FILES.BBS", "NEWS0101.ZIP"})) << run.out;
    EXPECT_EQ(read_file(path("areas/TESTFILE/NEWS0101.ZIP")), file);
    EXPECT_EQ(names_in("dupes"), Lines{"TESTFILE.DUP"});
    EXPECT_EQ(names_in("ra/HDR"), Lines{"FDB3.HDR"});
    EXPECT_EQ(names_in("ra/IDX"), Lines{"FDB3.IDX"});
    EXPECT_EQ(names_in("ra/TXT"), Lines{"FDB3.TXT"});
    EXPECT_EQ(names_in("outbound"), (Lines{"01180003.clo", "01180004.hlo"}));
    ASSERT_EQ(tic_out_names().size(), 2u);

    expect_golden("FILES.BBS", read_file(path("areas/TESTFILE/FILES.BBS")));
    expect_golden("TESTFILE.DUP", masked_dupe_file(read_file(path("dupes/TESTFILE.DUP"))));
    expect_golden("FDB3.HDR", masked_upload_date(read_file(path("ra/HDR/FDB3.HDR")), 57));
    expect_golden("FDB3.IDX", masked_upload_date(read_file(path("ra/IDX/FDB3.IDX")), 13));
    expect_golden("FDB3.TXT", read_file(path("ra/TXT/FDB3.TXT")));
    std::string tics[2];
    const char* const flows[2] = {"01180003.clo", "01180004.hlo"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(flows[i]);
        expect_golden(flows[i],
                      masked_flow_file(read_file(path("outbound/") + flows[i]), &tics[i]));
        expect_golden(std::string(flows[i]) + ".tic", masked_sent_tic(read_file(tics[i])));
    }
    EXPECT_NE(tics[0], tics[1]);

    if (updating_golden())
        GTEST_SKIP() << "golden files written to " << GOLDEN_DIR;
}

}  // namespace
