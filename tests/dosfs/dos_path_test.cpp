// Joining a directory and a name, and taking a path apart.
#include "dosfs/dos_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A separator is added only when the directory does not end in one of either kind, and it is a
// backslash even after a path with slashes. An empty directory adds none, so the name stays
// relative; an empty name still gets one.
TEST(DircatTest, JoinsWithOneBackslash)
{
    struct Case {
        const char* dir;
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\FIDO\\IN", "A.TIC", "C:\\FIDO\\IN\\A.TIC"},
        {"C:\\FIDO\\IN\\", "A.TIC", "C:\\FIDO\\IN\\A.TIC"},
        {"/srv/fido/in/", "a.tic", "/srv/fido/in/a.tic"},
        {"/srv/fido/in", "a.tic", "/srv/fido/in\\a.tic"},
        {"", "A.TIC", "A.TIC"},
        {"DIR", "", "DIR\\"},
    };
    for (const Case& c : cases) {
        // The three-argument form takes its limit from the array, and it returns the destination
        // so that the result can be used directly.
        char dest[64];
        EXPECT_STREQ(dircat(dest, c.dir, c.name), c.expected) << c.dir << " + " << c.name;
        EXPECT_EQ(path_joined(c.dir, c.name), c.expected) << c.dir << " + " << c.name;
    }
    // Without a destination's room, nothing is cut.
    const std::string long_name(300, 'N');
    EXPECT_EQ(path_joined("DIR", long_name), "DIR\\" + long_name);
}

TEST(DircatTest, CutsToTheDestinationAndAlwaysTerminates)
{
    struct Case {
        // Capacity including the terminator. With 10, nine characters fit: "ab", the backslash and
        // "cdefgh". With 1 there is room for the terminator alone.
        std::size_t size;
        const char* dir;
        const char* name;
        const char* expected;
    } cases[] = {
        {8, "abcdef", "xyz", "abcdef\\"},
        {7, "abcdef", "xyz", "abcdef"},
        {5, "abcdef", "xyz", "abcd"},
        {10, "ab", "cdefghijkl", "ab\\cdefgh"},
        {1, "ab", "cd", ""},
    };
    for (const Case& c : cases) {
        char dest[16];
        // The filler makes a write beyond the limit visible; the largest size is 10, so
        // dest[c.size] stays inside the array of 16.
        memset(dest, '#', sizeof dest);
        dircat(dest, c.size, c.dir, c.name);
        EXPECT_STREQ(dest, c.expected) << c.size;
        EXPECT_EQ(dest[c.size], '#') << "wrote past the end, size " << c.size;
    }
    char untouched[4] = "abc";
    // With no room at all not even a terminator may be written.
    dircat(untouched, 0, "dir", "name");
    EXPECT_STREQ(untouched, "abc");
}

// A line feed becomes the two characters \n and an escape byte becomes \x1b, so a file name cannot
// break a log line or steer a terminal. Bytes above the ASCII range, such as 0x82, pass unchanged.
TEST(ShownPathTest, BackslashesAreShownAsSlashesAndControlCharactersEscaped)
{
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"C:\\FIDO\\IN\\A.TIC", "C:/FIDO/IN/A.TIC"},
        {"/srv/fido/FILES\\REAL.ZIP", "/srv/fido/FILES/REAL.ZIP"},
        {"/srv/fido/in/a.tic", "/srv/fido/in/a.tic"},
        {"\\LISTS\\PICS.LST", "/LISTS/PICS.LST"},
        // The escape keeps its backslash; the separators around it turn.
        {"/srv\\in\\evil\n.tic", "/srv/in/evil\\n.tic"},
        {"/srv/in/\x1b[2J\x82.zip", "/srv/in/\\x1b[2J\x82.zip"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_path(c.path), c.shown) << c.path;
}

TEST(DircatTest, DirectoryMayBeTheDestination)
{
    // Source and destination overlap here, so the directory must not be cleared or overwritten
    // before it is used.
    char path[32] = "C:\\IN";
    dircat(path, path, "A.TIC");
    EXPECT_STREQ(path, "C:\\IN\\A.TIC");
}

// The directory loses its last separator unless it is the root, where dropping it would change the
// meaning. The prefix keeps it, so prefix and name put together give the path again.
TEST(PathPartsTest, SplitAtTheLastSeparatorOfEitherKind)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* prefix;
        const char* name;
    } cases[] = {
        {"C:\\FIDO\\IN\\A.TIC", "C:\\FIDO\\IN", "C:\\FIDO\\IN\\", "A.TIC"},
        {"/srv/fido\\in/a.tic", "/srv/fido\\in", "/srv/fido\\in/", "a.tic"},
        {"/srv/fido/in\\a.tic", "/srv/fido/in", "/srv/fido/in\\", "a.tic"},
        {"A.TIC", "", "", "A.TIC"},
        {"/a.tic", "/", "/", "a.tic"},
        {"\\A.TIC", "\\", "\\", "A.TIC"},
        {"dir/", "dir", "dir/", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_dir(c.path), c.dir) << c.path;
        EXPECT_EQ(path_prefix(c.path), c.prefix) << c.path;
        EXPECT_EQ(path_name(c.path), c.name) << c.path;
    }
}

}  // namespace
