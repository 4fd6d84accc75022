// The input field editor, fed with key codes: masks, insertion, deletion, the cursor keys and
// their end mark, the keys that end editing, the mask limit and what is written back.
#include "screen/input_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "screen/input_key.h"
#include "screen/input_mask.h"
#include "screen/keyboard.h"
#include "screen/presenter.h"
#include "screen/window_output.h"
#include "screen/window_stack.h"

namespace {

// The body window of the run modes: interior (col, row) is screen (col, row + 5).
constexpr int BODY_TOP = 5;
// Column and row inside the window, as inpStr takes them. On the screen the field starts at column
// 18, row 6, because the body window begins at row 5.
constexpr int FIELD_COL = 18;
constexpr int FIELD_ROW = 1;
constexpr uint16_t FIELD_ATTR = 0x0F;
// Marks a pad character in the expected look of a field.
constexpr char PAD = '~';

// Typed text and single keys, in the order pressed.
struct KeyPart {
    // Both constructors are implicit on purpose: a braced list can then mix strings and key codes,
    // as in {"ab", KEY_LEFT, "c"}.
    std::vector<uint16_t> codes;
    KeyPart(const char* text)
    {
        // Going through uint8_t keeps a character above 0x7F a code below 0x100; a signed char
        // would widen to 0xFFxx and read as another key.
        for (const char* p = text; *p; ++p)
            codes.push_back(static_cast<uint8_t>(*p));
    }
    KeyPart(uint16_t key) : codes{key} {}
};

// Flattens the parts into one code per key press: {"ab", KEY_LEFT} gives 'a', 'b', KEY_LEFT.
std::vector<uint16_t> keys(std::initializer_list<KeyPart> parts)
{
    std::vector<uint16_t> all;
    for (const KeyPart& part : parts)
        all.insert(all.end(), part.codes.begin(), part.codes.end());
    return all;
}

// What the field shows on the screen (PAD for a pad character), and in which attributes.
std::string shown_field(size_t length, std::string* attrs = nullptr)
{
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // A cell is two bytes, the character and then its attribute. Attributes are appended to
        // `attrs`, so the caller passes an empty string.
        const uint8_t* cell = screen_cell(FIELD_COL + static_cast<int>(i), BODY_TOP + FIELD_ROW);
        text += cell[0] == inp_pad_char ? PAD : static_cast<char>(cell[0]);
        if (attrs)
            *attrs += static_cast<char>(cell[1]);
    }
    return text;
}

// Gives each test a borderless body window and a cleared error. Windows, keyboard source and
// TM_ERR are global, so what one test leaves would otherwise reach the next.
class InputField : public testing::Test {
protected:
    void SetUp() override
    {
        presenter_use(PresenterMode::off, nullptr);
        winCloseAll();
        // Without a border the interior starts at the window's own corner, so only the row offset
        // of 5 lies between window and screen positions.
        ASSERT_NE(winOpen(5, 25, 0, 80, ' ', 0x0F, 0, 0x0F, 0, 0, nullptr), nullptr);
        TM_ERR = 0;
    }
    void TearDown() override
    {
        // Unread scripted keys must not stay behind for a later test.
        kbd_use_stdin();
        winCloseAll();
    }
};

// One editing session: the mask gives the field's width and what each position accepts, `keys` is
// the whole input, and the last four members are what must hold once inpStr returns.
struct FieldCase {
    const char* name;
    const char* mask;
    const char* target;  // the caller's text before editing
    uint16_t flags;
    std::vector<uint16_t> keys;
    uint16_t result;
    const char* stored;  // the target afterwards
    const char* shown;   // the field on the screen afterwards, PAD for a pad character
    int cursor;          // cursor column within the field after the last edit key
};

// Lets a failing case be printed by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const FieldCase& c)
{
    return os << c.name;
}

