// Invariants of the parameter tables that a typo in the data would break,
// and the value rules every editing path shares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "link/host_encoder.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/test_support.h"

namespace {

struct TableInfo {
    int number;
    int width, height;  // the panel the records sit on
};
constexpr TableInfo MainTables[] = {
    {TableDualMono, 799, 252},
    {TableStereo, 799, 234},
    {TableAnalyser, 524, 141},
};

bool Editable(ControlKind k) { return IsSavedKind(k); }

class ParamTables : public ::testing::Test {
protected:
    void SetUp() override { FreshStart(); }
};

// std::set::insert reports false in .second when the id was already seen, so a duplicate fails
// naming the repeated id; each id must also lie in 0 to IdSlots - 1.
TEST_F(ParamTables, IdsAreUniqueWithinEachFunctionTable) {
    for (const TableInfo& t : MainTables) {
        std::set<int> seen;
        const ParamDesc* table = TableByNumber(Unit.tables, t.number);
        for (int i = 0; i < TableRecordCount(t.number); ++i) {
            EXPECT_TRUE(seen.insert(table[i].id).second) << "table " << t.number << " repeats id " << table[i].id;
            EXPECT_GE(table[i].id, 0);
            EXPECT_LT(table[i].id, IdSlots);
        }
    }
}

// FindParam must return the address of the record itself, not just an equal record, so an edit
// made through the lookup reaches the table.
TEST_F(ParamTables, EveryRecordIsReachedThroughItsId) {
    for (const TableInfo& t : MainTables) {
        ParamDesc* table = TableByNumber(Unit.tables, t.number);
        for (int i = 0; i < TableRecordCount(t.number); ++i)
            EXPECT_EQ(FindParam(Unit.tables, t.number, table[i].id), &table[i]) << table[i].name;
    }
}

// Every record's live state sits at its own position of its own session:
// an edit of one record's state reaches no other record and no other session.
TEST_F(ParamTables, EachRecordHasItsOwnStateInItsOwnSession) {
    // A second session is the control: Unit's states are written below, and every holdCount in
    // this one must stay zero.
    static UnitSession other;
    StartSession(other, InertLinkSeams);
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
        const ParamDesc* table = TableByNumber(Unit.tables, t);
        for (int i = 0; i < TableRecordCount(t); ++i) {
            // PositionOfRecord must give back the table and index the loop is at, and StateOf must
            // land on the same index of the matching state array.
            const RecordPosition at = PositionOfRecord(Unit.tables, table[i]);
            EXPECT_EQ(at.table, t);
            EXPECT_EQ(at.index, i);
            EXPECT_EQ(&StateOf(Unit, table[i]), &StatesByNumber(Unit.states, t)[i]);
            // The value 1000 * t + i marks each record apart, e.g. table 2, record 5 gets 2005, as
            // long as no table has 1000 records.
            StateOf(Unit, table[i]).holdCount = 1000 * t + i;
        }
    }
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t)
        for (int i = 0; i < TableRecordCount(t); ++i) {
            EXPECT_EQ(StatesByNumber(Unit.states, t)[i].holdCount, 1000 * t + i);
            EXPECT_EQ(StatesByNumber(other.states, t)[i].holdCount, 0);
        }
    // A copy of a record sits in no table, so its position comes back as table 0, index -1; the
    // position is found by where a record is, not by what it holds.
    const ParamDesc outside = Unit.tables.dualMono[0];
    EXPECT_EQ(PositionOfRecord(Unit.tables, outside).table, 0);
    EXPECT_EQ(PositionOfRecord(Unit.tables, outside).index, -1);
    // A record of Unit's tables looked up in the other session's tables is likewise found nowhere.
    EXPECT_EQ(PositionOfRecord(other.tables, Unit.tables.display[0]).table, 0);
}

