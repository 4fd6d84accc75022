// The file layer: DOS paths on a case-sensitive file system, DOS text streams and files that
// are replaced as a whole.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dosfs/dos_entries.h"
#include "dosfs/dos_file_type.h"
#include "dosfs/dos_open.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/replacement_file.h"
#include "dosfs/text_stream.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole stream.
std::string read_all(FILE* f)
{
    // Bytes are appended by count, so NUL bytes and line ends survive as read. The loop stops when
    // fread returns 0, which means end of file or a read error.
    std::string text;
    char buf[1000];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

// Runs the test body in `dir` and goes back to the previous working directory afterwards.
class InDirectory {
public:
    // The old directory is saved in the initializer list, before the body changes it. A relative
    // `dir` would be taken from the old working directory.
    explicit InDirectory(const std::string& dir) : old_(fs::current_path())
    {
        fs::current_path(dir);
    }
    // Runs on an early return from a failed ASSERT as well, so later tests in the same process do
    // not inherit the changed directory.
    ~InDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

// Gives a test a small tree to work on. Foo.ZIP has one spelling, while README and readme differ
// only in case and hold different text, so a test can tell from the content which of the two was
// reached.
class DosFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(tmp / "Inbound/Sub");
        // An ordinary directory that happens to be called "c:", which lets a DOS drive prefix
        // resolve like any other path component.
        fs::create_directories(tmp / "c:/Fido");
        write_file(tmp / "Inbound/Foo.ZIP", "zip");
        // Both spellings exist together, which needs a case-sensitive file system below the
        // temporary directory.
        write_file(tmp / "Inbound/README", "upper");
        write_file(tmp / "Inbound/readme", "lower");
    }

    TempDir tmp;
};

// A component that exists exactly as given wins over a match in another case. So "readme" stays
// "readme", while "ReadMe", which fits both files, is expected to give README, the first of the
// two in byte order. Backslashes become slashes and repeated separators shrink to one, but a
// trailing separator stays.
TEST_F(DosFileTest, ResolvesEachComponentExactlyFirstThenWithoutCase)
{
    // The temporary directory's own path is part of the input and is expected back unchanged, so
    // only the components below it are under test.
    const std::string t = tmp.path();
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {t + "\\INBOUND\\foo.zip", t + "/Inbound/Foo.ZIP"},
        {t + "/inbound/sub", t + "/Inbound/Sub"},
        {t + "/inbound/NEW.TIC", t + "/Inbound/NEW.TIC"},
        {t + "/inbound\\SUB/New\\FOO.ZIP", t + "/Inbound/Sub/New/FOO.ZIP"},
        // Once a component is missing, the rest stays as given even where it would exist.
        {t + "/nothere/../inbound/foo.zip", t + "/nothere/../inbound/foo.zip"},
        {t + "/inbound/./../INBOUND/foo.zip", t + "/Inbound/./../Inbound/Foo.ZIP"},
        {t + "/Inbound/README", t + "/Inbound/README"},
        {t + "/Inbound/readme", t + "/Inbound/readme"},
        {t + "/Inbound/ReadMe", t + "/Inbound/README"},
        {t + "\\inbound\\", t + "/Inbound/"},
        {t + "//inbound\\\\foo.zip", t + "/Inbound/Foo.ZIP"},
        {t + "/inbound/foo.zip/inner", t + "/Inbound/Foo.ZIP/inner"},
        {t + "/C:\\FIDO", t + "/c:/Fido"},
        {"", ""},
        {"/", "/"},
    };
    // The input is printed on failure because the expected value alone does not tell which row of
    // the table failed.
    for (const Case& c : cases)
        EXPECT_EQ(dos_resolve(c.path), c.expected) << c.path;
}

