#pragma once
// Axis state of the graph control and the arithmetic behind its scales, ticks,
// curve pass and navigation. Plain code: no widget, so it is tested directly.
//
// x coordinates are dates minus SUB_DATE_BASE_DATE (days), y coordinates are values in
// the series' shown units. Pixel metrics (surface size, text sizes) are passed in.

#include "data/one_data.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One time tick step: unit (days) times count.
struct DateLevel {
    double unit = 0;
    int count = 1;
    double step() const { return unit * count; }
    bool operator==(const DateLevel &) const = default;
};

// The units a step is compared against; each is one shared constant.
namespace DateUnit {
inline constexpr double Second = 1.0 / 86400.0;
inline constexpr double Minute = 1.0 / 1440.0;
inline constexpr double Hour = 1.0 / 24.0;
inline constexpr double Day = 1.0;
inline constexpr double Month = 30.0;
inline constexpr double Year = 365.0;
} // namespace DateUnit

// The time tick steps in the order they are tried.
const std::vector<DateLevel> &DateLevelTable();

// Value-axis state of one strip.
class Class_SUB_DATA
{
public:
    double SUB_DATA_DISP_TOP = 0;
    double SUB_DATA_DISP_BOTTOM = 0;
    double SUB_DATA_MONI_TOP = 0;
    double SUB_DATA_MONI_BOTTOM = 0;
    double SUB_DATA_VAL_PAR_PIX = 0;
    double SUB_DATA_MONI_LEVEL = 0.1;
    // The step between labelled values: a multiple of the grid step, so labels sit on lines.
    double SUB_DATA_LABEL_LEVEL = 0.1;
    int SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT = 0;
    int SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT = 0;
    double SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE = 0;
    // The finished strip; null while the strip is hidden.
    QImage SUB_DATA_GRAPH_IMAGE;

    void SetData(std::shared_ptr<Class_OneData> series);
    // Fits the range to the series' values with a margin of 2.5 value units.
    void Disp_Top_Bottom_Just();
    void Set_DispDataVal_AddBrank(double min, double max);
    const std::shared_ptr<Class_OneData> &Series() const { return series_; }

private:
    std::shared_ptr<Class_OneData> series_;
};

// The time-axis state shared by all strips.
class Class_SUB_DATE
{
public:
    double SUB_DATE_BASE_DATE = 0;
    // The bounds of the time axis: 1899-12-30 00:00 and 2100-01-01 00:00.
    static constexpr double SUB_DATE_DRAW_START = 0;
    static constexpr double SUB_DATE_DRAW_END = 73051;
    // The span shown around records that all have the same date (one hour, in days).
    static constexpr double kOneMomentSpan = 1.0 / 24;
    double SUB_DATE_DISP_LEFT = 0;
    double SUB_DATE_DISP_RIGHT() const { return dispRight_; }
    void SUB_DATE_DISP_RIGHT(double date) { dispRight_ = date; }
    double SUB_DATE_MONI_LEFT = 0;
    double SUB_DATE_MONI_RIGHT = 0;
    double SUB_DATE_DATE_PAR_PIX = 0;
    DateLevel SUB_DATE_MONI_LEVEL{DateUnit::Second, 1};
    int SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT = 1;
    int SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT = 0;

    void SetData(std::shared_ptr<Class_OneData> dates);
    // Fits the range to the record dates; a single record (or none) runs to 2100-01-01.
    void Disp_Left_Right_Just();
    void Set_DispDate(double start, double end);

private:
    double dispRight_ = 0;
    std::shared_ptr<Class_OneData> dates_;
};

// The value-axis states, 1-based, in the order of the data set's value series.
class Class_AllGraphValue
{
public:
    int count() const { return static_cast<int>(items_.size()); }
    // The state at index (1..count), nullptr otherwise.
    Class_SUB_DATA *Items(int index) const;
    void AddAndSet(std::shared_ptr<Class_OneData> series);

private:
    std::vector<std::unique_ptr<Class_SUB_DATA>> items_;
};

// ---- Scales and ticks ----