// InputField has no parameter of its own, so the plain tests and the table cases can share its
// set-up; the parameter is added here.
class InputFieldCases : public InputField, public testing::WithParamInterface<FieldCase> {};

TEST_P(InputFieldCases, EditsAndStores)
{
    const FieldCase& c = GetParam();
    // inpStr may store as many characters as the mask has, plus the end mark, so the target must
    // be sized by the mask and not by the text it starts with.
    char target[300];
    snprintf(target, sizeof target, "%s", c.target);
    kbd_use_keys(c.keys);
    EXPECT_EQ(inpStr(c.mask, target, FIELD_COL, FIELD_ROW, FIELD_ATTR, c.flags), c.result);
    // Esc is told in two ways, by the returned key and by error 6; the other ending keys leave 0.
    EXPECT_EQ(TM_ERR, c.result == KEY_ESC ? 6 : 0);
    EXPECT_STREQ(target, c.stored);
    std::string attrs;
    EXPECT_EQ(shown_field(strlen(c.mask), &attrs), c.shown);
    // The attribute must cover the full width of the mask, pad characters included, and nothing
    // typed may change it.
    EXPECT_EQ(attrs, std::string(strlen(c.mask), static_cast<char>(FIELD_ATTR)));
    // The key that ends editing does not move the cursor, so it still shows where the last edit
    // left it.
    EXPECT_EQ(winLast->cur_col, FIELD_COL + c.cursor);
    EXPECT_EQ(winLast->cur_row, FIELD_ROW);
}