TEST_F(DosFileTest, ResolvesRelativePathsAndDrivePrefixesInTheWorkingDirectory)
{
    // Relative paths are looked up from the working directory, so the test has to stand in the
    // tree. The guard takes the process back at the end of the body.
    InDirectory here(tmp.path());
    EXPECT_EQ(dos_resolve("INBOUND\\foo.zip"), "Inbound/Foo.ZIP");
    // The drive prefix is not stripped: "C:" is matched without case against the directory "c:",
    // FIDO against Fido, and the missing NEW keeps its spelling.
    EXPECT_EQ(dos_resolve("C:\\FIDO\\NEW"), "c:/Fido/NEW");
    EXPECT_EQ(dos_resolve(".\\inbound"), "./Inbound");
    // The first component does not exist, so FOO.ZIP keeps its case and only the separator
    // changes.
    EXPECT_EQ(dos_resolve("missing\\FOO.ZIP"), "missing/FOO.ZIP");
}

// The three queries must agree on one path. A size of -1 stands for both a directory and a name
// that does not exist, so the size alone does not tell those apart.
TEST_F(DosFileTest, TellsExistenceKindAndSizeInAnyCase)
{
    struct Case {
        std::string path;
        bool exists;
        bool is_dir;
        // 3 is the length of the "zip" that SetUp wrote into Foo.ZIP.
        long long size;
    } cases[] = {
        {"INBOUND\\FOO.ZIP", true, false, 3},  {"inbound/sub", true, true, -1},
        {"INBOUND", true, true, -1},           {"inbound/foo.zip/x", false, false, -1},
        {"inbound/nothing", false, false, -1},
    };
    for (const Case& c : cases) {
        std::string path = tmp / c.path;
        EXPECT_EQ(dos_exists(path), c.exists) << c.path;
        EXPECT_EQ(dos_is_dir(path), c.is_dir) << c.path;
        EXPECT_EQ(dos_file_size(path), c.size) << c.path;
    }
    // An empty path names nothing. It must not be taken for the working directory, which would
    // exist and be a directory.
    EXPECT_FALSE(dos_exists(""));
    EXPECT_FALSE(dos_is_dir(""));
}

TEST_F(DosFileTest, TellsTheTypeOfANameAndOpensOnlyRegularFilesForReading)
{
    // Opening a FIFO for reading normally waits for a writer, so an open that did not check the
    // type first could hang the test here.
    ASSERT_EQ(mkfifo((tmp / "Inbound/Pipe").c_str(), 0600), 0);
    // The link is judged by what it points to: /dev/zero makes it a device. Reading it would never
    // reach an end of file.
    fs::create_symlink("/dev/zero", tmp / "Inbound/Zero");
    // The target is relative, so it is resolved from Inbound, where the link lies, and not from
    // the working directory.
    fs::create_symlink("Foo.ZIP", tmp / "Inbound/ToFoo");
    // The link itself exists but its target does not, which is reported as broken_link and kept
    // apart from missing.
    fs::create_symlink("nothing", tmp / "Inbound/Dangling");
    struct Case {
        std::string path;
        DosFileType type;
    } cases[] = {
        {"inbound/FOO.zip", DosFileType::regular},   {"Inbound/tofoo", DosFileType::regular},
        {"INBOUND/SUB", DosFileType::directory},     {"inbound/pipe", DosFileType::fifo},
        {"inbound/zero", DosFileType::device},       {"Inbound/DANGLING", DosFileType::broken_link},
        {"inbound/nothing", DosFileType::missing},   {"nodir/Foo.ZIP", DosFileType::missing},
        {"inbound/foo.zip/x", DosFileType::missing},
    };
    for (const Case& c : cases) {
        std::string path = tmp / c.path;
        EXPECT_EQ(dos_file_type(path), c.type) << c.path;
        // The type comes back through the pointer even when the open is refused, so a caller can
        // tell why it got no stream.
        DosFileType opened = DosFileType::missing;
        FilePtr f(dos_open_regular(path, &opened));
        EXPECT_EQ(opened, c.type) << c.path;
        // The null test has to hold in both directions: a stream for regular files, links to them
        // included, and null for every other type in the table.
        EXPECT_EQ(f != nullptr, c.type == DosFileType::regular) << c.path;
        if (f) {
            // Both regular rows, the file and the link ToFoo, lead to Foo.ZIP and so give the same
            // content.
            EXPECT_EQ(read_all(f.get()), "zip") << c.path;
        }
    }
}