// date → x coordinate.
inline double DateOffset(const Class_SUB_DATE &d, double date) { return date - d.SUB_DATE_BASE_DATE; }
void SetBaseDate(Class_SUB_DATE &d);
// surfaceWidth W in pixels, charWidth the width of "A" in the surface's current font.
void DateScaleSet(Class_SUB_DATE &d, double surfaceWidth, double charWidth);
// labelWidth: the width of the text "  0000/00/00  " in the surface's current font.
void DateLevelSet(Class_SUB_DATE &d, double surfaceWidth, double labelWidth);
// surfaceHeight H in pixels, charHeight the height of "A" in the surface's current font.
void ValueScaleSet(Class_SUB_DATA &v, double surfaceHeight, double charHeight);
// digitsHeight: the height of "0123456789" at 8 points. Sets the grid step.
void ValueLevelSet(Class_SUB_DATA &v, double surfaceHeight, double digitsHeight);
// After ValueLevelSet: sets the label step (ValueLabelStep) and makes the grid step finer
// where labels would otherwise fall off its lines.
void ValueLabelLevelSet(Class_SUB_DATA &v, double surfaceHeight, double digitsHeight);
// The step between value labels: from 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 25, 50, … the smallest
// whose labels stand kLabelPitch text heights apart on this surface. Where that leaves fewer
// than three labels in the shown range, a smaller step is taken as long as the labels still
// stand kLabelMinPitch text heights apart, so they never touch.
inline constexpr double kLabelPitch = 2.5;
inline constexpr double kLabelMinPitch = 1.25;
double ValueLabelStep(const Class_SUB_DATA &v, double surfaceHeight, double digitsHeight);
// The labelled values: the multiples of the label step inside the shown range.
std::vector<double> ValueLabelTicks(const Class_SUB_DATA &v);
// The curve colour of a value kind on the dark screen strip: temperature, humidity and dew
// point differ, so two strips of one set are told apart at a glance (and in print, inverted).
QRgb CurveColourOfKind(int valueKind);
double RoundTenth(double x);
// The lowest value tick (first) and the step (second).
std::pair<double, double> FirstValueTick(const Class_SUB_DATA &v);
// Every value tick from the first while not above the top.
std::vector<double> ValueTicks(const Class_SUB_DATA &v);
// The next calendar-aligned tick strictly after d; 73051 when out of range.
double NextDateTick(double d, const DateLevel &level);
// The ticks of the visible range (left end excluded, stopping before the right end and at 73051).
std::vector<double> DateTicks(const Class_SUB_DATE &d);

// ---- Record caches and the curve pass ----

// The control's view of the data: dates, markers and one value array per series, all
// 1-based (slot 0 unused). Dates and values are read in place from the set's series where
// they can be (ShareDates, ShareValues), else copied. Append-only, so real-time additions
// stay linear.
class GraphCaches
{
public:
    void Clear(int seriesCount);
    // Reads records (size()+1)..dates.size() from the series and appends them.
    void Append(const Class_OneData &dates, const Class_OneData &markers,
                const std::vector<const Class_OneData *> &values);
    int size() const { return size_; }
    int seriesCount() const { return static_cast<int>(values_.size()); }
    // Reads the dates in place from this series from now on instead of copying them (a
    // date series needs no conversion); Clear and AppendRecord go back to a copy.
    void ShareDates(std::shared_ptr<const Class_OneData> dates);
    const double *dates() const { return sharedDates_ ? sharedDates_->StoredValues() : dates_.data(); }
    const std::uint8_t *markers() const { return markers_.data(); }
    // Reads the value series in place from now on (their converted values, through the
    // series' rounding and scaling) instead of copying them; one per series, in order. A
    // series that falls behind the dates, Clear and AppendRecord go back to a copy.
    void ShareValues(std::vector<std::shared_ptr<const Class_OneData>> series);
    ConvertedValueReader values(int series) const
    {
        const auto s = static_cast<std::size_t>(series - 1);
        return s < sharedValues_.size() && sharedValues_[s] ? sharedValues_[s]->ConvertedValues()
                                                             : ConvertedValueReader(values_[s].data());
    }
    // True while every date is not before the one before it (allows binary searches).
    bool ascending() const { return ascending_; }
    // Raw appends for tests and benchmarks.
    void AppendRecord(double date, int marker, const std::vector<double> &values);