// Turns each character a test name cannot hold into an underscore: "yes-no refuses other letters"
// becomes yes_no_refuses_other_letters. Names must stay unique within a suite after this.
std::string case_name(const testing::TestParamInfo<FieldCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Starts with an empty field whatever the target holds; that text is then replaced on Enter but
// kept on Esc.
constexpr uint16_t BLANK = INP_START_BLANK;
constexpr uint16_t TEXT = 0;  // the field starts with the caller's text

// A refused key is dropped and the cursor waits at the same position. With mask UL0* and the keys
// a B x 1 Q, 'a' is stored as A, 'B' as b, 'x' is refused by the digit position, '1' fills it and
// 'Q' passes unchanged: "Ab1Q". The cursor then stays at 3, the last position, as it cannot leave
// the field. N capitalises the first letter of a word and lowers the rest, so it depends on the
// character before.
INSTANTIATE_TEST_SUITE_P(
    Masks, InputFieldCases,
    testing::Values(
        FieldCase{"upper", "UUUUUUUUUUUUU", "OLD", BLANK, keys({"fido-net1", KEY_ENTER}), KEY_ENTER,
                  "FIDO-NET1", "FIDO-NET1~~~~", 9},
        FieldCase{"file name upper", "FFFF", "", BLANK, keys({"a.b", KEY_ENTER}), KEY_ENTER, "A.B",
                  "A.B~", 3},
        FieldCase{"lower", "LLLL", "", BLANK, keys({"AbC", KEY_ENTER}), KEY_ENTER, "abc", "abc~",
                  3},
        FieldCase{"name words", "NNNNNNNNNNNN", "", BLANK, keys({"john smith", KEY_ENTER}),
                  KEY_ENTER, "John Smith", "John Smith~~", 10},
        FieldCase{"name words in capitals", "NNNNNNNNNNNN", "", BLANK,
                  keys({"JOHN SMITH", KEY_ENTER}), KEY_ENTER, "John Smith", "John Smith~~", 10},
        FieldCase{"digits only", "0000", "", BLANK, keys({"12a3", KEY_ENTER}), KEY_ENTER, "123",
                  "123~", 3},
        FieldCase{"yes", "Y", "", BLANK, keys({"y", KEY_ENTER}), KEY_ENTER, "Y", "Y", 0},
        FieldCase{"no", "Y", "", BLANK, keys({"n", KEY_ENTER}), KEY_ENTER, "N", "N", 0},
        FieldCase{"yes-no refuses other letters", "Y", "", BLANK, keys({"x", KEY_ENTER}), KEY_ENTER,
                  "", "~", 0},
        FieldCase{"free text unchanged", "********", "", BLANK, keys({"a B!z", KEY_ENTER}),
                  KEY_ENTER, "a B!z", "a B!z~~~", 5},
        FieldCase{"mask per position", "UL0*", "", BLANK, keys({"aBx1Q", KEY_ENTER}), KEY_ENTER,
                  "Ab1Q", "Ab1Q", 3}),
    case_name);

// Typing inserts, and in a full field the last character falls out: X at the start of "abcde"
// gives "Xabcd". On the last position there is nothing to shift, so Z replaces e and Y then
// replaces Z. The width also decides where caller text puts the cursor: "abcd" in four positions
// leaves it on the d, which Delete removes, while in six it stands behind the d and Delete finds
// nothing. Backspace removes the character before the cursor and moves back one.
INSTANTIATE_TEST_SUITE_P(
    Editing, InputFieldCases,
    testing::Values(
        FieldCase{"caller text shown with cursor after it", "******", "ab", TEXT,
                  keys({"c", KEY_ENTER}), KEY_ENTER, "abc", "abc~~~", 3},
        FieldCase{"insert at the start", "*****", "abc", TEXT, keys({KEY_HOME, "X", KEY_ENTER}),
                  KEY_ENTER, "Xabc", "Xabc~", 1},
        FieldCase{"insert in the middle", "******", "abcd", TEXT,
                  keys({KEY_LEFT, KEY_LEFT, "XY", KEY_ENTER}), KEY_ENTER, "abXYcd", "abXYcd", 4},
        FieldCase{"full field drops its last character", "*****", "abcde", TEXT,
                  keys({KEY_HOME, "X", KEY_ENTER}), KEY_ENTER, "Xabcd", "Xabcd", 1},
        FieldCase{"long target cut, cursor on the last position", "*****", "abcdefg", TEXT,
                  keys({KEY_ENTER}), KEY_ENTER, "abcde", "abcde", 4},
        FieldCase{"typing on the last position replaces it and stays", "*****", "abcdefg", TEXT,
                  keys({"ZY", KEY_ENTER}), KEY_ENTER, "abcdY", "abcdY", 4},
        FieldCase{"delete at the cursor", "*****", "abcd", TEXT,
                  keys({KEY_HOME, KEY_DELETE, KEY_ENTER}), KEY_ENTER, "bcd", "bcd~~", 0},
        FieldCase{"delete on the last position", "****", "abcd", TEXT,
                  keys({KEY_DELETE, KEY_ENTER}), KEY_ENTER, "abc", "abc~", 3},
        FieldCase{"delete after the text", "******", "abcd", TEXT, keys({KEY_DELETE, KEY_ENTER}),
                  KEY_ENTER, "abcd", "abcd~~", 4},
        FieldCase{"backspace", "******", "abcd", TEXT, keys({KEY_BACKSPACE, KEY_ENTER}), KEY_ENTER,
                  "abc", "abc~~~", 3},
        FieldCase{"backspace in the middle", "******", "abcd", TEXT,
                  keys({KEY_LEFT, KEY_LEFT, KEY_BACKSPACE, KEY_ENTER}), KEY_ENTER, "acd", "acd~~~",
                  1},
        FieldCase{"backspace at the start", "******", "abcd", TEXT,
                  keys({KEY_HOME, KEY_BACKSPACE, KEY_ENTER}), KEY_ENTER, "abcd", "abcd~~", 0},
        FieldCase{"left stops at the start", "******", "ab", TEXT,
                  keys({KEY_HOME, KEY_LEFT, "X", KEY_ENTER}), KEY_ENTER, "Xab", "Xab~~~", 1},
        FieldCase{"up and down ignored", "******", "ab", TEXT,
                  keys({KEY_LEFT, KEY_UP, KEY_DOWN, "X", KEY_ENTER}), KEY_ENTER, "aXb", "aXb~~~",
                  2},
        FieldCase{"other extended keys ignored", "******", "ab", TEXT,
                  keys({KEY_PAGE_UP, KEY_INSERT, 0x3B00, 0x85E0, 0x00E0, KEY_ENTER}), KEY_ENTER,
                  "ab", "ab~~~~", 2}),
    case_name);

// The end mark bounds Right and End. A field that started blank keeps it one column ahead of the
// typed text, so the cursor can go one column past the text; the pad character left there
// is stored as a blank. A field that started from the caller's text stops right after it.
INSTANTIATE_TEST_SUITE_P(
    EndMark, InputFieldCases,
    testing::Values(
        FieldCase{"right stops after caller text", "******", "ab", TEXT,
                  keys({KEY_RIGHT, KEY_RIGHT, "c", KEY_ENTER}), KEY_ENTER, "abc", "abc~~~", 3},
        FieldCase{"right goes one past typed text", "******", "", BLANK,
                  keys({"ab", KEY_RIGHT, KEY_RIGHT, "c", KEY_ENTER}), KEY_ENTER, "ab c", "ab~c~~",
                  4},
        FieldCase{"right moves within the text", "******", "abc", TEXT,
                  keys({KEY_HOME, KEY_RIGHT, "X", KEY_ENTER}), KEY_ENTER, "aXbc", "aXbc~~", 2},
        FieldCase{"end after caller text", "******", "abc", TEXT,
                  keys({KEY_HOME, KEY_END, "d", KEY_ENTER}), KEY_ENTER, "abcd", "abcd~~", 4},
        FieldCase{"end one past typed text", "******", "", BLANK,
                  keys({"ab", KEY_HOME, KEY_END, "c", KEY_ENTER}), KEY_ENTER, "ab c", "ab~c~~", 4},
        FieldCase{"end stops on the last position", "*****", "abcde", TEXT,
                  keys({KEY_HOME, KEY_END, "X", KEY_ENTER}), KEY_ENTER, "abcdX", "abcdX", 4},
        FieldCase{
            "right stops on the last position", "***", "", BLANK,
            keys({"abc", KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, "X", KEY_ENTER}),
            KEY_ENTER, "abX", "abX", 2},
        FieldCase{"delete pulls the end mark back", "******", "", BLANK,
                  keys({"abc", KEY_HOME, KEY_DELETE, KEY_END, "d", KEY_ENTER}), KEY_ENTER, "bc d",
                  "bc~d~~", 4},
        FieldCase{"a typed pad character is stored as a blank", "*****", "", BLANK,
                  keys({"a", 0x00B1, "b", KEY_ENTER}), KEY_ENTER, "a b", "a~b~~", 3}),
    case_name);

// Edits go to a buffer of their own and reach the target only when Enter or Ctrl-Enter ends the
// field. In the first Esc case Home, Delete and x turn the shown "keep" into "xeep", yet the
// target still reads "keep". Enter on a blank field does store, and so empties the target. Running
// out of scripted keys counts as Esc, which keeps a short key list from waiting for input.
INSTANTIATE_TEST_SUITE_P(
    Ending, InputFieldCases,
    testing::Values(FieldCase{"enter alone keeps caller text", "********", "keep", TEXT,
                              keys({KEY_ENTER}), KEY_ENTER, "keep", "keep~~~~", 4},
                    FieldCase{"enter on a blank field stores nothing", "********", "keep", BLANK,
                              keys({KEY_ENTER}), KEY_ENTER, "", "~~~~~~~~", 0},
                    FieldCase{"ctrl enter stores", "********", "", BLANK,
                              keys({"ab", KEY_CTRL_ENTER}), KEY_CTRL_ENTER, "ab", "ab~~~~~~", 2},
                    FieldCase{"keypad enter reads as enter", "********", "", BLANK,
                              keys({"ab", KEY_PAD_ENTER}), KEY_ENTER, "ab", "ab~~~~~~", 2},
                    FieldCase{"esc leaves the target", "********", "keep", TEXT,
                              keys({KEY_HOME, KEY_DELETE, "x", KEY_ESC, KEY_ENTER}), KEY_ESC,
                              "keep", "xeep~~~~", 1},
                    FieldCase{"esc in a blank field", "UUUU", "keep", BLANK, keys({"ab", KEY_ESC}),
                              KEY_ESC, "keep", "AB~~", 2},
                    FieldCase{"keys running out read as esc", "UUUU", "keep", BLANK, keys({"ab"}),
                              KEY_ESC, "keep", "AB~~", 2}),
    case_name);

TEST_F(InputField, FieldIsDrawnAtItsPlaceBeforeTheFirstKey)
{
    // The window is not at the screen's top: the field's place is inside its interior.
    ASSERT_NE(winOpen(10, 15, 20, 60, ' ', 0x1E, 1, 0x1E, 0, 0, nullptr), nullptr);
    char target[16] = "ab";
    // With no keys the first read gives Esc, so whatever is on the screen was drawn before any key
    // was handled.
    kbd_use_keys({});
    EXPECT_EQ(inpStr("UUUU", target, 3, 2, 0x4F, 0), KEY_ESC);
    for (int i = 0; i < 4; ++i) {
        // The border takes one cell on each side, so window position (3, 2) is screen column 20 +
        // 1 + 3 = 24 and row 10 + 1 + 2 = 13.
        const uint8_t* cell = screen_cell(20 + 1 + 3 + i, 10 + 1 + 2);
        EXPECT_EQ(cell[0], i < 2 ? "ab"[i] : inp_pad_char) << i;
        EXPECT_EQ(cell[1], 0x4F) << i;
    }
    // Column 28 is the first one behind the four positions and must keep the window's fill.
    EXPECT_EQ(screen_cell(20 + 1 + 7, 13)[0], ' ') << "drawn past the field";
    // The cursor waits behind the two characters of caller text, at column 5 of the interior.
    EXPECT_EQ(winLast->cur_col, 3 + 2);
    EXPECT_EQ(winLast->cur_row, 2);
}

// A mask must have 1 to 256 characters. Outside that range inpStr returns 0, which is no key code,
// with error 5, and touches neither the target, the screen nor the waiting keys.
TEST_F(InputField, MaskLongerThan256IsRefusedAndNothingShown)
{
    char target[300] = "keep";
    const std::string longest(256, '*');
    const std::string too_long(257, '*');
    // Loaded once for all three calls: the two refused ones must not read from it, or the last
    // call would miss its 'a'.
    kbd_use_keys({'a', KEY_ENTER});
    EXPECT_EQ(inpStr(too_long.c_str(), target, 0, 0, FIELD_ATTR, 0), 0);
    EXPECT_EQ(TM_ERR, 5);
    EXPECT_STREQ(target, "keep");
    EXPECT_EQ(screen_cell(0, BODY_TOP)[0], ' ');

    // An empty mask leaves no position to edit and is refused with the same error.
    EXPECT_EQ(inpStr("", target, 0, 0, FIELD_ATTR, 0), 0);
    EXPECT_EQ(TM_ERR, 5);

    // The keys were left for the next field: a mask of 256 is accepted.
    EXPECT_EQ(inpStr(longest.c_str(), target, 0, 0, FIELD_ATTR, INP_START_BLANK), KEY_ENTER);
    // The accepted call also clears the error 5 left by the refused ones.
    EXPECT_EQ(TM_ERR, 0);
    EXPECT_STREQ(target, "a");
}

TEST_F(InputField, SuccessClearsAnEarlierError)
{
    // The field runs past the window's right edge: placing the cursor at column 82 fails.
    char target[8] = "";
    // Four letters bring the cursor from column 78 to 82, while the window's last column is 79.
    kbd_use_keys({'a', 'b', 'c', 'd', KEY_ENTER});
    EXPECT_EQ(inpStr("*****", target, 78, 0, FIELD_ATTR, 0), KEY_ENTER);
    // A failed cursor move does not end editing, and the result of the whole call replaces its
    // error. Callers can therefore read TM_ERR as the outcome of inpStr.
    EXPECT_EQ(TM_ERR, 0);
    EXPECT_STREQ(target, "abcd");
}

// Pad characters at the end are cut off, while those before or between text become blanks: "a~b~"
// is stored as "a b" and "~ab~" as " ab". Real blanks at the end were typed and stay, as in "a b
// ".
TEST(InputWriteBack, PadCharactersNeverReachTheTarget)
{
    struct Case {
        std::string buffer;  // PAD for a pad character
        const char* stored;
    };
    const Case cases[] = {{"ab~~", "ab"},  {"~~~~", ""},     {"a~b~", "a b"},
                          {"~ab~", " ab"}, {"abcd", "abcd"}, {"a b ", "a b "}};
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        for (char& ch : buffer)
            if (ch == PAD)
                ch = static_cast<char>(inp_pad_char);
        char target[8];
        // Filled with x so that a missing end mark would show up as extra characters in the
        // comparison.
        memset(target, 'x', sizeof target);
        inpUpdate(target, buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_STREQ(target, c.stored) << c.buffer;
    }
}

// inpCheckMask returns the character to store, perhaps in another case, or -1 to refuse the key.
// '/' and ':' are the neighbours of '0' and '9' in ASCII and check both ends of the digit range.
// Codes from 0x80 up pass unchanged, so their case is not converted. A mask character it does not
// know, such as 'u', accepts a key as free text does. 0xB1 passes too, which is how a typed pad
// character gets into the buffer and why the write-back must handle it.
TEST(InputMask, EachMaskCharacter)
{
    struct Case {
        char mask;
        uint8_t typed;
        bool word_start;
        int result;
    };
    const Case cases[] = {{'U', 'a', false, 'A'}, {'U', '1', false, '1'}, {'U', 0x82, false, 0x82},
                          {'F', 'z', false, 'Z'}, {'L', 'Q', false, 'q'}, {'L', 0x90, false, 0x90},
                          {'N', 'j', true, 'J'},  {'N', 'J', false, 'j'}, {'0', '0', false, '0'},
                          {'0', '9', false, '9'}, {'0', '/', false, -1},  {'0', ':', false, -1},
                          {'Y', 'y', false, 'Y'}, {'Y', 'N', false, 'N'}, {'Y', 'x', false, -1},
                          {'*', 'q', false, 'q'}, {'u', 'a', false, 'a'}, {'*', 0xB1, false, 0xB1}};
    for (const Case& c : cases)
        EXPECT_EQ(inpCheckMask(c.mask, c.typed, c.word_start), c.result)
            << c.mask << " " << static_cast<int>(c.typed);
}

// Only the keypad Enter is translated; Ctrl-Enter keeps its own code so that callers can tell it
// apart. The fifth read finds no key left and gives Esc.
TEST(InputKey, KeypadEnterReadsAsEnter)
{
    kbd_use_keys({KEY_PAD_ENTER, KEY_CTRL_ENTER, KEY_LEFT, 'a'});
    EXPECT_EQ(inpChar(), KEY_ENTER);
    EXPECT_EQ(inpChar(), KEY_CTRL_ENTER);
    EXPECT_EQ(inpChar(), KEY_LEFT);
    EXPECT_EQ(inpChar(), 'a');
    EXPECT_EQ(inpChar(), KEY_ESC);
    // This test has no fixture to put the keyboard back, so it does so itself.
    kbd_use_stdin();
}

}  // namespace