// True when `path` was opened while `action` ran (an inotify open event for it).
bool opened_during(const std::string& path, const std::function<void()>& action)
{
    // IN_NONBLOCK makes the read below return at once with an error when no event is queued;
    // without it the function would hang whenever `action` opens nothing.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    // The watch must be in place before `action` runs, since inotify does not report opens from
    // before it. The path must already exist.
    EXPECT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN), 0) << path;
    action();
    // The kernel writes inotify_event records into the buffer, hence the alignment. Their contents
    // are not examined, because the watch asks for open events and one record is enough.
    alignas(inotify_event) char events[4096];
    bool opened = read(watch, events, sizeof events) > 0;
    close(watch);
    return opened;
}

// A null result alone would not show this, as a file could be opened, examined and closed again.
// The inotify watch tells whether an open took place at all.
TEST_F(DosFileTest, NameThatIsNoRegularFileIsNeverOpened)
{
    std::string pipe = tmp / "Inbound/Pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Foo.ZIP is the counterpart to the pipe and the directory: it must be opened, which also
    // proves that the watch reports opens.
    for (const std::string& path : {pipe, tmp / "Inbound/Sub", tmp / "Inbound/Foo.ZIP"}) {
        // Set inside the lambda through the reference capture, so the stream outlives the watched
        // call and is closed only after the comparison.
        FILE* f = nullptr;
        bool opened = opened_during(path, [&] {
            DosFileType type;
            f = dos_open_regular(path, &type);
        });
        // One comparison serves the three paths: an open event and a stream must come together or
        // not at all.
        EXPECT_EQ(opened, f != nullptr) << path;
        if (f)
            fclose(f);
    }
}

// Without the look-up, "wb" on foo.zip would leave two files that a DOS program regards as one.
TEST_F(DosFileTest, CreatingAFileReusesTheNameThatExistsInAnotherCase)
{
    FilePtr f(dos_fopen(tmp / "INBOUND/foo.zip", "wb"));
    ASSERT_TRUE(f);
    fputs("new", f.get());
    // Closing the stream writes out its buffer, so this has to come before the content is read
    // back.
    f.reset();
    EXPECT_EQ(read_file(tmp / "Inbound/Foo.ZIP"), "new");
    EXPECT_EQ(names_in(tmp / "Inbound"),
              (std::set<std::string>{"Foo.ZIP", "README", "readme", "Sub"}));
}