TEST_F(ParamTables, LabelListsCoverEveryIndexUpToMax) {
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
        const ParamDesc* table = TableByNumber(Unit.tables, t);
        for (int i = 0; i < TableRecordCount(t); ++i) {
            const ParamDesc& r = table[i];
            // Exactly these four kinds carry a label list. The list must have max + 1 entries and
            // min must be 0, so every whole value from 0 to max has a non-empty label.
            const bool wantsLabels = r.kind == ControlKind::Choice || r.kind == ControlKind::CyclicChoice ||
                                     r.kind == ControlKind::Indicator || r.kind == ControlKind::Legend;
            EXPECT_EQ(wantsLabels, r.labels != nullptr) << r.name;
            if (r.labels == nullptr) continue;
            EXPECT_EQ(r.labels->count, static_cast<int>(r.max) + 1) << r.name;
            EXPECT_EQ(r.min, 0.0) << r.name;
            for (int k = 0; k <= static_cast<int>(r.max); ++k) {
                ASSERT_NE(LabelOf(r, k), nullptr) << r.name << " label " << k;
                EXPECT_GT(std::strlen(LabelOf(r, k)), 0u) << r.name << " label " << k;
            }
        }
    }
}

// The loop stops at TableAnalyser, so the display table's records skip these start-value checks.
TEST_F(ParamTables, StartValuesLieWithinLimitsAndTextFieldsAreTerminated) {
    for (int t = TableDualMono; t <= TableAnalyser; ++t) {
        const ParamDesc* table = TableByNumber(Unit.tables, t);
        for (int i = 0; i < TableRecordCount(t); ++i) {
            const ParamDesc& r = table[i];
            EXPECT_LT(r.min, r.max) << r.name;
            // Only saved kinds must start within their limits and have a positive step.
            if (Editable(r.kind)) {
                EXPECT_GE(r.value, r.min) << r.name;
                EXPECT_LE(r.value, r.max) << r.name;
                EXPECT_GT(r.step, 0.0) << r.name;
            }
            // The name must end inside its own array, the unit text may have at most 7 characters,
            // and every flag must be clear at start.
            EXPECT_LT(std::strlen(r.name), sizeof r.name);
            EXPECT_LE(std::strlen(r.unit), 7u);
            EXPECT_TRUE(r.decimals == 0 || r.decimals == 1) << r.name;
            EXPECT_EQ(r.flags, 0u);
        }
    }
}

// FixedPlaces(t) runs parallel to the table, one rectangle per record, and each must fit the panel
// size from MainTables, e.g. a Dual Mono control needs x + width no more than 799.
TEST_F(ParamTables, EveryRectangleLiesInsideItsPanel) {
    for (const TableInfo& t : MainTables) {
        const ParamDesc* table = TableByNumber(Unit.tables, t.number);
        for (int i = 0; i < TableRecordCount(t.number); ++i) {
            const char* const name = table[i].name;
            const ParamPlace& r = FixedPlaces(t.number)[i];
            EXPECT_GE(r.x, 0) << name;
            EXPECT_GE(r.y, 0) << name;
            EXPECT_GT(r.width, 0) << name;
            EXPECT_GT(r.height, 0) << name;
            EXPECT_LE(r.x + r.width, t.width) << name;
            EXPECT_LE(r.y + r.height, t.height) << name;
        }
    }
}

TEST_F(ParamTables, NoTwoEditableControlsOverlap) {
    for (const TableInfo& t : MainTables) {
        const ParamDesc* table = TableByNumber(Unit.tables, t.number);
        const int n = TableRecordCount(t.number);
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                if (!Editable(table[i].kind) || !Editable(table[j].kind)) continue;
                const ParamPlace& a = FixedPlaces(t.number)[i];
                const ParamPlace& b = FixedPlaces(t.number)[j];
                // Edges are half-open: a control at x 0, width 10 and one at x 10 only touch and
                // do not count as overlapping.
                const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                                     b.y < a.y + a.height;
                EXPECT_FALSE(overlap) << table[i].name << " and " << table[j].name << " in table " << t.number;
            }
        }
    }
}

