#include "views/graph_axes.h"

#include "app/daydate.h"
#include "data/one_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

std::shared_ptr<Class_OneData> Series(int kind, std::initializer_list<double> values)
{
    auto s = std::make_shared<Class_OneData>(kind);
    s->MinimumDigit(-2);
    for (double v : values)
        s->AddOneData(v);
    return s;
}

TEST(GraphAxes, FittedRangesAndItems)
{
    Class_AllGraphValue all;
    all.AddAndSet(Series(11, {21.0, 20.0, 25.0, 23.0}));
    ASSERT_EQ(all.count(), 1);
    EXPECT_DOUBLE_EQ(all.Items(1)->SUB_DATA_DISP_TOP, 27.5);
    EXPECT_DOUBLE_EQ(all.Items(1)->SUB_DATA_DISP_BOTTOM, 17.5);
    EXPECT_EQ(all.Items(0), nullptr);
    EXPECT_EQ(all.Items(2), nullptr);

    Class_SUB_DATE one;
    const double d = DateSerial(2024, 5, 1, 10, 0, 0);
    one.SetData(Series(1, {d}));
    // One record: an hour around it, not an axis out to the year 2100.
    EXPECT_DOUBLE_EQ(one.SUB_DATE_DISP_LEFT, d - 1.0 / 48);
    EXPECT_DOUBLE_EQ(one.SUB_DATE_DISP_RIGHT(), d + 1.0 / 48);
    Class_SUB_DATE none;
    none.SetData(Series(1, {}));
    EXPECT_DOUBLE_EQ(none.SUB_DATE_DISP_RIGHT(), 73051);

    Class_SUB_DATE two;
    two.SetData(Series(1, {d + 1, d}));
    EXPECT_DOUBLE_EQ(two.SUB_DATE_DISP_LEFT, d);
    EXPECT_DOUBLE_EQ(two.SUB_DATE_DISP_RIGHT(), d + 1);
}

TEST(GraphAxes, ScalesAndValueTicks)
{
    Class_SUB_DATA v;
    v.Set_DispDataVal_AddBrank(20.0, 25.0); // 17.5 .. 27.5
    ValueScaleSet(v, 200, 10);               // plot 160 px
    EXPECT_DOUBLE_EQ(v.SUB_DATA_VAL_PAR_PIX, 10.0 / 160);
    EXPECT_DOUBLE_EQ(v.SUB_DATA_MONI_TOP, 27.5 + 20 * 10.0 / 160);
    EXPECT_DOUBLE_EQ(v.SUB_DATA_MONI_BOTTOM, 17.5 - 20 * 10.0 / 160);

    // 13 value units over 200 px with 11-px digits: threshold 0.5005, step 1.
    v.SUB_DATA_MONI_TOP = 28.5;
    v.SUB_DATA_MONI_BOTTOM = 15.5;
    ValueLevelSet(v, 200, 11);
    EXPECT_DOUBLE_EQ(v.SUB_DATA_MONI_LEVEL, 1);
    const auto ticks = ValueTicks(v);
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_DOUBLE_EQ(ticks.front(), 18);
    EXPECT_DOUBLE_EQ(ticks.back(), 27);

    struct Case { double bottom, top, step, first; } cases[] = {
        {20.03, 21, 0.1, 20.1}, {-3.75, 5, 1, -3}, {-250, 900, 100, -200}, {20.0, 21, 0.1, 20.0}, {0.05, 1, 0.1, 0.1},
    };
    for (const Case &c : cases) {
        Class_SUB_DATA s;
        s.SUB_DATA_DISP_BOTTOM = c.bottom;
        s.SUB_DATA_DISP_TOP = c.top;
        s.SUB_DATA_MONI_LEVEL = c.step;
        EXPECT_NEAR(FirstValueTick(s).first, c.first, 1e-9) << c.bottom;
    }

    // Levels: the smallest power of ten from 0.1 above the threshold; garbage stops.
    Class_SUB_DATA w;
    for (auto [span, step] : {std::pair{1.0, 0.1}, {1.42, 0.1}, {1.44, 1.0}, {142.0, 10.0}, {1.4e6, 100000.0}}) {
        w.SUB_DATA_MONI_TOP = span;
        w.SUB_DATA_MONI_BOTTOM = 0;
        ValueLevelSet(w, 100, 10); // threshold = span * 0.07
        EXPECT_NEAR(w.SUB_DATA_MONI_LEVEL, step, step * 1e-9) << span;
    }
    w.SUB_DATA_MONI_TOP = INFINITY;
    ValueLevelSet(w, 100, 10);
    EXPECT_TRUE(ValueTicks(w).size() <= 10000u);
    EXPECT_DOUBLE_EQ(RoundTenth(20.04999), 20.0);
    EXPECT_DOUBLE_EQ(RoundTenth(-0.05), 0.0);
}