TEST_F(DosFileTest, OpenFailuresReturnNullWithErrno)
{
    // errno is cleared before the call, so a value left by an earlier failure cannot satisfy the
    // check. The same is done before the later checks.
    errno = 0;
    EXPECT_EQ(dos_fopen(tmp / "inbound/missing.txt", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(dos_fopen(tmp / "inbound/missing.bin", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // The file exists, so EINVAL can only come from the mode string "q".
    EXPECT_EQ(dos_fopen(tmp / "inbound/foo.zip", "q"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // Mode "w" creates a file but not the directory above it.
    EXPECT_EQ(dos_fopen(tmp / "nodir/new.txt", "w"), nullptr);
}

TEST_F(DosFileTest, RemoveRenameAndMkdirWorkOnNamesInAnyCase)
{
    // The source is found as Foo.ZIP. The target directory resolves to Inbound, and Bar.zip, which
    // matches nothing there, keeps the spelling given.
    EXPECT_EQ(dos_rename(tmp / "INBOUND/FOO.ZIP", tmp / "inbound/Bar.zip"), 0);
    EXPECT_EQ(read_file(tmp / "Inbound/Bar.zip"), "zip");
    EXPECT_FALSE(file_exists(tmp / "Inbound/Foo.ZIP"));

    // A target that exists in another case is replaced, not doubled.
    EXPECT_EQ(dos_rename(tmp / "inbound/bar.zip", tmp / "INBOUND/Readme"), 0);
    // Readme fits README and readme alike. README is the one replaced, just as dos_resolve picks
    // it, and the name set below shows that no third spelling appeared.
    EXPECT_EQ(read_file(tmp / "Inbound/README"), "zip");
    EXPECT_EQ(names_in(tmp / "Inbound"), (std::set<std::string>{"README", "readme", "Sub"}));

    errno = 0;
    EXPECT_EQ(dos_rename(tmp / "inbound/gone", tmp / "inbound/x"), -1);
    EXPECT_EQ(errno, ENOENT);

    // The exact name readme exists, so it is the one removed and README stays.
    EXPECT_EQ(dos_remove(tmp / "INBOUND/readme"), 0);
    EXPECT_EQ(names_in(tmp / "Inbound"), (std::set<std::string>{"README", "Sub"}));
    errno = 0;
    EXPECT_EQ(dos_remove(tmp / "inbound/gone"), -1);
    EXPECT_EQ(errno, ENOENT);
    // Sub is empty, so the refusal is due to its being a directory and not to anything inside it.
    EXPECT_EQ(dos_remove(tmp / "inbound/sub"), -1);
    EXPECT_TRUE(fs::is_directory(tmp / "Inbound/Sub"));

    EXPECT_EQ(dos_mkdir(tmp / "INBOUND\\NewDir"), 0);
    EXPECT_TRUE(fs::is_directory(tmp / "Inbound/NewDir"));
    // A directory that already exists in another case counts as success, and no second one is made
    // beside it.
    EXPECT_EQ(dos_mkdir(tmp / "inbound\\newdir"), 0);
    EXPECT_EQ(names_in(tmp / "Inbound"), (std::set<std::string>{"README", "Sub", "NewDir"}));
    errno = 0;
    // readme was removed above, so the name now resolves to README. That is a file and not a
    // directory, hence EEXIST and not the 0 of the call before.
    EXPECT_EQ(dos_mkdir(tmp / "inbound/readme"), -1);
    EXPECT_EQ(errno, EEXIST);
    // The parent is not created along the way.
    EXPECT_EQ(dos_mkdir(tmp / "missing/child"), -1);
}

// A rename to a new name never replaces a file of that name, in whatever letter case.
TEST_F(DosFileTest, RenameToANewNameKeepsAFileOfThatName)
{
    struct RenameCase {
        // Path below the temporary directory. The second row names the source file itself, which
        // is refused like any other existing name.
        const char* to;
        int result;
        std::set<std::string> names;  // of Inbound afterwards
    };
    const RenameCase cases[] = {
        {"inbound/New.zip", 0, {"New.zip", "README", "readme", "Sub"}},
        {"INBOUND/Foo.ZIP", -1, {"Foo.ZIP", "README", "readme", "Sub"}},
        {"inbound/README", -1, {"Foo.ZIP", "README", "readme", "Sub"}},
        {"inbound/ReadMe", -1, {"Foo.ZIP", "README", "readme", "Sub"}},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.to);
        // Run by hand to rebuild the tree for each row: existing directories are tolerated and the
        // files are written again, which brings back the Foo.ZIP that the first row renamed.
        SetUp();
        // SetUp does not know the New.zip made by the first row, so it is taken away here.
        // fs::remove merely returns false when there is none.
        fs::remove(tmp / "Inbound/New.zip");
        errno = 0;
        EXPECT_EQ(dos_rename_new(tmp / "INBOUND/foo.zip", tmp / c.to), c.result);
        // errno has a meaning only after a failure, so it is left unchecked for the row that
        // succeeds.
        if (c.result != 0) {
            EXPECT_EQ(errno, EEXIST);
        }
        EXPECT_EQ(names_in(tmp / "Inbound"), c.names);
        // The names alone would not show an overwritten file, so the contents of both spellings
        // are compared too.
        EXPECT_EQ(read_file(tmp / "Inbound/README"), "upper");
        EXPECT_EQ(read_file(tmp / "Inbound/readme"), "lower");
    }
}

TEST_F(DosFileTest, TextModeWritesCrLfLineEnds)
{
    // A mode without "b" selects text mode. fputs, fprintf and fputc are all used below, because
    // the line ends must be converted whichever stdio call writes them.
    FilePtr f(dos_fopen(tmp / "out.txt", "w"));
    ASSERT_TRUE(f);
    fputs("one\ntwo\n\n", f.get());
    fprintf(f.get(), "%s %d\n", "three", 3);
    fputc('\n', f.get());
    fputs("no end", f.get());
    // release() gives up ownership so that fclose can be called directly and its result checked.
    // With the pointer left in place the stream would be closed twice.
    ASSERT_EQ(fclose(f.release()), 0);
    EXPECT_EQ(read_file(tmp / "out.txt"), "one\r\ntwo\r\n\r\nthree 3\r\n\r\nno end");

    // OUT.TXT must reopen out.txt. The first "\n" then ends the unfinished line "no end", giving
    // "no end\r\nmore\r\n".
    FilePtr a(dos_fopen(tmp / "OUT.TXT", "a"));
    ASSERT_TRUE(a);
    fputs("\nmore\n", a.get());
    a.reset();
    EXPECT_EQ(read_file(tmp / "out.txt"), "one\r\ntwo\r\n\r\nthree 3\r\n\r\nno end\r\nmore\r\n");
}

TEST_F(DosFileTest, BinaryModeKeepsBytes)
{
    FilePtr f(dos_fopen(tmp / "out.bin", "wb"));
    ASSERT_TRUE(f);
    // Holds a bare LF and a CR LF pair. Text mode would alter the first on writing and the second
    // on reading, so both directions are covered.
    fputs("a\nb\r\n", f.get());
    f.reset();
    EXPECT_EQ(read_file(tmp / "out.bin"), "a\nb\r\n");
    FilePtr r(dos_fopen(tmp / "out.bin", "rb"));
    ASSERT_TRUE(r);
    EXPECT_EQ(read_all(r.get()), "a\nb\r\n");
}

// Only a CR directly before an LF is dropped. In "\r\r\n" the first CR stays and the second joins
// the LF, giving "\r\n"; a CR at the end of the file or before another character is ordinary text.
TEST_F(DosFileTest, TextModeReadsCrLfAndLfLineEnds)
{
    struct Case {
        std::string raw;
        std::string text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\nb\n", "a\nb\n"},
        {"a\r\nb\nc\r\n", "a\nb\nc\n"},
        {"a\rb", "a\rb"},
        {"a\r", "a\r"},
        {"\r\r\n", "\r\n"},
        {"\n\r\n\r", "\n\n\r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        write_file(tmp / "in.txt", c.raw);
        FilePtr f(dos_fopen(tmp / "IN.TXT", "r"));
        ASSERT_TRUE(f);
        // PrintToString shows CR and LF as escapes; printed raw they would garble the failure
        // message.
        EXPECT_EQ(read_all(f.get()), c.text) << testing::PrintToString(c.raw);
    }
}

TEST_F(DosFileTest, TextModeJoinsCrLfSplitAcrossReads)
{
    // A CR at the last position of a raw read, and at the stream's own buffer edges.
    std::vector<size_t> cr_positions = {TEXT_STREAM_CHUNK - 2,
                                        TEXT_STREAM_CHUNK - 1,
                                        TEXT_STREAM_CHUNK,
                                        2 * TEXT_STREAM_CHUNK - 1,
                                        BUFSIZ - 1,
                                        BUFSIZ};
    // The file starts with `pos` filler bytes, so the CR sits at offset `pos`. With
    // TEXT_STREAM_CHUNK - 1 it is the last byte of the first chunk and its LF opens the second, so
    // the reader must hold the CR back until it sees what follows.
    for (size_t pos : cr_positions) {
        write_file(tmp / "in.txt", std::string(pos, 'x') + "\r\nend\r\n");
        FilePtr f(dos_fopen(tmp / "in.txt", "r"));
        ASSERT_TRUE(f);
        EXPECT_EQ(read_all(f.get()), std::string(pos, 'x') + "\nend\n") << pos;

        // Byte by byte through the stream's own buffer as well.
        FilePtr g(dos_fopen(tmp / "in.txt", "r"));
        ASSERT_TRUE(g);
        std::string text;
        // `c` is an int so that EOF stays distinct from the byte 0xFF.
        for (int c; (c = fgetc(g.get())) != EOF;)
            text += static_cast<char>(c);
        EXPECT_EQ(text, std::string(pos, 'x') + "\nend\n") << pos;
    }

    // Every second byte a CR: every chunk edge falls between a CR and its LF.
    std::string raw = "x";
    // The CRs land on the odd offsets 1, 3, 5 and so on, and a chunk of even size ends on an odd
    // offset. The raw file has 10001 bytes and the text 5001.
    for (int i = 0; i < 5000; ++i)
        raw += "\r\n";
    write_file(tmp / "pairs.txt", raw);
    FilePtr f(dos_fopen(tmp / "pairs.txt", "r"));
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(f.get()), "x" + std::string(5000, '\n'));

    // A lone CR as the very last byte, right at a chunk edge.
    write_file(tmp / "cr.txt", std::string(TEXT_STREAM_CHUNK - 1, 'x') + "\r");
    // The CR is held back at the chunk edge, and then the end of the file comes instead of an LF.
    // It must still be delivered and not lost.
    FilePtr g(dos_fopen(tmp / "cr.txt", "r"));
    ASSERT_TRUE(g);
    EXPECT_EQ(read_all(g.get()), std::string(TEXT_STREAM_CHUNK - 1, 'x') + "\r");
}

TEST_F(DosFileTest, TextModeReadsLinesWithFgets)
{
    write_file(tmp / "in.txt", "first\r\nsecond\nthird");
    FilePtr f(dos_fopen(tmp / "in.txt", "r"));
    ASSERT_TRUE(f);
    char line[80];
    std::vector<std::string> lines;
    // fgets stops after a "\n", so it depends on the conversion to give clean lines. The last line
    // has no line end and comes without one.
    while (fgets(line, sizeof line, f.get()))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first\n", "second\n", "third"}));
}

// The positions are those of the bytes in the file, not of the converted text. The line "ab\r\n"
// reads as three characters but moves the position by 4, so an offset from ftell can be handed
// back to fseek.
TEST_F(DosFileTest, TextModeSeeksOnRawOffsets)
{
    write_file(tmp / "in.txt", "ab\r\ncd\r\n");
    FilePtr f(dos_fopen(tmp / "in.txt", "r"));
    ASSERT_TRUE(f);
    char line[80];
    ASSERT_TRUE(fgets(line, sizeof line, f.get()));
    EXPECT_EQ(ftell(f.get()), 4);
    EXPECT_EQ(read_all(f.get()), "cd\n");
    // The seek also clears the end-of-file state that read_all left behind. The end is at 8, the
    // raw size, although the text has just 6 characters.
    ASSERT_EQ(fseek(f.get(), 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f.get()), 8);
    ASSERT_EQ(fseek(f.get(), 4, SEEK_SET), 0);
    EXPECT_EQ(ftell(f.get()), 4);
    EXPECT_EQ(read_all(f.get()), "cd\n");
    // Going back to 0 must also drop any conversion state, so that the second pass gives the same
    // text as a fresh stream.
    rewind(f.get());
    EXPECT_EQ(read_all(f.get()), "ab\ncd\n");
}

TEST_F(DosFileTest, TextModeTellsRawOffsetsWhileWritingAndUpdating)
{
    FilePtr w(dos_fopen(tmp / "out.txt", "w"));
    ASSERT_TRUE(w);
    fputs("ab\ncd", w.get());
    // A stream that only writes buffers its text; once flushed, ftell counts raw bytes.
    ASSERT_EQ(fflush(w.get()), 0);
    // Five characters were written, and the one "\n" became two bytes: 5 + 1 = 6.
    EXPECT_EQ(ftell(w.get()), 6);
    w.reset();

    // Read a line, then overwrite what follows it in place.
    FilePtr u(dos_fopen(tmp / "out.txt", "r+"));
    ASSERT_TRUE(u);
    char line[80];
    ASSERT_TRUE(fgets(line, sizeof line, u.get()));
    // The C standard asks for a positioning call between reading and writing on an update stream.
    // It also fixes the position at raw offset 4, right after the line, however far the buffer has
    // read ahead.
    ASSERT_EQ(fseek(u.get(), 0, SEEK_CUR), 0);
    fputs("X", u.get());
    u.reset();
    // X takes the place of the c at offset 4; the d behind it stays, since "r+" does not truncate.
    EXPECT_EQ(read_file(tmp / "out.txt"), "ab\r\nXd");
}

TEST_F(DosFileTest, TextModeReadAndAppendOnOneStream)
{
    // The dupe check's way: read the whole file, then add a line at its end.
    write_file(tmp / "area.dup", "ONE.ZIP 1 2\r\n");
    FilePtr f(dos_fopen(tmp / "AREA.DUP", "a+"));
    ASSERT_TRUE(f);
    char line[80];
    ASSERT_TRUE(fgets(line, sizeof line, f.get()));
    EXPECT_STREQ(line, "ONE.ZIP 1 2\n");
    // The read has to run into the end of the file: C allows a write directly after a read only in
    // that case, without a seek in between.
    EXPECT_EQ(fgets(line, sizeof line, f.get()), nullptr);
    fputs("TWO.ZIP 3 4\n", f.get());
    ASSERT_EQ(fclose(f.release()), 0);
    EXPECT_EQ(read_file(tmp / "area.dup"), "ONE.ZIP 1 2\r\nTWO.ZIP 3 4\r\n");

    // "a+" creates a missing file; "r+" updates in place.
    FilePtr created(dos_fopen(tmp / "new.dup", "a+"));
    ASSERT_TRUE(created);
    EXPECT_EQ(fgetc(created.get()), EOF);
    created.reset();
    EXPECT_TRUE(file_exists(tmp / "new.dup"));

    FilePtr update(dos_fopen(tmp / "area.dup", "r+"));
    ASSERT_TRUE(update);
    // Six characters become seven bytes, "THREE\r\n", which cover exactly the seven bytes of
    // "ONE.ZIP". The rest of that line, " 1 2\r\n", stays.
    fputs("THREE\n", update.get());
    update.reset();
    EXPECT_EQ(read_file(tmp / "area.dup"), "THREE\r\n 1 2\r\nTWO.ZIP 3 4\r\n");
}

TEST_F(DosFileTest, ReplacementFileCommitReplacesTheOldFile)
{
    write_file(tmp / "Inbound/Files.bbs", "old\r\n");
    // An unusual mode, so that the check after the commit can tell a kept mode from a default one.
    chmod((tmp / "Inbound/Files.bbs").c_str(), 0640);
    {
        // The inner block ends the object's life before the directory is listed, so a temporary
        // file left by the destructor would show up there.
        ReplacementFile out(tmp / "INBOUND/FILES.BBS", "w");
        ASSERT_TRUE(out.ok());
        fputs("new one\nnew two\n", out.get());
        // The new text goes to a temporary file, so until the commit readers still see the
        // complete old content.
        EXPECT_EQ(read_file(tmp / "Inbound/Files.bbs"), "old\r\n");
        EXPECT_EQ(out.commit(), 1);
        // A commit succeeds once. The second call has nothing left to put in place and returns 0,
        // without harm to the new file.
        EXPECT_EQ(out.commit(), 0);
    }
    EXPECT_EQ(read_file(tmp / "Inbound/Files.bbs"), "new one\r\nnew two\r\n");
    struct stat st;
    ASSERT_EQ(stat((tmp / "Inbound/Files.bbs").c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions, which the new file takes
    // over from the old one.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(tmp / "Inbound"),
              (std::set<std::string>{"Files.bbs", "Foo.ZIP", "README", "readme", "Sub"}));
}

TEST_F(DosFileTest, ReplacementFileWithoutCommitLeavesTheOldFile)
{
    write_file(tmp / "fendo.are", "old records");
    {
        ReplacementFile out(tmp / "fendo.are", "wb");
        ASSERT_TRUE(out.ok());
        fputs("half written", out.get());
        // Pushes the text out of the stream buffer, so that a half-written temporary file really
        // lies on disk when the block ends.
        fflush(out.get());
        EXPECT_EQ(names_in(tmp.path()).size(), 4u);  // Inbound, c:, fendo.are and the temporary
    }
    // Leaving the block without a commit discards the temporary file, so an early return in the
    // middle of writing costs nothing of the old data.
    EXPECT_EQ(read_file(tmp / "fendo.are"), "old records");
    EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"Inbound", "c:", "fendo.are"}));
}

TEST_F(DosFileTest, ReplacementFileCommittedUnderANewNameNeverReplacesAFile)
{
    const std::string dir = tmp / "in";
    std::filesystem::create_directory(dir);
    write_file(dir + "/0001.PKT", "a packet of another program");
    {
        // The name given here serves for its directory; with commit_new the final name is chosen
        // at the end, and no file called placeholder remains.
        ReplacementFile out(dir + "/placeholder", "wb");
        ASSERT_TRUE(out.ok());
        fputs("complete packet", out.get());
        // The argument is a bare name, which is placed in the directory of the path given above.
        EXPECT_EQ(out.commit_new("0001.PKT"), 0);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(read_file(dir + "/0001.PKT"), "a packet of another program");
        // A refused name does not use up the object: the same complete data can be tried under the
        // next name. After this success a further commit returns 0.
        EXPECT_EQ(out.commit_new("0002.PKT"), 1);
        EXPECT_EQ(out.commit_new("0003.PKT"), 0);
    }
    EXPECT_EQ(read_file(dir + "/0002.PKT"), "complete packet");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"0001.PKT", "0002.PKT"}));
}