TEST_F(ParamTables, EveryRecordWithAHostCommandIsASavedKind) {
    for (const TableInfo& t : MainTables) {
        const ParamDesc* table = TableByNumber(Unit.tables, t.number);
        for (int i = 0; i < TableRecordCount(t.number); ++i) {
            const ParamDesc& r = table[i];
            // Any record with a host command must be a saved kind.
            if (FindParamCommand(t.number, r.id) != nullptr) {
                EXPECT_TRUE(IsSavedKind(r.kind)) << r.name << " has a command but is not saved";
            }
        }
    }
}

TEST_F(ParamTables, StereoIsDualMonoWithoutTheRightChannelSettings) {
    // Ids of the Dual Mono table: missing ones have no Stereo record, renamed ones lose " Left"
    // from the name, moved ones sit at another y, and movedAcross ones, also in moved, sit at
    // another x too.
    const std::set<int> missing = {7, 13, 14, 15, 20, 29, 30, 31, 38, 39, 40, 41, 43, 63};
    const std::set<int> renamed = {6, 9, 10, 11, 19, 25, 26, 27, 35, 36, 37, 42, 62};
    const std::set<int> moved = {2, 3, 4, 16, 17, 32, 33, 48, 49, 50, 51, 52, 53, 54, 59, 60, 64, 66};
    const std::set<int> movedAcross = {17, 66};

    int common = 0;
    for (const ParamDesc& dm : Unit.tables.dualMono) {
        const ParamDesc* st = FindParam(Unit.tables, TableStereo, dm.id);
        if (missing.count(dm.id)) {
            EXPECT_EQ(st, nullptr) << dm.name;
            continue;
        }
        ASSERT_NE(st, nullptr) << dm.name;
        ++common;
        // Places are compared through PlaceOf, since the records themselves hold no position; only
        // width and height must match.
        const ParamPlace& dmAt = PlaceOf(Unit, dm);
        const ParamPlace& stAt = PlaceOf(Unit, *st);
        EXPECT_EQ(st->kind, dm.kind) << dm.name;
        EXPECT_EQ(st->bitmap, dm.bitmap) << dm.name;
        EXPECT_EQ(st->value, dm.value) << dm.name;
        EXPECT_EQ(st->min, dm.min) << dm.name;
        EXPECT_EQ(st->max, dm.max) << dm.name;
        EXPECT_EQ(st->step, dm.step) << dm.name;
        EXPECT_EQ(st->decimals, dm.decimals) << dm.name;
        EXPECT_STREQ(st->unit, dm.unit) << dm.name;
        EXPECT_EQ(st->labels, dm.labels) << dm.name;
        EXPECT_EQ(st->helpContext, dm.helpContext) << dm.name;
        EXPECT_EQ(stAt.width, dmAt.width) << dm.name;
        EXPECT_EQ(stAt.height, dmAt.height) << dm.name;

        std::string name = dm.name;
        if (renamed.count(dm.id)) {
            const size_t at = name.find(" Left");
            ASSERT_NE(at, std::string::npos) << dm.name;
            // Five characters go: the space and the four letters of "Left".
            name.erase(at, 5);
        }
        if (dm.id == 11) name = "Expander Relaese";  // as the unit's manual spells it
        EXPECT_EQ(name, st->name);

        // A y or x that differs from Dual Mono's is allowed exactly for the ids in the sets, no
        // more and no fewer.
        EXPECT_EQ(stAt.y != dmAt.y, moved.count(dm.id) == 1) << dm.name;
        EXPECT_EQ(stAt.x != dmAt.x, movedAcross.count(dm.id) == 1) << dm.name;
    }
    // Every Stereo record is matched, so Stereo has no id that Dual Mono lacks.
    EXPECT_EQ(common, StereoCount);
}