TEST(GraphAxes, DateScaleAndLevel)
{
    Class_SUB_DATE d;
    d.Set_DispDate(45000, 45001);
    SetBaseDate(d);
    EXPECT_DOUBLE_EQ(d.SUB_DATE_BASE_DATE, 45000.5);
    EXPECT_DOUBLE_EQ(DateOffset(d, 45001), 0.5);
    DateScaleSet(d, 1000, 10); // margins 60 px each, plot 880 px
    EXPECT_DOUBLE_EQ(d.SUB_DATE_DATE_PAR_PIX, 1.0 / 880);
    EXPECT_DOUBLE_EQ(d.SUB_DATE_MONI_LEFT, 45000 - 60.0 / 880);
    EXPECT_DOUBLE_EQ(d.SUB_DATE_MONI_RIGHT, 45001 + 60.0 / 880);

    // threshold = span * w / W; the first step above it.
    struct Case { double span; DateLevel level; } cases[] = {
        {0.5 / 86400, {DateUnit::Second, 1}},
        {1.5 / 86400, {DateUnit::Second, 2}},
        {1.5 / 24, {DateUnit::Hour, 3}},
        {1.5, {DateUnit::Day, 3}},
        {40.0, {DateUnit::Month, 3}},
        {1e9, {DateUnit::Year, 10000}},
    };
    for (const Case &c : cases) {
        d.SUB_DATE_MONI_LEFT = 0;
        d.SUB_DATE_MONI_RIGHT = c.span * 10;
        DateLevelSet(d, 1000, 100);
        EXPECT_EQ(d.SUB_DATE_MONI_LEVEL, c.level) << c.span;
    }
}

TEST(GraphAxes, CalendarAlignedTimeTicks)
{
    using DU = DateLevel;
    struct Case { double from; DU level; double tick; } cases[] = {
        {DateSerial(2024, 5, 1, 10, 0, 5), {DateUnit::Second, 5}, DateSerial(2024, 5, 1, 10, 0, 10)},
        {DateSerial(2024, 5, 1, 10, 0, 57), {DateUnit::Second, 5}, DateSerial(2024, 5, 1, 10, 1, 0)},
        {DateSerial(2024, 5, 1, 23, 59, 30), {DateUnit::Second, 30}, DateSerial(2024, 5, 2)},
        {DateSerial(2024, 5, 1, 10, 29, 59), {DateUnit::Minute, 30}, DateSerial(2024, 5, 1, 10, 30, 0)},
        {DateSerial(2024, 12, 31, 18, 0, 0), {DateUnit::Hour, 6}, DateSerial(2025, 1, 1)},
        {DateSerial(2024, 7, 1), {DateUnit::Day, 7}, DateSerial(2024, 7, 8)},
        {DateSerial(2024, 7, 15, 12, 0, 0), {DateUnit::Day, 7}, DateSerial(2024, 7, 22)},
        {DateSerial(2024, 7, 22), {DateUnit::Day, 7}, DateSerial(2024, 8, 1)},
        {DateSerial(2024, 7, 30), {DateUnit::Day, 1}, DateSerial(2024, 7, 31)},
        {DateSerial(2024, 7, 31, 6, 0, 0), {DateUnit::Day, 1}, DateSerial(2024, 8, 1)},
        {DateSerial(2024, 7, 29), {DateUnit::Day, 1}, DateSerial(2024, 7, 30)},
        {DateSerial(2024, 2, 28), {DateUnit::Day, 1}, DateSerial(2024, 2, 29)},
        {DateSerial(2024, 11, 15), {DateUnit::Month, 3}, DateSerial(2025, 1, 1)},
        {DateSerial(2024, 1, 1), {DateUnit::Month, 1}, DateSerial(2024, 2, 1)},
        {DateSerial(2024, 6, 1), {DateUnit::Year, 10}, DateSerial(2031, 1, 1)},
        {DateSerial(2024, 6, 1), {DateUnit::Year, 2}, DateSerial(2025, 1, 1)},
        {DateSerial(2099, 12, 1), {DateUnit::Month, 1}, 73051},
        {DateSerial(2024, 6, 1), {DateUnit::Year, 10000}, 73051},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(NextDateTick(c.from, c.level), c.tick, 1e-9)
            << FormatDate(c.from, u"yyyy/mm/dd hh:nn:ss").toStdString() << " unit " << c.level.unit << " x" << c.level.count;
    }

    // A 7-day sequence over a 31-day month: 1st, 8th, 15th, 22nd, then the next 1st.
    Class_SUB_DATE d;
    d.Set_DispDate(DateSerial(2024, 6, 30, 12, 0, 0), DateSerial(2024, 8, 5));
    d.SUB_DATE_MONI_LEVEL = {DateUnit::Day, 7};
    std::vector<double> want{DateSerial(2024, 7, 1), DateSerial(2024, 7, 8), DateSerial(2024, 7, 15),
                             DateSerial(2024, 7, 22), DateSerial(2024, 8, 1)};
    EXPECT_EQ(DateTicks(d), want);

    // A one-day step ticks every day, the last of the month included: 31-day, 30-day and
    // February months (leap and common year), each from its 27th into the next month.
    struct Month { int year, month, days; } months[] = {{2024, 7, 31}, {2024, 6, 30}, {2024, 2, 29}, {2023, 2, 28}};
    d.SUB_DATE_MONI_LEVEL = {DateUnit::Day, 1};
    for (const Month &m : months) {
        d.Set_DispDate(DateSerial(m.year, m.month, 26, 12, 0, 0), DateSerial(m.year, m.month + 1, 2, 12, 0, 0));
        std::vector<double> days;
        for (int day = 27; day <= m.days; ++day)
            days.push_back(DateSerial(m.year, m.month, day));
        days.push_back(DateSerial(m.year, m.month + 1, 1));
        days.push_back(DateSerial(m.year, m.month + 1, 2));
        EXPECT_EQ(DateTicks(d), days) << m.year << "/" << m.month;
    }

    // The left end is never a tick; the sequence stops at 2100-01-01.
    d.Set_DispDate(DateSerial(2098, 1, 1), 80000);
    d.SUB_DATE_MONI_LEVEL = {DateUnit::Year, 1};
    EXPECT_EQ(DateTicks(d), (std::vector<double>{DateSerial(2099, 1, 1)}));
}