TEST_F(DosFileTest, LeftoversOfAKilledReplacementAreRemovedAndNothingElse)
{
    const std::string dir = tmp / "lists";
    std::filesystem::create_directory(dir);
    write_file(dir + "/FILES.BBS", "old\n");
    // A leftover is recognised by the whole file name followed by ".~" and six characters. This
    // one has five after the tilde, and the next has six but belongs to OTHER.BBS.
    write_file(dir + "/FILES.BBS.~short", "not ours: five characters");
    write_file(dir + "/OTHER.BBS.~ABCDEF", "another file's");
    // fork copies unwritten stdio buffers, so they are emptied first and the child holds no output
    // of the parent.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // A process killed while it writes: the temporary file stays.
        ReplacementFile out(dir + "/files.bbs", "w");
        // _exit ends the process without running destructors, so the temporary file is not cleaned
        // up. The exit code tells the parent whether it was created at all.
        _exit(out.ok() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The three files from above and the temporary one of the child. Without this check the
    // removal below could pass with nothing to remove.
    ASSERT_EQ(names_in(dir).size(), 4u);

    // Returns the number of files removed. The path is given in lower case, while the leftover
    // carries the spelling of the real file, FILES.BBS.
    EXPECT_EQ(remove_replacement_leftovers(dir + "/files.bbs"), 1);
    EXPECT_EQ(names_in(dir),
              (std::set<std::string>{"FILES.BBS", "FILES.BBS.~short", "OTHER.BBS.~ABCDEF"}));
    EXPECT_EQ(read_file(dir + "/FILES.BBS"), "old\n");
}

TEST_F(DosFileTest, ReplacementFileCreatesANewFile)
{
    // There is no old file to take a name from, so new.dat keeps the spelling given while its
    // directory is still found as Inbound.
    ReplacementFile out(tmp / "inbound/new.dat", "wb");
    ASSERT_TRUE(out.ok());
    fputs("a\nb", out.get());
    EXPECT_EQ(out.commit(), 1);
    EXPECT_EQ(read_file(tmp / "Inbound/new.dat"), "a\nb");
}

TEST_F(DosFileTest, ReplacementFileFailuresLeaveNothingBehind)
{
    ReplacementFile nodir(tmp / "missing/x.dat", "wb");
    EXPECT_FALSE(nodir.ok());
    // A commit on an object that never got its temporary file reports failure and can be called
    // without checking ok() first.
    EXPECT_EQ(nodir.commit(), 0);

    // The rename over a directory fails: the directory stays and the temporary file goes.
    ReplacementFile onto_dir(tmp / "inbound", "wb");
    // The temporary file is made beside the target, in the parent directory, so opening works and
    // the trouble shows only at the commit.
    ASSERT_TRUE(onto_dir.ok());
    fputs("data", onto_dir.get());
    EXPECT_EQ(onto_dir.commit(), 0);
    EXPECT_TRUE(fs::is_directory(tmp / "Inbound"));
    // onto_dir is still alive here, so the failed commit itself has removed the temporary file,
    // not the destructor.
    EXPECT_EQ(names_in(tmp.path()), (std::set<std::string>{"Inbound", "c:"}));
}

}  // namespace
