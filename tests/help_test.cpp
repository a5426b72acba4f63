// The built-in help: every topic the program can ask for exists in both
// languages, the choice of topic, the history, and the text layout.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialog_rules.h"
#include "app/help_book.h"
#include "app/help_layout.h"
#include "app/shell_state.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/test_support.h"

namespace {

// Topic numbers the program asks for, per device function: the menu items,
// the dialogs' Help buttons and the Help of each value dialog.
std::set<int> AskedTopics(int function) {
    // The five topics asked for whatever the function is; the std::set keeps a topic shared by
    // several records or by this list to one check.
    std::set<int> asked = {HelpContentsTopic, HelpTopicOperation, HelpTopicPortDialog, HelpTopicRecall,
                           HelpTopicStore};
    auto add = [&](int table) {
        // Each record's helpContext is the topic its value dialog's Help asks for, and zero means
        // the record has no Help, so it is skipped.
        const ParamDesc* t = TableByNumber(Unit.tables, table);
        for (int i = 0; i < TableRecordCount(table); ++i)
            if (t[i].helpContext != 0) asked.insert(t[i].helpContext);
    };
    // Only the running function's own table adds topics, so FunctionNone is checked against the
    // fixed five alone.
    if (function == FunctionDualMono) add(TableDualMono);
    if (function == FunctionStereo) add(TableStereo);
    if (function == FunctionAnalyser) add(TableAnalyser);
    return asked;
}

TEST(HelpBook, EveryTopicTheProgramAsksForExistsInBothLanguages) {
    FreshStart();
    for (int language : {HelpDeutsch, HelpEnglish}) {
        const HelpBook& book = HelpBookFor(language);
        for (int function : {FunctionNone, FunctionDualMono, FunctionStereo, FunctionAnalyser}) {
            for (int number : AskedTopics(function)) {
                EXPECT_TRUE(HelpHasTopic(book, number, function))
                    << "language " << language << ", function " << function << ", topic " << number;
                // HelpHasTopic alone would pass on a fallback; comparing the number at the
                // returned index proves FindHelpTopic found the topic itself and did not land on
                // the contents.
                EXPECT_EQ(book.topics[FindHelpTopic(book, number, function)].number, number);
            }
        }
    }
}

// A function of -1 marks a topic shared by every function: 248 asked by the analyser gets its own
// version, asked by dual mono the shared one, and numbers outside the book (9999, -5) get the
// contents.
TEST(HelpBook, ChoosesTheFunctionsOwnTopicAndFallsBackToTheContents) {
    const HelpBook& book = HelpBookFor(HelpEnglish);
    struct Case {
        int number, function, wantNumber, wantFunction;
    } cases[] = {
        {248, FunctionAnalyser, 248, FunctionAnalyser},  // the analyser's own metering topic
        {248, FunctionDualMono, 248, -1},
        {242, FunctionStereo, 242, -1},
        {9999, FunctionDualMono, HelpContentsTopic, -1},  // outside the table: the contents
        {-5, FunctionNone, HelpContentsTopic, -1},
    };
    for (const Case& c : cases) {
        const HelpTopic& t = book.topics[FindHelpTopic(book, c.number, c.function)];
        EXPECT_EQ(t.number, c.wantNumber) << c.number;
        EXPECT_EQ(t.function, c.wantFunction) << c.number;
    }
    // Number 0 with function 0 in the German book resolves to the topic titled "Inhalt".
    EXPECT_STREQ(HelpBookFor(HelpDeutsch).topics[FindHelpTopic(HelpBookFor(HelpDeutsch), 0, 0)].title, "Inhalt");
    // Any language number but English reads German, as the settings file may hold anything.
    for (int language : {-1, 2, 99}) EXPECT_EQ(&HelpBookFor(language), &HelpBookFor(HelpDeutsch));
}

// Topics index a flat block array by firstBlock and blockCount, blocks a flat span array by
// firstSpan and spanCount; every index must stay inside, and contents[0] must open the contents
// topic.
TEST(HelpBook, TopicListAndLinksStayInsideTheBook) {
    for (int language : {HelpDeutsch, HelpEnglish}) {
        const HelpBook& book = HelpBookFor(language);
        ASSERT_GT(book.contentsCount, 0);
        EXPECT_EQ(book.topics[book.contents[0].topic].number, HelpContentsTopic);
        for (int i = 0; i < book.topicCount; ++i) {
            const HelpTopic& t = book.topics[i];
            EXPECT_GT(t.blockCount, 0) << t.title;
            for (int b = 0; b < t.blockCount; ++b) {
                const HelpBlock& block = book.blocks[t.firstBlock + b];
                for (int s = 0; s < block.spanCount; ++s) {
                    const HelpSpan& span = book.spans[block.firstSpan + s];
                    EXPECT_LT(span.target, book.topicCount);
                    // A target of -1 means no link, so a span has a target exactly when it is
                    // drawn as a link.
                    EXPECT_EQ(span.target >= 0, span.style == HelpSpanStyle::Link) << span.text;
                }
            }
        }
    }
}

// Back on an empty history gives -1; visiting the current topic again adds nothing, so 1, 2, 3, 3
// leaves three entries and two steps back reach 1.
TEST(HelpHistory, BackForwardAndANewVisitDroppingWhatLayAhead) {
    HelpHistory h;
    EXPECT_EQ(h.Back(), -1);
    for (int t : {1, 2, 3}) h.Visit(t);
    h.Visit(3);  // the same topic again is no new entry
    EXPECT_EQ(h.Back(), 2);
    EXPECT_EQ(h.Back(), 1);
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_EQ(h.Forward(), 2);
    // A new visit after going back drops what lay ahead (topic 3), so Forward has nothing left and
    // Back returns to 2.
    h.Visit(7);
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Back(), 2);
    // After 200 visits (100 to 299) only 63 steps back remain, so the history holds 64 entries and
    // drops the oldest once full.
    for (int t = 0; t < 200; ++t) h.Visit(100 + t);  // full: the oldest go
    EXPECT_EQ(h.Current(), 299);
    int steps = 0;
    while (h.Back() >= 0) ++steps;
    EXPECT_EQ(steps, 63);
}