TEST(GraphAxes, ValueZoomAndScrollLimits)
{
    struct Case { const char *name; void (*op)(Class_SUB_DATA &); double bottom, top, wantBottom, wantTop; } cases[] = {
        {"in to 0.5", ValueZoomIn, 9.74, 10.26, 9.75, 10.25},
        {"in at 0.5", ValueZoomIn, 9.75, 10.25, 9.75, 10.25},
        {"in", ValueZoomIn, 0, 10.5, 0.25, 10.25},
        {"out", ValueZoomOut, 0, 10, -0.25, 10.25},
        {"out clamps both", ValueZoomOut, -97500, 97500, -100000, 100000},
        {"out at max", ValueZoomOut, -100000, 100000, -100000, 100000},
        {"out hits top", ValueZoomOut, 90000, 99900, 100000 - 9900 * 1.05, 100000},
        {"out hits bottom", ValueZoomOut, -99900, -90000, -100000, -100000 + 9900 * 1.05},
        {"up", ValueUp, 0, 100, 5, 105},
        {"up to bound", ValueUp, 90800, 99800, 91000, 100000},
        {"up at bound", ValueUp, 90000, 100000, 90000, 100000},
        {"down", ValueDown, 0, 100, -5, 95},
        {"down to bound", ValueDown, -99800, -90800, -100000, -91000},
        {"down at bound", ValueDown, -100000, -90000, -100000, -90000},
    };
    for (const Case &c : cases) {
        Class_SUB_DATA v;
        v.SUB_DATA_DISP_BOTTOM = c.bottom;
        v.SUB_DATA_DISP_TOP = c.top;
        c.op(v);
        EXPECT_NEAR(v.SUB_DATA_DISP_BOTTOM, c.wantBottom, 1e-6) << c.name;
        EXPECT_NEAR(v.SUB_DATA_DISP_TOP, c.wantTop, 1e-6) << c.name;
    }
}