TEST_F(ParamTables, AnalyserRepeatsInputMeterAndOutputSettingsWithEqualLimits) {
    // These ids repeat in the Analyser table with the same name, kind, limits, start value and the
    // very same label list.
    for (int id : {0, 1, 2, 3, 4, 52, 53, 54, 55, 56, 57, 58, 61, 65}) {
        const ParamDesc* a = FindParam(Unit.tables, TableAnalyser, id);
        const ParamDesc* dm = FindParam(Unit.tables, TableDualMono, id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_NE(dm, nullptr) << id;
        EXPECT_STREQ(a->name, dm->name);
        EXPECT_EQ(a->kind, dm->kind) << a->name;
        EXPECT_EQ(a->min, dm->min) << a->name;
        EXPECT_EQ(a->max, dm->max) << a->name;
        EXPECT_EQ(a->value, dm->value) << a->name;
        EXPECT_EQ(a->labels, dm->labels) << a->name;
    }
    // Ids belong to their table: 41 is absent from the Analyser table, and 33 names different
    // controls in the two tables.
    EXPECT_EQ(FindParam(Unit.tables, TableAnalyser, 41), nullptr);
    EXPECT_STREQ(FindParam(Unit.tables, TableAnalyser, 33)->name, "Analyser Type Select");
    EXPECT_STREQ(FindParam(Unit.tables, TableDualMono, 33)->name, "De-esser Key Listen");
}

TEST_F(ParamTables, AnalyserDisplayRecordsAreNumberedAtStartUp) {
    // From record 7 the display table holds 30 bar and peak pairs, bar 2b then peak 2b + 1, e.g.
    // band 29 gives records 65 and 66, ids 58 and 59. Bars start at -130 and peaks at 0.
    for (int b = 0; b < 30; ++b) {
        const ParamDesc& bar = Unit.tables.display[7 + 2 * b];
        const ParamDesc& peak = Unit.tables.display[8 + 2 * b];
        EXPECT_EQ(bar.id, 2 * b);
        EXPECT_EQ(peak.id, 2 * b + 1);
        EXPECT_EQ(bar.value, -130.0);
        EXPECT_EQ(peak.value, 0.0);
        EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, 2 * b), &bar);
    }
    // Records 67 to 72 take ids 64 to 69.
    for (int r = 67; r <= 72; ++r) EXPECT_EQ(Unit.tables.display[r].id, 64 + r - 67);
    EXPECT_EQ(Unit.tables.display[71].value, -130.0);
    EXPECT_EQ(Unit.tables.display[72].value, 0.0);
    // The level meter bars shadow the two meter legends in the index.
    EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, 68), &Unit.tables.display[71]);
    EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, 69), &Unit.tables.display[72]);
    // Ids 70 and 60 must lead to records 6 and 0, which sit before the band pairs.
    EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, 70), &Unit.tables.display[6]);
    EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, 60), &Unit.tables.display[0]);
}

TEST_F(ParamTables, FindParamRejectsUnknownTablesAndIds) {
    // Stereo lacks id 7, since it is one of the missing ids above. Tables 0 and 5 are not table
    // numbers, and -1 and 71 are no Dual Mono ids.
    EXPECT_EQ(FindParam(Unit.tables, TableStereo, 7), nullptr);
    EXPECT_EQ(FindParam(Unit.tables, 0, 0), nullptr);
    EXPECT_EQ(FindParam(Unit.tables, 5, 0), nullptr);
    EXPECT_EQ(FindParam(Unit.tables, TableDualMono, -1), nullptr);
    EXPECT_EQ(FindParam(Unit.tables, TableDualMono, 71), nullptr);
    EXPECT_EQ(FindParam(Unit.tables, TableAnalyser, 5), nullptr);
}

struct FormatCase {
    double value;
    int decimals;
    const char* text;
};

