// Paths looked up once by the file layer and used again without a second look-up, files
// created under an exact name, and listings looked up with a directory status at hand.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "dosfs/dir_listing.h"
#include "dosfs/dos_append.h"
#include "dosfs/dos_entries.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Adds two links to a small tree: one that leads to a file and one that leads nowhere. They
// separate a directory entry that exists from a path that can be reached.
class DosLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(tmp / "Inbound/Sub");
        write_file(tmp / "Inbound/Foo.ZIP", "zip");
        fs::create_symlink(tmp / "Inbound/Foo.ZIP", tmp / "Inbound/link.zip");
        // The name is in the directory, but a stat that follows links fails on it.
        fs::create_symlink(tmp / "Inbound/none", tmp / "Inbound/dangling");
    }

    TempDir tmp;
};

// One call gives the path dos_resolve would give and the status of the file, so a caller needs no
// second stat. A dangling link and a trailing slash after a regular file both count as not
// existing, though the name is found.
TEST_F(DosLookupTest, GivesTheRealPathAndWhetherItExists)
{
    struct Case {
        std::string path;  // below tmp
        std::string real;  // below tmp
        bool exists;
        bool is_regular_file;  // the stat of what the path names, links followed
    } cases[] = {
        {"Inbound/Foo.ZIP", "Inbound/Foo.ZIP", true, true},
        {"INBOUND\\foo.zip", "Inbound/Foo.ZIP", true, true},
        {"inbound/SUB/", "Inbound/Sub/", true, false},
        {"inbound/new.zip", "Inbound/new.zip", false, false},
        {"missing/FOO.ZIP", "missing/FOO.ZIP", false, false},
        {"inbound/foo.zip/", "Inbound/Foo.ZIP/", false, false},
        {"inbound/LINK.ZIP", "Inbound/link.zip", true, true},
        {"Inbound/dangling", "Inbound/dangling", false, false},
    };
    for (const Case& c : cases) {
        // Read only when the look-up reports an existing path; for a missing one it may hold no
        // usable values.
        struct stat st;
        DosPath found = dos_lookup(tmp / c.path, &st);
        EXPECT_EQ(found.real, tmp / c.real) << c.path;
        EXPECT_EQ(found.real, dos_resolve(tmp / c.path)) << c.path;
        EXPECT_EQ(found.exists, c.exists) << c.path;
        if (found.exists) {
            EXPECT_EQ(S_ISREG(st.st_mode), c.is_regular_file) << c.path;
        }
    }
    // The empty path is looked up without a status pointer, which is optional.
    EXPECT_FALSE(dos_lookup("").exists);
    EXPECT_EQ(dos_lookup("").real, "");
}