TEST(GraphAxes, TimeZoomAndScrollLimits)
{
    const double min = 1.0 / 1440;
    const double end = 73051;
    const double r = DateSerial(2099, 12, 31, 12, 0, 0);
    struct Case { const char *name; void (*op)(Class_SUB_DATE &); double left, right, wantLeft, wantRight; } cases[] = {
        {"in", DateZoomIn, 100, 110.5, 100.25, 110.25},
        {"in to a minute", DateZoomIn, 100, 100 + min * 1.02, 100 + min * 0.01, 100 + min * 1.01},
        {"in at a minute", DateZoomIn, 100, 100 + min, 100, 100 + min},
        {"out", DateZoomOut, 100, 110, 99.75, 110.25},
        {"out to whole axis", DateZoomOut, 1000, 71000, 0, end},
        {"out at whole axis", DateZoomOut, 0, end, 0, end},
        {"out hits end", DateZoomOut, end - 20, end - 0.1, end - 19.9 * 1.05, end},
        {"out hits start", DateZoomOut, 0.1, 20, 0, 19.9 * 1.05},
        {"left", DateLeft, 100, 120, 99, 119},
        {"left to start", DateLeft, 0.5, 20.5, 0, 20},
        {"left at start", DateLeft, 0, 20, 0, 20},
        {"right", DateRight, 100, 120, 101, 121},
        {"right to end keeps width", DateRight, r - 10, r, end - 10, end},
        {"right at end", DateRight, end - 10, end, end - 10, end},
    };
    for (const Case &c : cases) {
        Class_SUB_DATE d;
        d.Set_DispDate(c.left, c.right);
        c.op(d);
        EXPECT_NEAR(d.SUB_DATE_DISP_LEFT, c.wantLeft, 1e-9) << c.name;
        EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT(), c.wantRight, 1e-9) << c.name;
    }
    EXPECT_TRUE(SelectionValid(0, 0, min, 0.5));
    EXPECT_FALSE(SelectionValid(0, 0, 30.0 / 86400, 5));
    EXPECT_FALSE(SelectionValid(0, 0, 1, 0.4));
}

TEST(GraphAxes, WheelZoomKeepsThePointerDateWithinTheButtonsLimits)
{
    const double min = 1.0 / 1440;
    const double end = 73051;
    struct Case {
        const char *name;
        double left, right, anchor;
        bool in;
        double wantLeft, wantRight;
    } cases[] = {
        {"in at the left quarter", 100, 121, 105.25, true, 105.25 - 5.25 / 1.05, 105.25 + 15.75 / 1.05},
        {"out at the right end", 100, 121, 121, false, 121 - 21 * 1.05, 121},
        {"in stops at a minute", 100, 100 + min * 1.02, 100, true, 100, 100 + min},
        {"in at a minute: nothing", 100, 100 + min, 100 + min / 2, true, 100, 100 + min},
        {"out past the start slides inside", 1, 41, 41, false, 0, 42},
        {"out past the end slides inside", end - 40, end - 1, end - 40, false, end - 40.95, end},
        {"out to the whole axis", 1000, 71000, 5000, false, 0, end},
        {"out at the whole axis: nothing", 0, end, 100, false, 0, end},
        {"anchor outside the range counts as its edge", 100, 110, 500, true, 110 - 10 / 1.05, 110},
    };
    for (const Case &c : cases) {
        Class_SUB_DATE d;
        d.Set_DispDate(c.left, c.right);
        DateZoomAround(d, c.anchor, c.in);
        EXPECT_NEAR(d.SUB_DATE_DISP_LEFT, c.wantLeft, 1e-9) << c.name;
        EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT(), c.wantRight, 1e-9) << c.name;
    }
    // In and back out around the same date: the date keeps its place on screen.
    Class_SUB_DATE d;
    d.Set_DispDate(100, 130);
    for (int i = 0; i < 20; ++i)
        DateZoomAround(d, 110, true);
    EXPECT_NEAR((110 - d.SUB_DATE_DISP_LEFT) / (d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT), 1.0 / 3, 1e-9);
}

// Records the pen's path: each visit as (record, new trace?).
struct RecordingSink : ICurveSink {
    std::vector<std::pair<int, bool>> visits;
    std::vector<int> moves;
    void MoveTo(int record, double, double) override { moves.push_back(record); }
    void Visit(int record, double, double, bool startsTrace) override { visits.push_back({record, startsTrace}); }
};

GraphCaches MakeCaches(const std::vector<double> &dates, const std::vector<double> &values, const std::vector<int> &markers = {})
{
    GraphCaches c;
    c.Clear(1);
    for (std::size_t i = 0; i < dates.size(); ++i)
        c.AppendRecord(dates[i], i < markers.size() ? markers[i] : 0, {values[i]});
    return c;
}

TEST(GraphCurve, EachColumnGetsItsExtremesInTimeOrder)
{
    // One pixel spans 1 day; records 2..6 fall into one column with a low at 3 and a high at 5.
    GraphCaches c = MakeCaches({10, 11, 11.2, 11.4, 11.6, 11.8, 12, 13}, {5, 5, 1, 6, 9, 4, 5, 5});
    Class_SUB_DATE d;
    d.Set_DispDate(10, 13);
    d.SUB_DATE_DATE_PAR_PIX = 1;
    Class_SUB_DATA v;
    RecordingSink sink;
    CurvePass(c, 1, d, v, sink);
    std::vector<int> path;
    for (auto [r, s] : sink.visits)
        path.push_back(r);
    // The column's lowest (3) then highest (5), each column at most two visits.
    EXPECT_EQ(path, (std::vector<int>{1, 1, 2, 2, 3, 5, 5, 8}));
    EXPECT_EQ(d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT, 1);
    EXPECT_EQ(d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT, 8);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 3);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT, 5);
    EXPECT_NEAR(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, 5.0, 1e-12);
}