// Digits past the decimals are dropped, not rounded: 0.15 gives "0.1", and -0.05 keeps its sign as
// "-0.0". A value a hair under a boundary still reads as the boundary, e.g. 4.3999999999999995
// gives "4.4". Negative zero prints without a sign, but -0.00002 prints as "-0". The returned
// count is the text length.
TEST_F(ParamTables, NumericTextIsCutNotRounded) {
    const FormatCase cases[] = {
        {50.0, 0, "50"},      {2.0, 1, "2.0"},     {0.15, 1, "0.1"},        {-0.05, 1, "-0.0"},
        {25.5, 1, "25.5"},    {80.0, 0, "80"},     {4.3999999999999995, 1, "4.4"},
        {-110.0, 0, "-110"},  {-0.4, 0, "-0"},     {0.29999999999, 1, "0.3"}, {170.0, 1, "170.0"},
        // a readout at rest or a peak at full scale: -20 log10(1) is -0.0
        {-0.0, 0, "0"},       {-0.0, 1, "0.0"},    {0.0, 0, "0"},           {-0.00002, 0, "-0"},
    };
    // Record 6 has no labels, so it is formatted as a number.
    ParamDesc r = Unit.tables.dualMono[6];
    char text[64];
    for (const FormatCase& c : cases) {
        r.value = c.value;
        r.decimals = c.decimals;
        const int n = FormatParamValue(r, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

// The buffer holds 8 bytes but only 6 are offered. Byte 6 must keep its 'x', the text must end at
// n, and n is at most 5, even for infinities, NaN and numbers too long to fit.
TEST_F(ParamTables, NumericTextNeverOverrunsItsBuffer) {
    ParamDesc r = Unit.tables.dualMono[6];
    char text[8];
    for (double v : {1e300, -1e300, HUGE_VAL, -HUGE_VAL, std::nan(""), 12345678.9}) {
        r.value = v;
        r.decimals = 1;
        std::memset(text, 'x', sizeof text);
        const int n = FormatParamValue(r, text, 6);
        EXPECT_LE(n, 5);
        EXPECT_EQ(text[n], '\0');
        EXPECT_EQ(text[6], 'x');
    }
}

// A fractional value is cut to its index, e.g. 2.9 gives label 2. Values below 0, past the list,
// NaN or infinite give null, and so does a record with no list.
TEST_F(ParamTables, LabelOfNeverReadsOutsideTheList) {
    const ParamDesc& input = Unit.tables.dualMono[0];  // three labels, max 2
    EXPECT_STREQ(LabelOf(input, 2.9), "MicPh ");
    EXPECT_STREQ(LabelOf(input, 0.0), "Line  ");
    EXPECT_EQ(LabelOf(input, 3.0), nullptr);
    EXPECT_EQ(LabelOf(input, -0.5), nullptr);
    EXPECT_EQ(LabelOf(input, 255.0), nullptr);
    EXPECT_EQ(LabelOf(input, std::nan("")), nullptr);
    EXPECT_EQ(LabelOf(input, HUGE_VAL), nullptr);
    EXPECT_EQ(LabelOf(Unit.tables.dualMono[6], 0.0), nullptr);  // no labels

    // With max widened to 10, index 5 is still refused, so the list's own count is the bound, not
    // max.
    ParamDesc widened = input;  // a max larger than the list
    widened.max = 10;
    EXPECT_EQ(LabelOf(widened, 5.0), nullptr);
}

TEST_F(ParamTables, BandCountsFollowTheAnalyserTypes) {
    const ParamDesc* type = FindParam(Unit.tables, TableAnalyser, 33);
    ASSERT_NE(type, nullptr);
    // The number at the start of each analyser type label, read by std::stoi, must equal that
    // type's band count.
    for (int t = 0; t <= static_cast<int>(type->max); ++t) {
        const std::string label = LabelOf(*type, t);
        EXPECT_EQ(std::stoi(label), AnalyserBandCounts[t]) << label;
    }
    // The legend pairs name every band of their type once.
    const struct {
        const SelectionList* a;
        const SelectionList* b;
        int bands;
    } pairs[] = {{&BandLegend10A, &BandLegend10B, 10},
                 {&BandLegend15A, &BandLegend15B, 15},
                 {&BandLegend20A, &BandLegend20B, 20},
                 {&BandLegend30A, &BandLegend30B, 30}};
    // The A and B legend lists of a type together name as many bands as the type has.
    for (const auto& p : pairs) EXPECT_EQ(p.a->count + p.b->count, p.bands);
}

}  // namespace
