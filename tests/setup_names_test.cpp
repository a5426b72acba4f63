// The names around setup files: dialog filters, the "new" rule, the
// extension a typed name gets, the folder of the temporary file and the
// messages, with buffers that are too small.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/link_state.h"
#include "model/param_tables.h"
#include "setup/setup_names.h"
#include "setup/setup_type_line.h"
#include "tests/test_support.h"

namespace {

class SetupNamesTest : public ::testing::Test {
protected:
    // Each test starts from FreshStart.
    void SetUp() override { FreshStart(); }
};

// A filter list as its NUL-separated parts.
std::vector<std::string> Parts(const char* filter) {
    std::vector<std::string> parts;
    // Each step jumps past one string and its NUL. The empty string at the list's end, its second
    // NUL, stops the walk, so "A\0*.a\0\0" gives {"A", "*.a"}.
    for (const char* p = filter; *p != '\0'; p += std::strlen(p) + 1) parts.emplace_back(p);
    return parts;
}

TEST_F(SetupNamesTest, SaveDialogsOfferTheirOwnTypeOnly) {
    using V = std::vector<std::string>;
    // A save filter has one description and pattern pair, for the function's own extension only.
    EXPECT_EQ(Parts(SetupSaveFilter(FunctionDualMono)), (V{"QIV-72 Dual Mono Configuration Data (*.c72)", "*.c72"}));
    EXPECT_EQ(Parts(SetupSaveFilter(FunctionStereo)), (V{"QIV-72 Stereo Configuration Data (*.s72)", "*.s72"}));
    EXPECT_EQ(Parts(SetupSaveFilter(FunctionAnalyser)), (V{"QIV-72 Analyser Configuration Data (*.a72)", "*.a72"}));
    // FunctionNone has no filter.
    EXPECT_EQ(SetupSaveFilter(FunctionNone), nullptr);
}

TEST_F(SetupNamesTest, OpenDialogsAddAllFiles) {
    using V = std::vector<std::string>;
    // Open filters add an All Files pair after the function's own. The Analyser's open description
    // reads differently from its save one.
    EXPECT_EQ(Parts(SetupOpenFilter(FunctionDualMono)),
              (V{"QIV-72 Dual Mono Configuration Data (*.c72)", "*.c72", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(Parts(SetupOpenFilter(FunctionStereo)),
              (V{"QIV-72 Stereo Configuration Data (*.s72)", "*.s72", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(Parts(SetupOpenFilter(FunctionAnalyser)),
              (V{"QIV-72 Audio Analyser Configuration Data (*.a72)", "*.a72", "All Files (*.*)", "*.*"}));
    // A number beyond the three functions gives no filter.
    EXPECT_EQ(SetupOpenFilter(4), nullptr);
}

TEST_F(SetupNamesTest, NewNamesAreAlwaysAskedFor) {
    // The name is asked for when the first argument is true, or when the title starts with "new"
    // in any case.
    EXPECT_TRUE(SetupSaveAsksForName(false, "new.c72"));
    EXPECT_TRUE(SetupSaveAsksForName(false, "NEWS.s72"));
    EXPECT_FALSE(SetupSaveAsksForName(false, "mix.c72"));
    EXPECT_TRUE(SetupSaveAsksForName(true, "mix.c72"));
}

// One call's input path and title, the result expected, and the path and title expected after it.
struct ExtensionCase {
    int function;
    const char* path;
    const char* title;
    ExtensionResult result;
    const char* path2;
    const char* title2;
};

TEST_F(SetupNamesTest, ANameWithoutExtensionGetsTheFunctionsOwn) {
    // A name without an extension gets .c72, .s72 or .a72 for functions 1 to 3, on both path and
    // title. Any extension, even a bare dot, is kept, and a dot in a folder name is no extension
    // behind either separator.
    const ExtensionCase cases[] = {
        {1, "C:\\mixes\\mix", "mix", ExtensionResult::Added, "C:\\mixes\\mix.c72", "mix.c72"},
        {2, "C:\\mixes\\mix", "mix", ExtensionResult::Added, "C:\\mixes\\mix.s72", "mix.s72"},
        {3, "mix", "mix", ExtensionResult::Added, "mix.a72", "mix.a72"},
        {1, "C:\\mixes\\mix.txt", "mix.txt", ExtensionResult::Kept, "C:\\mixes\\mix.txt", "mix.txt"},
        {1, "C:\\mixes\\mix.", "mix.", ExtensionResult::Kept, "C:\\mixes\\mix.", "mix."},
        {1, "C:\\v1.2\\mix", "mix", ExtensionResult::Added, "C:\\v1.2\\mix.c72", "mix.c72"},
        {1, "Z:/v1.2/mix", "mix", ExtensionResult::Added, "Z:/v1.2/mix.c72", "mix.c72"},
    };
    for (const ExtensionCase& c : cases) {
        char path[64];
        char title[32];
        std::strcpy(path, c.path);
        std::strcpy(title, c.title);
        EXPECT_EQ(AddSetupExtension(c.function, path, sizeof path, title, sizeof title), c.result) << c.path;
        EXPECT_STREQ(path, c.path2);
        EXPECT_STREQ(title, c.title2);
    }
}

TEST_F(SetupNamesTest, AnExtensionThatDoesNotFitChangesNothing) {
    char path[12] = "C:\\abcdefg";  // 10 characters: 4 more do not fit
    char title[32] = "abcdefg";
    // The path needs 10 + 4 + 1 = 15 bytes of its 12, so TooLong is returned and neither string
    // changes.
    EXPECT_EQ(AddSetupExtension(1, path, sizeof path, title, sizeof title), ExtensionResult::TooLong);
    EXPECT_STREQ(path, "C:\\abcdefg");
    EXPECT_STREQ(title, "abcdefg");

    char path2[32] = "C:\\abcdefg";
    // Here the path fits, but the title needs 7 + 4 + 1 = 12 bytes of its 10. The path is still
    // left as it was.
    char title2[10] = "abcdefg";
    EXPECT_EQ(AddSetupExtension(1, path2, sizeof path2, title2, sizeof title2), ExtensionResult::TooLong);
    EXPECT_STREQ(path2, "C:\\abcdefg");

    char full[4] = {'a', 'b', 'c', 'd'};  // not terminated within its buffer
    char title3[8] = "x";
    // A path with no NUL within its buffer is TooLong as well.
    EXPECT_EQ(AddSetupExtension(1, full, sizeof full, title3, sizeof title3), ExtensionResult::TooLong);
}

TEST_F(SetupNamesTest, TheTemporaryFileGoesBesideTheSetupFile) {
    char folder[16];
    // The folder keeps its trailing separator. A drive with no folder stays "C:", a bare name
    // gives ".", and a folder longer than the buffer gives false.
    ASSERT_TRUE(SetupFolderOf("C:\\mixes\\a.c72", folder, sizeof folder));
    EXPECT_STREQ(folder, "C:\\mixes\\");
    ASSERT_TRUE(SetupFolderOf("Z:/tmp/a.c72", folder, sizeof folder));
    EXPECT_STREQ(folder, "Z:/tmp/");
    ASSERT_TRUE(SetupFolderOf("C:a.c72", folder, sizeof folder));
    EXPECT_STREQ(folder, "C:");
    ASSERT_TRUE(SetupFolderOf("fastkey5.a72", folder, sizeof folder));
    EXPECT_STREQ(folder, ".");
    EXPECT_FALSE(SetupFolderOf("C:\\a\\very\\long\\folder\\a.c72", folder, sizeof folder));
}

TEST_F(SetupNamesTest, CopiesAreCutToTheirBuffer) {
    char out[4];
    // The result is true only when the whole text fits: "abc" needs 4 bytes, while "abcd" needs 5,
    // is cut to "abc" and gives false. A zero-size buffer gives false.
    EXPECT_TRUE(CopySetupText(out, sizeof out, "abc"));
    EXPECT_STREQ(out, "abc");
    EXPECT_FALSE(CopySetupText(out, sizeof out, "abcd"));
    EXPECT_STREQ(out, "abc");
    EXPECT_FALSE(CopySetupText(out, 0, "a"));
}

TEST_F(SetupNamesTest, TablesNameTheirFunction) {
    // The function follows from which table is passed. The display table and null give
    // FunctionNone.
    EXPECT_EQ(SetupFunctionOfTable(Unit.tables, Unit.tables.dualMono), FunctionDualMono);
    EXPECT_EQ(SetupFunctionOfTable(Unit.tables, Unit.tables.stereo), FunctionStereo);
    EXPECT_EQ(SetupFunctionOfTable(Unit.tables, Unit.tables.analyser), FunctionAnalyser);
    EXPECT_EQ(SetupFunctionOfTable(Unit.tables, Unit.tables.display), FunctionNone);
    EXPECT_EQ(SetupFunctionOfTable(Unit.tables, nullptr), FunctionNone);
}

TEST_F(SetupNamesTest, FileMessages) {
    char out[64];
    // The return is the written length: 5 + 12 + 11 = 28 characters.
    EXPECT_EQ(FormatSetupNotFound("fastkey7.a72", out, sizeof out), 28);
    EXPECT_STREQ(out, "File fastkey7.a72 not found.");
    FormatSetupNotWritten("A:\\mix.c72", out, sizeof out);
    EXPECT_STREQ(out, "File A:\\mix.c72 cannot be written.\nThe setup is not saved.");
    const std::string longPath(300, 'x');
    // A 300-character path is cut to fill the 64-byte buffer. The return is the 63 characters
    // written, not the uncut length.
    EXPECT_EQ(FormatSetupNotFound(longPath.c_str(), out, sizeof out), 63);
    EXPECT_EQ(std::strlen(out), 63u);
}

// Only a file that starts with a type line is loaded; a file of another kind
// picked with "All Files" is refused before anything changes.
TEST(SetupTypeLine, OnlyAFunctionsTypeLineFirstMakesASetupFile) {
    // A type line counts only alone on the first line, ended by LF, CR LF or the end of the bytes.
    // Text after it, a leading blank, an earlier line, other text, binary bytes or an empty first
    // line all give 0.
    const struct {
        std::string start;
        int function;  // 0: no setup file
    } cases[] = {
        {"QIV-72 Dual Mono Configuration\nComment=\n", FunctionDualMono},
        {"QIV-72 Stereo Configuration\r\nComment=x\r\n", FunctionStereo},
        {"QIV-72 Analyser Configuration", FunctionAnalyser},
        {"QIV-72 Dual Mono Configuration x\n", 0},
        {" QIV-72 Stereo Configuration\n", 0},
        {"Comment=\nQIV-72 Stereo Configuration\n", 0},
        {"[Settings]\r\nCOMPort=COM2\r\n", 0},
        {std::string("MZ\x90\0\x03", 5), 0},
        {"", 0},
        {"\n", 0},
    };
    for (const auto& c : cases) {
        // Both readings must agree: a function number comes back exactly when the start is a type
        // line.
        EXPECT_EQ(SetupFunctionOfTypeLine(c.start.data(), c.start.size()), c.function) << '"' << c.start << '"';
        EXPECT_EQ(StartsWithSetupTypeLine(c.start.data(), c.start.size()), c.function != 0) << '"' << c.start << '"';
    }
    // The first line must be whole in the bytes given: a cut one is no match.
    EXPECT_FALSE(StartsWithSetupTypeLine("QIV-72 Stereo", 13));

    char message[40];
    // The 40-byte buffer cuts the message to 39 characters plus its NUL, and 39 is returned.
    const int n = FormatNotASetupFile("C:\\notes.txt", message, sizeof message);
    EXPECT_STREQ(message, "File C:\\notes.txt is no QIV-72 setup fi");
    EXPECT_EQ(n, 39);
}

}  // namespace