TEST_F(DosLookupTest, AppendAndRenameUseTheLookedUpPathAsItStands)
{
    // Nothing matches yet, so the result keeps the name as given: Inbound/NEW.TXT. The one below
    // is fixed to Inbound/Foo.ZIP.
    DosPath missing = dos_lookup(tmp / "inbound/NEW.TXT");
    DosPath existing = dos_lookup(tmp / "INBOUND/FOO.ZIP");
    // Names that appear after the look-ups do not change where the calls go.
    write_file(tmp / "Inbound/new.txt", "other");
    // From here on a fresh look-up of INBOUND/FOO.ZIP would find this exact name, so a call that
    // searched again would hit the wrong file.
    write_file(tmp / "Inbound/FOO.ZIP", "other");

    EXPECT_EQ(dos_append(missing, "ab", 2), 0);
    // `missing` still says that the file does not exist, although the append before has created
    // it. The second append must add to it and not start over.
    EXPECT_EQ(dos_append(missing, "c", 1), 0);
    EXPECT_EQ(read_file(tmp / "Inbound/NEW.TXT"), "abc");
    EXPECT_EQ(read_file(tmp / "Inbound/new.txt"), "other");

    // The source is a plain path and is looked up now, as new.txt; the target was looked up before
    // and goes to Foo.ZIP. The FOO.ZIP made in between stays.
    EXPECT_EQ(dos_rename(tmp / "inbound/new.txt", existing), 0);
    EXPECT_EQ(read_file(tmp / "Inbound/Foo.ZIP"), "other");
    EXPECT_EQ(names_in(tmp / "Inbound"), (std::set<std::string>{"FOO.ZIP", "Foo.ZIP", "NEW.TXT",
                                                                "Sub", "dangling", "link.zip"}));

    errno = 0;
    EXPECT_EQ(dos_rename(tmp / "inbound/gone", missing), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // Opening and writing fail with different codes; this one says that the file could not be
    // opened, and errno holds the reason.
    EXPECT_EQ(dos_append(dos_lookup(tmp / "nodir/x"), "a", 1), DOS_APPEND_OPEN_FAILED);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(DosLookupTest, CreateExactMakesOnlyANewNameAndHandsTheStreamOver)
{
    {
        // The directory part is still resolved without case and with backslashes; the last
        // component alone is taken literally.
        FilePtr text(dos_create_exact(tmp / "INBOUND\\TK000000.TIC", "w"));
        ASSERT_TRUE(text);
        fputs("Area X\n", text.get());
    }
    EXPECT_EQ(read_file(tmp / "Inbound/TK000000.TIC"), "Area X\r\n");

    // Another letter case is not looked for: the caller has made sure there is none.
    {
        // foo.zip is created beside Foo.ZIP, where dos_fopen would have opened the existing file.
        FilePtr binary(dos_create_exact(tmp / "inbound/foo.zip", "wb"));
        ASSERT_TRUE(binary);
        fputs("a\n", binary.get());
    }
    EXPECT_EQ(read_file(tmp / "Inbound/foo.zip"), "a\n");
    EXPECT_EQ(read_file(tmp / "Inbound/Foo.ZIP"), "zip");

    errno = 0;
    // The exact name exists, so the call refuses and does not truncate the file.
    EXPECT_EQ(dos_create_exact(tmp / "inbound/Foo.ZIP", "w"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(tmp / "Inbound/Foo.ZIP"), "zip");
    EXPECT_EQ(dos_create_exact(tmp / "missing/NEW.TIC", "w"), nullptr);
}

TEST_F(DosLookupTest, OpeningForWritingFindsTheFileAsGivenOrInAnotherCase)
{
    struct Case {
        const char* path;
        const char* mode;
        const char* expected;  // content of Inbound/Foo.ZIP afterwards
    } cases[] = {
        {"Inbound/Foo.ZIP", "ab", "zip+"},
        {"inbound/FOO.zip", "ab", "zip+"},
        {"Inbound/Foo.ZIP", "wb", "+"},
        {"INBOUND/foo.ZIP", "wb", "+"},
    };
    for (const Case& c : cases) {
        // Restores the content for each row, since the row before has changed it.
        write_file(tmp / "Inbound/Foo.ZIP", "zip");
        FilePtr f(dos_fopen(tmp / c.path, c.mode));
        ASSERT_TRUE(f) << c.path;
        fputs("+", f.get());
        f.reset();
        // "ab" keeps the old content and adds to it; "wb" empties the file first. The spelling of
        // the path must make no difference to either.
        EXPECT_EQ(read_file(tmp / "Inbound/Foo.ZIP"), c.expected) << c.path << " " << c.mode;
        EXPECT_EQ(names_in(tmp / "Inbound"),
                  (std::set<std::string>{"Foo.ZIP", "Sub", "dangling", "link.zip"}));
    }
}

TEST_F(DosLookupTest, ListingLookupTakesTheDirectoryStatusOfTheCaller)
{
    // The caller's stat stands in for one the look-up would otherwise need.
    struct stat dir_st;
    ASSERT_EQ(stat((tmp / "Inbound").c_str(), &dir_st), 0);
    EXPECT_EQ(dir_name_lookup(tmp / "Inbound", "FOO.zip", &dir_st), std::string("Foo.ZIP"));
    // A name that is not listed gives an empty optional, not an empty string.
    EXPECT_EQ(dir_name_lookup(tmp / "Inbound", "other", &dir_st), std::nullopt);

    struct stat file_st;
    ASSERT_EQ(stat((tmp / "Inbound/Foo.ZIP").c_str(), &file_st), 0);
    // The directory path is the right one, but the status passed in describes a regular file. The
    // look-up goes by that status and finds nothing.
    EXPECT_EQ(dir_name_lookup(tmp / "Inbound", "FOO.zip", &file_st), std::nullopt);
}

}  // namespace
