// Where QEN72.INI is read from and written to: the file start-up chooses
// among the places an installation may have left one, the paths of those
// places, the messages, and the safe write that never leaves half a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/settings_location.h"

namespace {

using State = SettingsFileState;
using Place = SettingsPlace;
using Start = SettingsStart;

// Checks where QEN72.INI is taken from and how it is written safely. ChooseSettingsFile calls a
// probe with a context for AppData, VirtualStore and the Windows directory, in that order. It
// stops at the first place whose file is not Missing; if all are Missing, the result is FirstRun
// at AppData. The path and message functions fill caller buffers of wide characters. The path
// functions return false and leave an empty string when no path fits. WriteSettingsSafely drives a
// table of step callbacks over an opaque context; FakeDisk stands behind them here and fails the
// chosen step.
struct ChoiceCase {
    const char* what;
    State appData, virtualStore, windowsDirectory;
    Start start;
    Place place;
    int placesAsked;  // the places after the deciding one are never looked at
};

// Logs each place asked and returns that place's state from the case. The array follows the field
// order, indexed by the enum value, as the counts of places asked (1, 2, 3) bear out.
State ProbeRow(Place place, void* context) {
    auto& row = *static_cast<std::pair<const ChoiceCase*, std::vector<Place>>*>(context);
    row.second.push_back(place);
    const State states[] = {row.first->appData, row.first->virtualStore, row.first->windowsDirectory};
    return states[static_cast<int>(place)];
}

TEST(SettingsLocation, StartUpReadsTheFirstFileThereIsAndAsksOnlyWhenThereIsNone) {
    // Whatever the later places hold, an Unreadable file decides the start there; the choice never
    // falls back to another place.
    const ChoiceCase cases[] = {
        {"application data file", State::Readable, State::Readable, State::Readable, Start::Read, Place::AppData, 1},
        {"application data file unreadable", State::Unreadable, State::Readable, State::Readable, Start::Unreadable,
         Place::AppData, 1},
        {"only the Windows directory's", State::Missing, State::Missing, State::Readable, Start::Read,
         Place::WindowsDirectory, 3},
        {"only VirtualStore's", State::Missing, State::Readable, State::Missing, Start::Read, Place::VirtualStore, 2},
        {"VirtualStore's is what the old program saw", State::Missing, State::Readable, State::Readable, Start::Read,
         Place::VirtualStore, 2},
        {"VirtualStore's unreadable", State::Missing, State::Unreadable, State::Readable, Start::Unreadable,
         Place::VirtualStore, 2},
        {"Windows directory's unreadable", State::Missing, State::Missing, State::Unreadable, Start::Unreadable,
         Place::WindowsDirectory, 3},
        {"none", State::Missing, State::Missing, State::Missing, Start::FirstRun, Place::AppData, 3},
    };
    for (const ChoiceCase& c : cases) {
        std::pair<const ChoiceCase*, std::vector<Place>> row{&c, {}};
        const SettingsChoice choice = ChooseSettingsFile(ProbeRow, &row);
        EXPECT_EQ(choice.start, c.start) << c.what;
        EXPECT_EQ(choice.place, c.place) << c.what;
        EXPECT_EQ(row.second.size(), static_cast<size_t>(c.placesAsked)) << c.what;
    }
}

TEST(SettingsLocation, PathsKeepEveryCharacterOfTheProfileName) {
    wchar_t out[SettingsPathMax];
    const wchar_t* roaming = L"C:\\Users\\\u0416\u00e9\u5c71\\AppData\\Roaming";
    ASSERT_TRUE(SettingsFolderPath(roaming, out, SettingsPathMax));
    // The folder is the roaming path plus "\QIV-72", and the file adds "\QEN72.INI", with the
    // non-ASCII characters kept.
    EXPECT_EQ(std::wstring(out), L"C:\\Users\\\u0416\u00e9\u5c71\\AppData\\Roaming\\QIV-72");
    wchar_t file[SettingsPathMax];
    ASSERT_TRUE(SettingsFilePath(out, file, SettingsPathMax));
    EXPECT_EQ(std::wstring(file), L"C:\\Users\\\u0416\u00e9\u5c71\\AppData\\Roaming\\QIV-72\\QEN72.INI");
    // The APPDATA variable may end with a separator.
    ASSERT_TRUE(SettingsFolderPath(L"D:\\Profiles\\ann\\", out, SettingsPathMax));
    // A trailing separator is not doubled.
    EXPECT_EQ(std::wstring(out), L"D:\\Profiles\\ann\\QIV-72");

    struct {
        const wchar_t* windows;
        const wchar_t* expected;
    } const stores[] = {
        {L"C:\\WINDOWS", L"C:\\Users\\ann\\AppData\\Local\\VirtualStore\\WINDOWS\\QEN72.INI"},
        {L"D:\\WINNT\\", L"C:\\Users\\ann\\AppData\\Local\\VirtualStore\\WINNT\\QEN72.INI"},
        {L"C:\\", L"C:\\Users\\ann\\AppData\\Local\\VirtualStore\\QEN72.INI"},
    };
    for (const auto& s : stores) {
        ASSERT_TRUE(VirtualStoreSettingsPath(L"C:\\Users\\ann\\AppData\\Local", s.windows, out, SettingsPathMax));
        EXPECT_EQ(std::wstring(out), s.expected);
    }
}

TEST(SettingsLocation, AnUnknownOrTooLongFolderGivesNoPath) {
    // "old" is there so the test sees failure clear the buffer.
    wchar_t out[SettingsPathMax] = L"old";
    EXPECT_FALSE(SettingsFolderPath(L"", out, SettingsPathMax));
    EXPECT_EQ(out[0], L'\0');
    EXPECT_FALSE(VirtualStoreSettingsPath(L"C:\\Local", L"", out, SettingsPathMax));
    // 3 + (SettingsPathMax - 10) characters, plus 7 for "\QIV-72", gives SettingsPathMax, which
    // leaves no room for the terminator.
    const std::wstring deep = L"C:\\" + std::wstring(SettingsPathMax - 10, L'x');
    EXPECT_FALSE(SettingsFolderPath(deep.c_str(), out, SettingsPathMax));
    EXPECT_EQ(out[0], L'\0');
    wchar_t small[12];
    // "C:\QIV-72\QEN72.INI" needs 19 characters plus the terminator, more than 12.
    EXPECT_FALSE(SettingsFilePath(L"C:\\QIV-72", small, 12));
    EXPECT_EQ(small[0], L'\0');
}

TEST(SettingsLocation, MessagesNameThePathAndAreCutToTheBuffer) {
    wchar_t out[SettingsPathMax + 200];
    const wchar_t* path = L"C:\\Users\\\u5c71\\AppData\\Roaming\\QIV-72\\QEN72.INI";
    // Buffer sizes are counted in characters, not bytes.
    FormatSettingsNotSaved(path, out, sizeof out / sizeof *out);
    EXPECT_EQ(std::wstring(out), L"Settings could not be saved to " + std::wstring(path) + L".");
    FormatSettingsNotRead(L"C:\\x\\QEN72.INI", out, sizeof out / sizeof *out);
    // Only the first sentence of the read message and its line break are checked.
    EXPECT_EQ(std::wstring(out).rfind(L"Settings could not be read from C:\\x\\QEN72.INI.\n", 0), 0u);
    wchar_t small[16];
    // 15 characters fit with the terminator in the 16th place, and the count of written characters
    // is returned.
    EXPECT_EQ(FormatSettingsNotSaved(L"C:\\x\\QEN72.INI", small, 16), 15u);
    EXPECT_EQ(std::wstring(small), L"Settings could ");
}

// A folder with the settings file in it, whose steps fail on demand, the
// replace in each of the states ReplaceFileW documents for its failures.
struct FakeDisk {
    // ReplaceKeepsBoth fails with both files untouched; ReplaceMovesOldAway fails after the old
    // file went to the backup and before the new one is in place.
    enum Step { Nothing, Folder, Write, ReplaceKeepsBoth, ReplaceMovesOldAway } failAt;
    bool moveFails;
    bool restoreFails;
    bool folder;
    std::string settings;  // "" = no file
    bool hasTemporary;
    std::string temporary;
    std::string backup;  // "" = no file
};

FakeDisk& Disk(void* c) { return *static_cast<FakeDisk*>(c); }

bool FakeFolder(void* c) {
    if (Disk(c).failAt == FakeDisk::Folder) return false;
    Disk(c).folder = true;
    return true;
}

bool FakeWrite(void* c, const char* text, size_t length) {
    auto& d = Disk(c);
    d.hasTemporary = true;
    // A failed write leaves half the text in the temporary file.
    d.temporary.assign(text, d.failAt == FakeDisk::Write ? length / 2 : length);  // the disk fills up
    return d.failAt != FakeDisk::Write;
}

bool FakeReplace(void* c) {
    auto& d = Disk(c);
    // Without an old file, replacing always fails, so the writer must turn to the move.
    if (d.settings.empty()) return false;  // ReplaceFileW needs an old file
    if (d.failAt == FakeDisk::ReplaceKeepsBoth) return false;
    d.backup = d.settings;
    d.settings.clear();
    if (d.failAt == FakeDisk::ReplaceMovesOldAway) return false;
    d.settings = d.temporary;
    d.hasTemporary = false;
    return true;
}

bool FakeMove(void* c) {
    auto& d = Disk(c);
    if (d.moveFails) return false;
    d.settings = d.temporary;
    d.hasTemporary = false;
    return true;
}

// An empty string stands for no file under the settings name.
bool FakePresent(void* c) { return !Disk(c).settings.empty(); }

bool FakeRestore(void* c) {
    auto& d = Disk(c);
    if (d.restoreFails || d.backup.empty()) return false;
    d.settings = d.backup;
    d.backup.clear();
    return true;
}

void FakeRemoveBackup(void* c) { Disk(c).backup.clear(); }
void FakeRemove(void* c) { Disk(c).hasTemporary = false; }

TEST(SettingsLocation, ASafeWriteReplacesTheWholeFileOrLeavesTheOldOne) {
    // The order must match the fields of SettingsWriteSteps.
    const SettingsWriteSteps steps = {FakeFolder,  FakeWrite,   FakeReplace,      FakeMove,
                                      FakePresent, FakeRestore, FakeRemoveBackup, FakeRemove};
    const std::string text = "[Settings]\r\nAlwaysTop=1\r\n";
    const struct {
        FakeDisk::Step failAt;
        bool moveFails;
        bool restoreFails;
        SettingsWriteError error;
    } cases[] = {
        {FakeDisk::Nothing, false, false, SettingsWriteError::None},
        {FakeDisk::Folder, false, false, SettingsWriteError::FolderNotMade},
        {FakeDisk::Write, false, false, SettingsWriteError::NotWritten},
        {FakeDisk::ReplaceKeepsBoth, false, false, SettingsWriteError::None},
        {FakeDisk::ReplaceKeepsBoth, true, false, SettingsWriteError::NotReplaced},
        {FakeDisk::ReplaceMovesOldAway, false, false, SettingsWriteError::None},
        {FakeDisk::ReplaceMovesOldAway, true, false, SettingsWriteError::NotReplaced},
    };
    for (const auto& c : cases) {
        // Each case runs once without an old file and once with one.
        for (const std::string old : {"", "[Settings]\r\nAlwaysTop=0\r\n"}) {
            // Without an old file the first write moves the new one in place.
            const SettingsWriteError want = old.empty() && c.failAt >= FakeDisk::ReplaceKeepsBoth
                                                ? (c.moveFails ? SettingsWriteError::NotReplaced : SettingsWriteError::None)
                                                : c.error;
            // The file states at start: folder present, settings as given, no temporary file, no
            // backup.
            FakeDisk disk = {c.failAt, c.moveFails, c.restoreFails, true, old, false, "", ""};
            const std::string why = std::to_string(c.failAt) + (c.moveFails ? " move fails" : "") + " old '" + old + "'";
            // A failed replace followed by a successful move still counts as None.
            EXPECT_EQ(WriteSettingsSafely(steps, &disk, text.data(), text.size()), want) << why;
            // On success the file holds exactly the new text; otherwise the old text is back under
            // its own name.
            EXPECT_EQ(disk.settings, want == SettingsWriteError::None ? text : old) << why;
            // No case leaves a temporary file or a backup behind.
            EXPECT_FALSE(disk.hasTemporary) << why;
            EXPECT_EQ(disk.backup, "") << why;
        }
    }
    // Even the backup's way back fails: the old file stays under the backup
    // name, it is not removed.
    FakeDisk stuck = {FakeDisk::ReplaceMovesOldAway, true, true, true, "old", false, "", ""};
    EXPECT_EQ(WriteSettingsSafely(steps, &stuck, text.data(), text.size()), SettingsWriteError::NotReplaced);
    // The old file stays under the backup name.
    EXPECT_EQ(stuck.backup, "old");
    EXPECT_FALSE(stuck.hasTemporary);

    FakeDisk untouched = {FakeDisk::Nothing, false, false, false, "old", false, "", ""};
    // A zero length returns NoText before any step runs; the folder is not even made.
    EXPECT_EQ(WriteSettingsSafely(steps, &untouched, text.data(), 0), SettingsWriteError::NoText);
    EXPECT_FALSE(untouched.folder);
    EXPECT_EQ(untouched.settings, "old");
}

}  // namespace