TEST(GraphCurve, ScanWindowMarkersAndStatistics)
{
    const std::vector<double> dates{1, 2, 3, 4, 5, 10, 11, 12};
    GraphCaches c = MakeCaches(dates, {7, 7, 7, 7, 7, 3, 3, 3}, {1, 0, 0, 0, 0, 1, 0, 0});
    Class_SUB_DATE d;
    d.SUB_DATE_DATE_PAR_PIX = 0.01;
    Class_SUB_DATA v;

    // The scan starts at the record before the left edge and stops after the right edge.
    d.Set_DispDate(2.5, 4.5);
    RecordingSink a;
    CurvePass(c, 1, d, v, a);
    EXPECT_EQ(a.moves.front(), 2);
    EXPECT_EQ(a.visits.front().first, 3);
    EXPECT_EQ(a.visits.back().first, 5);
    EXPECT_EQ(d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT, 3);
    EXPECT_EQ(d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT, 4);
    // All equal: minimum and maximum are the first record of the range.
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 3);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT, 3);
    EXPECT_DOUBLE_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, 7);

    // The run marker on record 6 starts a new trace.
    d.Set_DispDate(4, 11);
    RecordingSink b;
    CurvePass(c, 1, d, v, b);
    bool sawBreak = false;
    for (auto [r, s] : b.visits) {
        EXPECT_EQ(s, r == 6 || r == 1) << r;
        sawBreak |= (r == 6 && s);
    }
    EXPECT_TRUE(sawBreak);

    // A range between two records: only the joining line, no statistics.
    d.Set_DispDate(6, 9);
    RecordingSink between;
    CurvePass(c, 1, d, v, between);
    std::vector<int> path;
    for (auto [r, s] : between.visits)
        path.push_back(r);
    EXPECT_EQ(path, (std::vector<int>{5, 6}));
    EXPECT_EQ(between.moves, (std::vector<int>{5}));
    EXPECT_EQ(d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT, 0);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 0);

    // Ranges beside the data draw nothing.
    for (auto [l, r] : {std::pair{20.0, 30.0}, {-5.0, 0.5}}) {
        d.Set_DispDate(l, r);
        RecordingSink none;
        CurvePass(c, 1, d, v, none);
        EXPECT_TRUE(none.visits.empty());
        EXPECT_EQ(d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT, 9);
    }
}

TEST(GraphCurve, MissingValuesAreNeitherVisitedAsExtremesNorCounted)
{
    // 100 records one pixel column wide: missing everywhere but 10 at record 40 and 30 at 70
    // (whole blocks of nothing but missing values included), then one record per column.
    std::vector<double> dates, values;
    for (int k = 1; k <= 100; ++k) {
        dates.push_back(1 + k * 0.001);
        values.push_back(k == 40 ? 10.0 : k == 70 ? 30.0 : kMissingValue);
    }
    for (double v : {kMissingValue, 4.0, kMissingValue, 6.0}) {
        dates.push_back(dates.back() + 1);
        values.push_back(v);
    }
    GraphCaches c = MakeCaches(dates, values);
    Class_SUB_DATE d;
    d.Set_DispDate(1, 6);
    d.SUB_DATE_DATE_PAR_PIX = 0.5;
    for (bool ordered : {true, false}) {
        Class_SUB_DATA v;
        RecordingSink sink;
        (ordered ? CurvePass : CurvePassRecordByRecord)(c, 1, d, v, sink);
        std::vector<int> path;
        for (auto [r, s] : sink.visits)
            path.push_back(r);
        // The dense column's extremes are its two values; the sparse missing records are
        // visited only as themselves (the sink lifts the pen there).
        std::string shown;
        for (int r : path)
            shown += std::to_string(r) + ' ';
        const auto at40 = std::find(path.begin(), path.end(), 40);
        ASSERT_NE(at40, path.end()) << shown;
        ASSERT_NE(at40 + 1, path.end()) << shown;
        EXPECT_EQ(*(at40 + 1), 70) << shown;
        // Of the dense column's records nothing else but the first (the scan's start) is visited;
        // a sparse missing record alone in its column is visited, so the sink breaks the line there.
        for (int r : path)
            EXPECT_TRUE(r == 1 || r == 40 || r == 70 || r > 100) << shown;
        EXPECT_NE(std::find(path.begin(), path.end(), 103), path.end()) << shown;
        EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 102) << ordered;
        EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT, 70) << ordered;
        EXPECT_DOUBLE_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, (10 + 30 + 4 + 6) / 4.0) << ordered;
    }

    // Nothing but missing values: no statistics.
    GraphCaches none = MakeCaches({1, 2, 3}, {kMissingValue, kMissingValue, kMissingValue});
    Class_SUB_DATA v;
    RecordingSink sink;
    d.Set_DispDate(0.5, 3.5);
    CurvePass(none, 1, d, v, sink);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 0);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, 0);
}