    // Extremes and sum of each run of kBlock records (records b*kBlock+1 .. (b+1)*kBlock),
    // kept up to date on every append, so long ranges are scanned a block at a time.
    static constexpr int kBlock = 32;
    // Missing values take no part: a block of nothing but missing values has count 0.
    struct Block {
        double max = 0, min = 0, sum = 0;
        int firstMax = 0, lastMax = 0, firstMin = 0, lastMin = 0;
        int count = 0;
    };
    const Block *blocks(int series) const { return blocks_[series - 1].data(); }
    // The last record from..to that starts a run (marker 1 or 2), 0 when none does.
    int LastRunStart(int from, int to) const;

private:
    void Reserve(int needed);
    void Summarize(std::size_t series, int record, double value);
    // Copies a shared series' values up to size() and reads the copy from then on.
    void Unshare(std::size_t series);
    int size_ = 0;
    bool ascending_ = true;
    std::vector<double> dates_{0.0};
    std::shared_ptr<const Class_OneData> sharedDates_;
    std::vector<std::uint8_t> markers_{0};
    // The records that start a run, ascending (few: one per recording run).
    std::vector<int> runStarts_;
    std::vector<std::vector<double>> values_;
    std::vector<std::shared_ptr<const Class_OneData>> sharedValues_;
    std::vector<std::vector<Block>> blocks_;
};

// The first record k with date(k) >= t (size+1 when none).
int FirstRecordAtOrAfter(const GraphCaches &c, double t);

// Receives the visits of the curve pass: a line to (date, value), or a point that
// starts a new trace when `startsTrace`.
class ICurveSink
{
public:
    virtual ~ICurveSink() = default;
    // Puts the pen at a record without drawing.
    virtual void MoveTo(int record, double date, double value) = 0;
    virtual void Visit(int record, double date, double value, bool startsTrace) = 0;
};

// Scans the records of the visible range (from the record before the left edge to the first
// after the right edge), visiting at most the two extremes of each pixel column in time
// order, and fills the visible range's start/end points and the series' statistics.
void CurvePass(const GraphCaches &c, int series, Class_SUB_DATE &d, Class_SUB_DATA &v, ICurveSink &sink);
// The same pass, record by record even when the dates are in order (the reference the
// binary-search shortcut for ordered dates is checked against).
void CurvePassRecordByRecord(const GraphCaches &c, int series, Class_SUB_DATE &d, Class_SUB_DATA &v, ICurveSink &sink);

// The record nearest to time t inside the visible range; nullopt when there is none.
std::optional<int> NearestRecord(const GraphCaches &c, const Class_SUB_DATE &d, double t);

// ---- Navigation arithmetic ----

namespace GraphLimits {
inline constexpr double ZoomFactor = 1.05;
inline constexpr double ScrollRatio = 0.05;
inline constexpr double MinValueRange = 0.5;
inline constexpr double ValueBound = 100000;
inline constexpr double MaxValueRange = 200000;
inline constexpr double MinDateRange = 1.0 / 1440.0;
inline constexpr int HoldFirstMs = 500;
inline constexpr int HoldRepeatMs = 50;
} // namespace GraphLimits

void ValueZoomIn(Class_SUB_DATA &v);
void ValueZoomOut(Class_SUB_DATA &v);
void ValueUp(Class_SUB_DATA &v);
void ValueDown(Class_SUB_DATA &v);
void DateZoomIn(Class_SUB_DATE &d);
void DateZoomOut(Class_SUB_DATE &d);
void DateLeft(Class_SUB_DATE &d);
void DateRight(Class_SUB_DATE &d);
// One zoom step of the time axis (in when `in`) that keeps the date `anchor` where it is on
// screen: the mouse wheel's zoom around the pointer, with the limits of DateZoomIn/Out.
void DateZoomAround(Class_SUB_DATE &d, double anchor, bool in);
// A mouse selection is valid when at least one minute wide and 0.5 value units high.
bool SelectionValid(double x0, double y0, double x1, double y1);