// Every byte is 1 pixel wide (UTF-8 letters count their bytes), lines are
// 10 pixels high, the title 20.
class FixedMeasure : public HelpMeasure {
public:
    // Width equals the byte count, so every position below can be traced by counting characters.
    int TextWidth(HelpFont, const char*, size_t bytes) const override { return static_cast<int>(bytes); }
    int LineHeight(HelpFont f) const override { return f == HelpFont::Title ? 20 : 10; }
};

// Spans 0 to 2 make one paragraph whose link is followed directly by a comma; span 3 is the
// bullet's text.
const HelpSpan Spans[] = {
    {HelpSpanStyle::Plain, -1, "one two three four "},
    {HelpSpanStyle::Link, 0, "linked"},
    {HelpSpanStyle::Plain, -1, ", five six"},
    {HelpSpanStyle::Plain, -1, "bullet text here"},
};
// Read by the loops above, the last two fields are firstSpan and spanCount: the paragraph takes
// spans 0 to 2, the bullet span 3.
const HelpBlock Blocks[] = {{HelpBlockKind::Paragraph, 0, 0, 3}, {HelpBlockKind::Bullet, 1, 3, 1}};
// Topic number 1, shared by all functions (-1), with its blocks starting at 0 and two of them.
const HelpTopic Topics[] = {{1, -1, "Title", 0, 2}};
const HelpBook Book = {Topics, 1, Blocks, Spans, nullptr, 0, "", "", "", "", ""};

TEST(HelpLayout, WrapsAtBlanksKeepsWordsWholeAndFindsLinks) {
    FixedMeasure m;
    // Text may run from x = 2 to x = 28: "one two three four " (19) plus "linked," (7) fills the
    // 26 pixels exactly, so ", five six" breaks after the comma and "five six" starts the next
    // line.
    const int width = 30, margin = 2, indent = 4;
    const HelpLayout layout = LayoutHelpTopic(Book, 0, width, margin, indent, m);
    // The std::map orders lines by their top y, and the runs on one line are joined with "|" in
    // the order they were laid out.
    std::map<int, std::string> lines;  // by the top of the line
    for (const HelpRun& r : layout.runs) {
        EXPECT_GE(r.x, margin);
        EXPECT_LE(r.x + r.width, width - margin) << std::string(r.text, r.bytes);
        std::string& line = lines[r.y];
        line += (line.empty() ? "" : "|") + std::string(r.text, r.bytes);
    }
    std::vector<std::string> texts;
    for (const auto& [y, text] : lines) texts.push_back(text);
    const std::vector<std::string> want = {"Title", "one two three four|linked|,", "five six",
                                           std::string(HelpBulletSign) + "|bullet text here"};
    EXPECT_EQ(texts, want);
    // "linked," stays one word: the link and its comma break together.
    bool found = false;
    for (const HelpRun& r : layout.runs) {
        if (r.target == 0) {
            found = true;
            EXPECT_EQ(std::string(r.text, r.bytes), "linked");
            // "linked" starts at x = 2 + 19 = 21, so x - 1 falls on the last blank of the plain
            // run before it, where HelpLinkAt finds no link.
            EXPECT_EQ(HelpLinkAt(layout, r.x + 1, r.y + 1), 0);
            EXPECT_EQ(HelpLinkAt(layout, r.x - 1, r.y + 1), -1);
        }
        if (std::string(r.text, r.bytes) == HelpBulletSign) {
            // The bullet sign sits one indent in (6), its text two indents in (10), so "bullet
            // text here" ends at 26, inside 28.
            EXPECT_EQ(r.x, margin + indent);
        }
        if (std::string(r.text, r.bytes).rfind("bullet", 0) == 0) {
            EXPECT_EQ(r.x, margin + 2 * indent);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_GT(layout.height, 0);
    // Topic index 5 is past the single topic, so the layout has no runs.
    EXPECT_EQ(LayoutHelpTopic(Book, 5, width, margin, indent, m).runs.size(), 0u);  // no such topic
}

}  // namespace