TEST(GraphCurve, OrderedShortcutMatchesRecordByRecord)
{
    // Irregular spacing (bursts, gaps, equal dates), noisy values with ties, run markers;
    // dense enough that pixel columns hold many whole blocks of records.
    GraphCaches c;
    c.Clear(1);
    double date = 100;
    unsigned seed = 12345;
    for (int k = 0; k < 5000; ++k) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 8) % 1000;
        date += r < 50 ? 0 : r < 995 ? r / 1e6 : r / 1e3;
        c.AppendRecord(date, r % 97 == 0 ? 1 : 0, {std::round((seed >> 4) % 200 / 10.0)});
    }
    ASSERT_TRUE(c.ascending());
    for (auto [l, r, px] : {std::tuple{100.0, 110.0, 0.01}, {101.0, 101.5, 0.0001}, {99.0, 200.0, 0.5},
                            {102.3, 102.3001, 1e-7}, {90.0, 100.5, 0.001}, {date - 0.1, date + 5, 0.01},
                            {100.3, 130.0, 0.05}}) {
        Class_SUB_DATE d1, d2;
        Class_SUB_DATA v1, v2;
        d1.Set_DispDate(l, r);
        d2.Set_DispDate(l, r);
        d1.SUB_DATE_DATE_PAR_PIX = d2.SUB_DATE_DATE_PAR_PIX = px;
        RecordingSink fast, slow;
        CurvePass(c, 1, d1, v1, fast);
        CurvePassRecordByRecord(c, 1, d2, v2, slow);
        EXPECT_FALSE(slow.visits.empty()) << l;
        EXPECT_EQ(fast.visits, slow.visits) << l;
        EXPECT_EQ(fast.moves, slow.moves) << l;
        EXPECT_EQ(d1.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT, d2.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT);
        EXPECT_EQ(d1.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT, d2.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT);
        EXPECT_EQ(v1.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, v2.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT);
        EXPECT_EQ(v1.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT, v2.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT);
        // Block sums add in another order: equal up to rounding.
        EXPECT_NEAR(v1.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, v2.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, 1e-9);
    }
}

TEST(GraphCurve, RunStartInsideAColumnLiftsThePen)
{
    // Two dense runs of noisy records one second apart, an hour between them. The record that
    // starts the second run lies mid-range in its pixel column, so it is neither the column's
    // high nor its low; the pen must still lift there instead of drawing across the gap.
    const double second = 1.0 / 86400;
    std::vector<double> dates, values;
    std::vector<int> markers;
    for (int k = 0; k < 4000; ++k) {
        const bool second_run = k >= 2000;
        dates.push_back(100 + k * second + (second_run ? 1.0 / 24 : 0));
        markers.push_back(k == 0 || k == 2000 ? 1 : 0);
        values.push_back(k == 2000 ? 5.0 : (k * 7919 % 11)); // 0..10, the start sits at 5
    }
    GraphCaches c = MakeCaches(dates, values, markers);
    // Columns of 7 and of 100 seconds: short scans and scans over whole blocks of records.
    for (const double secondsPerPixel : {7.0, 100.0}) {
        for (auto pass : {&CurvePass, &CurvePassRecordByRecord}) {
            Class_SUB_DATE d;
            d.Set_DispDate(dates.front(), dates.back());
            d.SUB_DATE_DATE_PAR_PIX = secondsPerPixel * second;
            Class_SUB_DATA v;
            struct PenSink : RecordingSink {
                int pen = 0;
                std::vector<std::pair<int, int>> lines;
                void MoveTo(int record, double, double) override { pen = record; }
                void Visit(int record, double, double, bool startsTrace) override
                {
                    if (!startsTrace && record != pen)
                        lines.push_back({pen, record});
                    pen = record;
                    visits.push_back({record, startsTrace});
                }
            } pen;
            pass(c, 1, d, v, pen);
            bool startVisited = false;
            for (auto [r, s] : pen.visits)
                startVisited |= (r == 2001 && s);
            EXPECT_TRUE(startVisited) << secondsPerPixel;
            for (auto [from, to] : pen.lines)
                EXPECT_FALSE(from <= 2000 && to >= 2001) << "line " << from << "-" << to << " at " << secondsPerPixel;
            // Time order holds inside every column.
            for (std::size_t i = 1; i < pen.visits.size(); ++i)
                EXPECT_LE(pen.visits[i - 1].first, pen.visits[i].first);
        }
    }
}

TEST(GraphCaches, SharedDatesFollowTheSeriesAndFallBackToACopy)
{
    auto dates = std::make_shared<Class_OneData>(1);
    Class_OneData markers(2), values(11);
    for (int k = 1; k <= 3; ++k) {
        dates->AddOneData(100 + k);
        markers.AddOneData(k == 1);
        values.AddOneData(k);
    }
    GraphCaches c;
    c.Clear(1);
    c.ShareDates(dates);
    c.Append(*dates, markers, {&values});
    EXPECT_EQ(c.dates(), dates->StoredValues());
    // Growth of the series (which may move its storage) is read where it now lives.
    for (int k = 4; k <= 70000; ++k) {
        dates->AddOneData(100 + k);
        markers.AddOneData(0);
        values.AddOneData(k);
    }
    c.Append(*dates, markers, {&values});
    ASSERT_EQ(c.size(), 70000);
    EXPECT_EQ(c.dates(), dates->StoredValues());
    EXPECT_DOUBLE_EQ(c.dates()[70000], 70100);
    EXPECT_TRUE(c.ascending());
    // A raw append takes a copy first; a date out of order is still noticed.
    c.AppendRecord(50, 0, {1});
    EXPECT_NE(c.dates(), dates->StoredValues());
    EXPECT_DOUBLE_EQ(c.dates()[70000], 70100);
    EXPECT_DOUBLE_EQ(c.dates()[70001], 50);
    EXPECT_FALSE(c.ascending());
}

TEST(GraphCurve, NearestRecord)
{
    std::vector<double> dates;
    for (int i = 0; i < 350; ++i)
        dates.push_back(100 + i);
    GraphCaches c = MakeCaches(dates, std::vector<double>(dates.size(), 0));
    Class_SUB_DATE d;
    d.Set_DispDate(90, 460);
    struct Case { double t; std::optional<int> want; } cases[] = {
        {95, 1},             // inside the range, before the first record
        {100, 1},
        {250.4, 151},
        {250.6, 152},
        {250.5, 151},        // equal distances: the earlier
        {449, 350},
        {455, 350},
        {89, std::nullopt},  // outside the visible range
        {461, std::nullopt},
    };
    for (const Case &k : cases)
        EXPECT_EQ(NearestRecord(c, d, k.t), k.want) << k.t;

    // A previous record left of the range loses to the one inside it.
    d.Set_DispDate(200.9, 300);
    EXPECT_EQ(NearestRecord(c, d, 200.95), 102);
    EXPECT_EQ(NearestRecord(GraphCaches{}, d, 250), std::nullopt);
}

TEST(GraphCaches, SharedValuesAreReadInPlaceAsConvertedAndFallBackToACopy)
{
    auto dates = Series(1, {1, 2, 3});
    auto types = Series(2, {1, 0, 0});
    auto temp = Series(11, {20.004, 21, kMissingValue});
    auto scaled = Series(100, {12, 4, 20});
    scaled->SUB_DATA_KIND().ScalingValue->SetData({"電流", "mA", 20, 4}, {"流量", "L", 100, 0}, true);
    auto shortOne = Series(11, {5});
    GraphCaches c;
    c.Clear(3);
    c.ShareValues({temp, scaled, shortOne});
    c.Append(*dates, *types, {temp.get(), scaled.get(), shortOne.get()});
    ASSERT_EQ(c.size(), 3);
    // In place, through the series' rounding and scaling, exactly as its converted values.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(c.values(1)[k] == c.values(1)[k], temp->ConvertedValue(k) == temp->ConvertedValue(k)) << k;
        if (!temp->IsMissing(k)) {
            EXPECT_DOUBLE_EQ(c.values(1)[k], temp->ConvertedValue(k)) << k;
        }
        EXPECT_DOUBLE_EQ(c.values(2)[k], scaled->ConvertedValue(k)) << k;
    }
    EXPECT_DOUBLE_EQ(c.values(1)[1], 20.0);
    EXPECT_DOUBLE_EQ(c.values(2)[1], 50.0);
    EXPECT_EQ(c.blocks(2)[0].max, 100.0);
    // The shorter series is copied, 0 past its end.
    EXPECT_DOUBLE_EQ(c.values(3)[1], 5.0);
    EXPECT_DOUBLE_EQ(c.values(3)[3], 0.0);
    // Later appends are read where the series now lives.
    for (int k = 4; k <= 70000; ++k) {
        dates->AddOneData(k);
        types->AddOneData(0);
        temp->AddOneData(30);
        scaled->AddOneData(4);
        shortOne->AddOneData(6);
    }
    c.Append(*dates, *types, {temp.get(), scaled.get(), shortOne.get()});
    EXPECT_DOUBLE_EQ(c.values(1)[70000], 30.0);
    EXPECT_DOUBLE_EQ(c.values(2)[70000], 0.0);
    EXPECT_DOUBLE_EQ(c.values(3)[69998], 6.0);
    EXPECT_DOUBLE_EQ(c.values(3)[70000], 0.0);
    // A raw append takes copies first.
    c.AppendRecord(70001, 0, {1, 2, 3});
    EXPECT_DOUBLE_EQ(c.values(1)[1], 20.0);
    EXPECT_DOUBLE_EQ(c.values(2)[1], 50.0);
    EXPECT_DOUBLE_EQ(c.values(2)[70001], 2.0);
}

TEST(GraphCurve, CachesAppendOnlyNewRecords)
{
    auto dates = Series(1, {1, 2});
    auto types = Series(2, {1, 0});
    auto temp = Series(11, {20.004, 21});
    GraphCaches c;
    c.Clear(1);
    c.Append(*dates, *types, {temp.get()});
    ASSERT_EQ(c.size(), 2);
    EXPECT_DOUBLE_EQ(c.values(1)[1], 20.0); // shown (rounded) values
    // Rows already cached are not read again.
    temp->ChangeBaseValue(1, 99);
    dates->AddOneData(3);
    types->AddOneData(0);
    temp->AddOneData(22);
    c.Append(*dates, *types, {temp.get()});
    ASSERT_EQ(c.size(), 3);
    EXPECT_DOUBLE_EQ(c.values(1)[1], 20.0);
    EXPECT_DOUBLE_EQ(c.values(1)[3], 22.0);
    EXPECT_EQ(c.markers()[1], 1);
    EXPECT_TRUE(c.ascending());
    dates->AddOneData(0.5);
    types->AddOneData(0);
    temp->AddOneData(1);
    c.Append(*dates, *types, {temp.get()});
    EXPECT_FALSE(c.ascending());
    EXPECT_EQ(FirstRecordAtOrAfter(c, 2.5), 3);
}

} // namespace

TEST(GraphAxes, ValueLabelsNeverTouchAndAreAtLeastThreeWhereThereIsRoom)
{
    constexpr double kText = 11; // 8-point digits on screen
    struct Case { double low, high; };
    for (const Case c : {Case{21.7, 25.1}, {40, 70}, {0, 100}, {-20, 60}, {20, 20.6}, {1000, 5000}, {-0.3, 0.3}}) {
        int previousCount = 0;
        double previousStep = 1e300;
        for (double height = 60; height <= 2000; height *= 1.25) {
            Class_SUB_DATA v;
            v.Set_DispDataVal_AddBrank(c.low, c.high);
            ValueScaleSet(v, height, 13);
            ValueLevelSet(v, height, kText);
            ValueLabelLevelSet(v, height, kText);
            const double step = v.SUB_DATA_LABEL_LEVEL;
            const double spacing = step * height / (v.SUB_DATA_MONI_TOP - v.SUB_DATA_MONI_BOTTOM);
            // Never closer than the label height and a quarter: no overlap at any height.
            EXPECT_GE(spacing, kLabelMinPitch * kText - 1e-9) << c.low << ".." << c.high << " at " << height;
            // A taller strip never gets a coarser step.
            EXPECT_LE(step, previousStep * (1 + 1e-12)) << c.low << " at " << height;
            previousStep = step;
            const std::vector<double> labels = ValueLabelTicks(v);
            // Once the plot holds room for three labels, it has them, inside the range.
            if (height - 4 * 13 >= 3 * 2 * kLabelMinPitch * kText) {
                EXPECT_GE(labels.size(), 3u) << c.low << ".." << c.high << " at " << height;
            }
            for (double l : labels) {
                EXPECT_GE(l, v.SUB_DATA_DISP_BOTTOM - 1e-9);
                EXPECT_LE(l, v.SUB_DATA_DISP_TOP + 1e-9);
                // Each label is on a grid line.
                const double lines = l / v.SUB_DATA_MONI_LEVEL;
                EXPECT_NEAR(lines, std::round(lines), 1e-6) << l << " / " << v.SUB_DATA_MONI_LEVEL;
            }
            previousCount = static_cast<int>(labels.size());
        }
        EXPECT_GE(previousCount, 3);
    }
    // A humidity strip of 40 to 70 %RH, 200 px high, is labelled every 5 or 10, not every 1.
    Class_SUB_DATA rh;
    rh.Set_DispDataVal_AddBrank(40, 70);
    ValueScaleSet(rh, 200, 13);
    ValueLevelSet(rh, 200, kText);
    ValueLabelLevelSet(rh, 200, kText);
    EXPECT_GE(rh.SUB_DATA_LABEL_LEVEL, 5);
}
