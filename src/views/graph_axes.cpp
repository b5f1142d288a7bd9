/*
 * Computes the graph's display ranges, scales and tick positions, and reduces each curve to the
 * few points per pixel column that can be seen. Class_SUB_DATE and Class_SUB_DATA hold the date
 * and value ranges: SetData fits them to a series, the ScaleSet functions derive units per pixel
 * and the margin-widened MONI ranges, and the LevelSet functions then pick grid and label steps
 * from those MONI ranges, so ScaleSet must run first and ValueLevelSet before ValueLabelLevelSet.
 * GraphCaches keeps 1-based date, marker and value arrays, copied or shared, plus per-block
 * summaries. CurvePass reads these to visit column extremes and to gather the visible statistics.
 * The navigation functions zoom and scroll the ranges within the GraphLimits bounds.
 */
#include "views/graph_axes.h"

#include "app/daydate.h"
#include "data/data_kind.h"
#include "data/one_data.h"
#include "data/series_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bounds the tick loops: a garbled range must never stall the drawing.
constexpr int kMaxTicks = 10000;
// Starting extremes: any real value replaces them in the first comparison.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The next multiple of n above x.
int NextMultiple(int x, int n)
{
    // Strictly above: for x 7 and n 5 this gives 10, and for x 10 it gives 15.
    return x - (x % n) + n;
}

// The next of 1, 1 + n, 1 + 2n, ... above x.
int NextStep(int x, int n)
{
    // For x 4 and n 3 this gives NextMultiple(3, 3) + 1 = 7, the member of 1, 4, 7 that comes
    // after 4.
    return NextMultiple(x - 1, n) + 1;
}

} // namespace

// Built once, on the first call. DateLevelSet takes the first entry whose step exceeds its
// threshold, so the entries must stay in rising order of step.
const std::vector<DateLevel> &DateLevelTable()
{
    static const std::vector<DateLevel> table = [] {
        std::vector<DateLevel> t;
        for (int n : {1, 2, 5, 10, 30})
            t.push_back({DateUnit::Second, n});
        for (int n : {1, 2, 5, 10, 30})
            t.push_back({DateUnit::Minute, n});
        for (int n : {1, 3, 6, 12})
            t.push_back({DateUnit::Hour, n});
        for (int n : {1, 3, 7})
            t.push_back({DateUnit::Day, n});
        for (int n : {1, 3, 6})
            t.push_back({DateUnit::Month, n});
        for (int n : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000})
            t.push_back({DateUnit::Year, n});
        return t;
    }();
    return table;
}

// ---- Class_SUB_DATA ----

void Class_SUB_DATA::SetData(std::shared_ptr<Class_OneData> series)
{
    series_ = std::move(series);
    // A new series refits the shown range at once.
    Disp_Top_Bottom_Just();
}

void Class_SUB_DATA::Disp_Top_Bottom_Just()
{
    // A missing or empty series leaves 0..0, which the padding turns into -2.5..2.5.
    double hi = 0;
    double lo = 0;
    if (series_ && series_->size() > 0) {
        hi = series_->ConvertedMaxValue();
        lo = series_->ConvertedMinValue();
    }
    // A scaling with a falling line turns the largest stored value into the smallest shown
    // one; keep the top above the bottom all the same.
    if (hi < lo)
        std::swap(hi, lo);
    Set_DispDataVal_AddBrank(lo, hi);
}

void Class_SUB_DATA::Set_DispDataVal_AddBrank(double min, double max)
{
    // The 2.5 padding is in the series' own units: values 20..30 are shown from 17.5 to 32.5.
    SUB_DATA_DISP_TOP = max + 2.5;
    SUB_DATA_DISP_BOTTOM = min - 2.5;
}

// ---- Class_SUB_DATE ----

void Class_SUB_DATE::SetData(std::shared_ptr<Class_OneData> dates)
{
    dates_ = std::move(dates);
    Disp_Left_Right_Just();
}

void Class_SUB_DATE::Disp_Left_Right_Just()
{
    double left = 0;
    double right = 0;
    if (dates_ && dates_->size() > 0) {
        left = dates_->ConvertedMinValue();
        right = dates_->ConvertedMaxValue();
    }
    // Records at one moment only (a one-record set) get an hour around that moment; the
    // axis out to its end would squeeze them into its first pixel.
    if (dates_ && dates_->size() > 0 && !(right > left)) {
        left -= kOneMomentSpan / 2;
        right = left + kOneMomentSpan;
    }
    SUB_DATE_DISP_LEFT = left;
    SUB_DATE_DISP_RIGHT(right);
    // This catches an empty set (0..0) and any range still not rising; the axis then runs out to
    // its drawing end.
    if (!(SUB_DATE_DISP_RIGHT() > SUB_DATE_DISP_LEFT))
        SUB_DATE_DISP_RIGHT(SUB_DATE_DRAW_END);
}

void Class_SUB_DATE::Set_DispDate(double start, double end)
{
    SUB_DATE_DISP_LEFT = start;
    SUB_DATE_DISP_RIGHT(end);
}

// ---- Class_AllGraphValue ----

Class_SUB_DATA *Class_AllGraphValue::Items(int index) const
{
    // Indices are 1-based; an index out of range gives null instead of throwing.
    if (index < 1 || index > count())
        return nullptr;
    return items_[index - 1].get();
}

void Class_AllGraphValue::AddAndSet(std::shared_ptr<Class_OneData> series)
{
    auto item = std::make_unique<Class_SUB_DATA>();
    // Each added series gets its own value axis, fitted to it before it is stored.
    item->SetData(std::move(series));
    items_.push_back(std::move(item));
}

// ---- Scales and ticks ----

void SetBaseDate(Class_SUB_DATE &d)
{
    // This is the midpoint of the shown range; each end is halved before the two are added.
    d.SUB_DATE_BASE_DATE = d.SUB_DATE_DISP_RIGHT() / 2 + d.SUB_DATE_DISP_LEFT / 2;
}

void DateScaleSet(Class_SUB_DATE &d, double surfaceWidth, double charWidth)
{
    // A margin of six character widths is kept on each side. With a surface 800 px wide and
    // characters 8 px wide, the margin is 48 px and the plot is 704 px.
    const double margin = 6 * charWidth;
    const double plot = surfaceWidth - 2 * margin;
    // Date units per pixel of the plot. A shown range of 7.04 days over 704 px gives 0.01 per
    // pixel.
    d.SUB_DATE_DATE_PAR_PIX = (d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT) / plot;
    // The MONI range is the shown range widened by the margins, so it covers the whole surface
    // width. In the example above, MONI_LEFT is DISP_LEFT - 0.48.
    d.SUB_DATE_MONI_LEFT = d.SUB_DATE_DISP_LEFT - margin * d.SUB_DATE_DATE_PAR_PIX;
    d.SUB_DATE_MONI_RIGHT = d.SUB_DATE_DISP_RIGHT() + margin * d.SUB_DATE_DATE_PAR_PIX;
}

void DateLevelSet(Class_SUB_DATE &d, double surfaceWidth, double labelWidth)
{
    // The date span one label covers on screen. A tick step must exceed it so that labels do not
    // overlap.
    const double threshold = (d.SUB_DATE_MONI_RIGHT - d.SUB_DATE_MONI_LEFT) * labelWidth / surfaceWidth;
    const auto &table = DateLevelTable();
    // The coarsest level is the default, kept when no entry's step exceeds the threshold.
    d.SUB_DATE_MONI_LEVEL = table.back();
    for (const DateLevel &level : table) {
        if (level.step() > threshold) {
            d.SUB_DATE_MONI_LEVEL = level;
            break;
        }
    }
}

void ValueScaleSet(Class_SUB_DATA &v, double surfaceHeight, double charHeight)
{
    // A margin of two character heights is kept at top and bottom, as ValueScaleSet's date
    // counterpart does with widths.
    const double margin = 2 * charHeight;
    const double plot = surfaceHeight - 2 * margin;
    v.SUB_DATA_VAL_PAR_PIX = (v.SUB_DATA_DISP_TOP - v.SUB_DATA_DISP_BOTTOM) / plot;
    v.SUB_DATA_MONI_TOP = v.SUB_DATA_DISP_TOP + margin * v.SUB_DATA_VAL_PAR_PIX;
    v.SUB_DATA_MONI_BOTTOM = v.SUB_DATA_DISP_BOTTOM - margin * v.SUB_DATA_VAL_PAR_PIX;
}

void ValueLevelSet(Class_SUB_DATA &v, double surfaceHeight, double digitsHeight)
{
    // The threshold is 0.7 digit heights in value units. The step becomes the first power of ten
    // above it. A MONI span of 100 over 500 px with 20 px digits gives 2.8, and the step goes 0.1,
    // 1, 10.
    const double threshold = (v.SUB_DATA_MONI_TOP - v.SUB_DATA_MONI_BOTTOM) * 0.7 * digitsHeight / surfaceHeight;
    double step = 0.1;
    // Powers of ten up to the largest double; a garbled threshold (infinite, NaN) stops there.
    for (int i = 0; i < 320 && step <= threshold; ++i)
        step *= 10;
    v.SUB_DATA_MONI_LEVEL = step;
}

void ValueLabelLevelSet(Class_SUB_DATA &v, double surfaceHeight, double digitsHeight)
{
    // ValueLabelStep reads MONI_TOP, MONI_BOTTOM and MONI_LEVEL, so ValueScaleSet and
    // ValueLevelSet must already have run.
    v.SUB_DATA_LABEL_LEVEL = ValueLabelStep(v, surfaceHeight, digitsHeight);
    // Grid lines wider apart than the labels, or between them, would leave labels off the
    // lines: the grid takes the largest power of ten the label step is a multiple of.
    const double label = v.SUB_DATA_LABEL_LEVEL;
    auto multiple = [label](double of) {
        const double n = label / of;
        // The tolerance is relative, so a label step built by repeated products still counts as a
        // multiple.
        return std::abs(n - std::round(n)) < 1e-9 * std::max(1.0, n);
    };
    double decade = 0.1;
    // For a label step of 50 the decade goes 0.1, 1, 10 and stops, because 100 exceeds 50. For a
    // label step of 25 it stops at 1, because 25 is not a multiple of 10. So the grid is capped at
    // 10 in the first case and at 1 in the second.
    for (int i = 0; i < 320 && decade * 10 <= label * (1 + 1e-9) && multiple(decade * 10); ++i)
        decade *= 10;
    if (v.SUB_DATA_MONI_LEVEL > decade)
        v.SUB_DATA_MONI_LEVEL = decade;
}

namespace {

// Labels within the range bottom..top at multiples of step.
int LabelCount(double bottom, double top, double step)
{
    // The 1e-9 slack lets a label that sits on an end within rounding still count. Bottom 17.5,
    // top 32.5 and step 5 give first 4 and last 6, so three labels (20, 25, 30).
    const double first = std::ceil(bottom / step - 1e-9);
    const double last = std::floor(top / step + 1e-9);
    // The count is capped at a million before the cast, so a huge range cannot overflow int.
    return last >= first ? static_cast<int>(std::min(last - first + 1, 1e6)) : 0;
}

} // namespace

double ValueLabelStep(const Class_SUB_DATA &v, double surfaceHeight, double digitsHeight)
{
    const double span = v.SUB_DATA_MONI_TOP - v.SUB_DATA_MONI_BOTTOM;
    // Unusable sizes or spans fall back to the grid step, never below 0.1.
    if (!(surfaceHeight > 0) || !(digitsHeight > 0) || !(span > 0) || !std::isfinite(span))
        return std::max(v.SUB_DATA_MONI_LEVEL, 0.1);
    const double pixelsPerUnit = surfaceHeight / span;
    static constexpr double kMantissas[] = {1, 2, 2.5, 5};
    std::vector<double> steps;
    // The candidates are 0.1, 0.2, 0.5, 1, 2, 5, then 10, 20, 25, 50, 100, and so on. The list
    // stops one decade after a decade spans more than ten label pitches, and it is also bounded by
    // count and size.
    for (double decade = 0.1; decade < 1e300 && steps.size() < 1300; decade *= 10) {
        for (double m : kMantissas) {
            if (decade < 10 && m == 2.5)
                continue; // 2.5 and 0.25 would need a decimal more than the labels have
            steps.push_back(m * decade);
        }
        if (decade * pixelsPerUnit > kLabelPitch * digitsHeight * 10)
            break;
    }
    // The largest candidate is kept when none is spaced widely enough.
    std::size_t chosen = steps.size() - 1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // This takes the first candidate whose labels are at least kLabelPitch digit heights
        // apart. Say 10 px per unit and a 30 px pitch: 0.1 through 2 are too close, and 5 (50 px)
        // is chosen.
        if (steps[i] * pixelsPerUnit >= kLabelPitch * digitsHeight) {
            chosen = i;
            break;
        }
    }
    const double bottom = v.SUB_DATA_DISP_BOTTOM;
    const double top = v.SUB_DATA_DISP_TOP;
    // Steps down while the shown range would hold fewer than three labels, but only as long as the
    // finer step still keeps kLabelMinPitch digit heights between labels.
    while (chosen > 0 && LabelCount(bottom, top, steps[chosen]) < 3 &&
           steps[chosen - 1] * pixelsPerUnit >= kLabelMinPitch * digitsHeight)
        --chosen;
    return steps[chosen];
}

std::vector<double> ValueLabelTicks(const Class_SUB_DATA &v)
{
    std::vector<double> ticks;
    const double s = v.SUB_DATA_LABEL_LEVEL;
    if (!(s > 0) || !std::isfinite(v.SUB_DATA_DISP_BOTTOM) || !std::isfinite(v.SUB_DATA_DISP_TOP))
        return ticks;
    // Each tick is computed as (first + i) * s and rounded to two decimals. For s 0.1 and bottom
    // 17.5, first is 175 and the ticks run 17.5, 17.6, and so on.
    const double first = std::ceil(v.SUB_DATA_DISP_BOTTOM / s - 1e-9);
    for (int i = 0; i < kMaxTicks; ++i) {
        // Multiples computed afresh, not accumulated: 0.1 steps stay exact at one decimal.
        const double t = std::round((first + i) * s * 100) / 100;
        // The relative slack keeps a tick that lands on the top within rounding.
        if (t > v.SUB_DATA_DISP_TOP + 1e-9 * std::max(1.0, std::abs(t)))
            break;
        ticks.push_back(t);
    }
    return ticks;
}

QRgb CurveColourOfKind(int valueKind)
{
    if (IsTemperatureKind(valueKind))
        return qRgb(0, 255, 255); // cyan; red on paper
    if (valueKind == DataKindCode::Humidity)
        return qRgb(140, 255, 110); // light green; purple on paper
    if (valueKind == DataKindCode::DewPointC || valueKind == DataKindCode::DewPointF)
        return qRgb(255, 140, 255); // pink; green on paper
    return qRgb(255, 255, 160); // pale yellow; dark blue on paper
}

double RoundTenth(double x)
{
    // Rounds half upward to one decimal: 2.35 becomes 2.4 and -2.35 becomes -2.3.
    return std::floor(x * 10 + 0.5) / 10;
}

std::pair<double, double> FirstValueTick(const Class_SUB_DATA &v)
{
    const double s = v.SUB_DATA_MONI_LEVEL;
    const double b = v.SUB_DATA_DISP_BOTTOM;
    // Bottom 17.5 with step 10 gives floor(1.75) * 10 = 10, which is below the bottom, so the
    // first tick moves up to 20.
    double first = RoundTenth(std::floor(b / s) * s);
    if (first < b)
        first += s;
    return {first, s};
}

std::vector<double> ValueTicks(const Class_SUB_DATA &v)
{
    std::vector<double> ticks;
    auto [t, s] = FirstValueTick(v);
    if (!(s > 0) || !std::isfinite(t))
        return ticks;
    // Here each tick adds the step to the previous one; kMaxTicks bounds the count.
    for (int i = 0; i < kMaxTicks && t <= v.SUB_DATA_DISP_TOP; ++i) {
        ticks.push_back(t);
        t += s;
    }
    return ticks;
}

double NextDateTick(double d, const DateLevel &level)
{
    // Gives the next tick strictly after d. Seconds, minutes and hours fall on multiples of the
    // count; days, months and years fall on 1, 1 + count, and so on.
    DateFields f = DateParts(d);
    // A count of 0 or less is treated as 1, so NextMultiple never takes a remainder by zero.
    const int n = std::max(1, level.count);
    const double u = level.unit;
    if (u == DateUnit::Second) {
        f.second = NextMultiple(f.second, n);
    } else if (u == DateUnit::Minute) {
        f.minute = NextMultiple(f.minute, n);
        f.second = 0;
    } else if (u == DateUnit::Hour) {
        f.hour = NextMultiple(f.hour, n);
        f.minute = f.second = 0;
    } else if (u == DateUnit::Day) {
        f.hour = f.minute = f.second = 0;
        // Longer steps: two steps ahead in another month takes the 1st of the next month
        // rather than leave a short last interval. A one-day step has no short interval to
        // avoid, so every day keeps its tick (the day after the last of a month is the 1st).
        const int twoAhead = NextStep(NextStep(f.day, n), n);
        if (n == 1) {
            f.day += 1;
        } else if (DateParts(DateSerial(f.year, f.month, twoAhead)).month != f.month) {
            f.month += 1;
            f.day = 1;
        } else {
            f.day = NextStep(f.day, n);
        }
    } else if (u == DateUnit::Month) {
        f.month = NextStep(f.month, n);
        f.day = 1;
        f.hour = f.minute = f.second = 0;
    } else {
        f.year = NextStep(f.year, n);
        f.month = 1;
        f.day = 1;
        f.hour = f.minute = f.second = 0;
    }
    // Years beyond the calendar's range cannot be built: the end of the axis then.
    if (f.year > 9999 || f.year < 100)
        return Class_SUB_DATE::SUB_DATE_DRAW_END;
    const double tick = DateSerial(f);
    // A date that cannot be built also ends the axis instead of yielding a NaN tick.
    if (!std::isfinite(tick))
        return Class_SUB_DATE::SUB_DATE_DRAW_END;
    return tick;
}

std::vector<double> DateTicks(const Class_SUB_DATE &d)
{
    std::vector<double> ticks;
    const double right = d.SUB_DATE_DISP_RIGHT();
    // Ticks lie strictly after the left edge and before both the right edge and the drawing end.
    double t = NextDateTick(d.SUB_DATE_DISP_LEFT, d.SUB_DATE_MONI_LEVEL);
    for (int i = 0; i < kMaxTicks && t < right && t < Class_SUB_DATE::SUB_DATE_DRAW_END; ++i) {
        ticks.push_back(t);
        const double next = NextDateTick(t, d.SUB_DATE_MONI_LEVEL);
        // Stops if a step fails to move forward, for example once DRAW_END is returned.
        if (!(next > t))
            break;
        t = next;
    }
    return ticks;
}

// ---- Caches ----

void GraphCaches::Clear(int seriesCount)
{
    size_ = 0;
    ascending_ = true;
    sharedDates_.reset();
    // Index 0 of each array is a placeholder, so record k sits at index k.
    dates_.assign(1, 0.0);
    markers_.assign(1, 0);
    runStarts_.clear();
    // A negative series count gives no series. Every series starts with only its placeholder and
    // an empty block list.
    values_.assign(std::max(0, seriesCount), std::vector<double>(1, 0.0));
    sharedValues_.clear();
    blocks_.assign(values_.size(), {});
}

void GraphCaches::ShareValues(std::vector<std::shared_ptr<const Class_OneData>> series)
{
    // Sharing is accepted only on an empty cache and with one entry per series; otherwise the call
    // is ignored and the copies stay.
    if (size_ != 0 || series.size() != values_.size())
        return;
    sharedValues_ = std::move(series);
    for (std::size_t s = 0; s < values_.size(); ++s)
        if (sharedValues_[s])
            std::vector<double>().swap(values_[s]);
}

void GraphCaches::Unshare(std::size_t series)
{
    if (series >= sharedValues_.size() || !sharedValues_[series])
        return;
    const ConvertedValueReader reader = sharedValues_[series]->ConvertedValues();
    auto &copy = values_[series];
    // Copies records 1..size_ behind a placeholder, and only then drops the source. Callers that
    // are about to append must still have size_ at the old count.
    copy.assign(1, 0.0);
    copy.reserve(static_cast<std::size_t>(size_) + 1);
    for (int k = 1; k <= size_; ++k)
        copy.push_back(reader[k]);
    sharedValues_[series].reset();
}

void GraphCaches::Summarize(std::size_t series, int record, double x)
{
    auto &list = blocks_[series];
    // Records 1..kBlock form block 0, and so on. Records arrive in order, so a new block is only
    // ever the next one.
    const std::size_t b = static_cast<std::size_t>((record - 1) / kBlock);
    if (b >= list.size())
        list.push_back({-kInfinity, kInfinity, 0, record, record, record, record, 0});
    Block &bl = list[b];
    // Missing values leave the block's count, sum and extremes unchanged.
    if (IsMissingValue(x))
        return;
    if (bl.count++ == 0) {
        // The first value sets every field. With values 5, 7, 7 at records 1, 2, 3, this gives
        // firstMax 2 and lastMax 3.
        bl = {x, x, x, record, record, record, record, 1};
        return;
    }
    // The same comparisons as the record-by-record scans: ties keep the first for the
    // statistics and move to the last for the curve.
    if (x > bl.max)
        bl.firstMax = record;
    if (x >= bl.max) {
        bl.max = x;
        bl.lastMax = record;
    }
    if (x < bl.min)
        bl.firstMin = record;
    if (x <= bl.min) {
        bl.min = x;
        bl.lastMin = record;
    }
    bl.sum += x;
}

int GraphCaches::LastRunStart(int from, int to) const
{
    // runStarts_ rises because records are appended in order. With starts {5, 40}, the range
    // 30..50 gives 40, while 10..30 finds 5, which is before 10, and gives 0.
    const auto it = std::upper_bound(runStarts_.begin(), runStarts_.end(), to);
    if (it == runStarts_.begin() || *(it - 1) < from)
        return 0;
    return *(it - 1);
}

void GraphCaches::ShareDates(std::shared_ptr<const Class_OneData> dates)
{
    // Accepted only on an empty cache; the placeholder-indexed copy is then freed.
    if (size_ != 0 || !dates)
        return;
    sharedDates_ = std::move(dates);
    dates_.clear();
    dates_.shrink_to_fit();
}

void GraphCaches::Reserve(int needed)
{
    // markers_ is never shared, so its capacity measures the room every array has.
    if (static_cast<std::size_t>(needed) + 1 <= markers_.capacity())
        return;
    // The first fill takes exactly what it needs (a downloaded or read set stays as it is);
    // later additions grow in steps of 60000 records, as the series themselves do.
    const std::size_t room = static_cast<std::size_t>(needed) + (size_ == 0 ? 0 : 60000) + 1;
    if (!sharedDates_)
        dates_.reserve(room);
    markers_.reserve(room);
    for (std::size_t s = 0; s < values_.size(); ++s)
        if (s >= sharedValues_.size() || !sharedValues_[s])
            values_[s].reserve(room);
}

void GraphCaches::Append(const Class_OneData &dates, const Class_OneData &markers,
                         const std::vector<const Class_OneData *> &values)
{
    const int total = dates.size();
    // A source no longer than the cache adds nothing.
    if (total <= size_)
        return;
    Reserve(total);
    // When these are the shared dates, they are read in place and not copied.
    const bool shared = sharedDates_.get() == &dates;
    double previous = size_ > 0 ? this->dates()[size_] : 0;
    for (int k = size_ + 1; k <= total; ++k) {
        const double date = dates.ConvertedValue(k);
        // Only a strict drop clears ascending_; equal dates keep the binary searches valid.
        if (k > 1 && date < previous)
            ascending_ = false;
        previous = date;
        if (!shared)
            dates_.push_back(date);
        // Records past the end of the marker series get marker 0. Markers 1 and 2 start a run.
        markers_.push_back(k <= markers.size() ? static_cast<std::uint8_t>(markers.ConvertedValue(k)) : 0);
        if (markers_.back() == 1 || markers_.back() == 2)
            runStarts_.push_back(k);
    }
    const int before = size_;
    for (std::size_t s = 0; s < values_.size(); ++s) {
        const Class_OneData *series = s < values.size() ? values[s] : nullptr;
        const bool shared = s < sharedValues_.size() && sharedValues_[s].get() == series && series;
        if (shared && series->size() >= total) {
            const ConvertedValueReader reader = series->ConvertedValues();
            for (int k = before + 1; k <= total; ++k)
                Summarize(s, k, reader[k]);
            continue;
        }
        // Not shared, or a series shorter than the dates: copied (0 past its end).
        size_ = before;
        Unshare(s);
        auto &cache = values_[s];
        for (int k = before + 1; k <= total; ++k) {
            cache.push_back(series && k <= series->size() ? series->ConvertedValue(k) : 0.0);
            Summarize(s, k, cache.back());
        }
    }
    size_ = total;
}

void GraphCaches::AppendRecord(double date, int marker, const std::vector<double> &values)
{
    for (std::size_t s = 0; s < sharedValues_.size(); ++s)
        Unshare(s);
    if (values_.size() < values.size()) {
        const std::size_t old = values_.size();
        // Series added by this call get zeros for every earlier record, and those zeros are
        // summarized like any value.
        values_.resize(values.size(), std::vector<double>(static_cast<std::size_t>(size_) + 1, 0.0));
        blocks_.resize(values_.size());
        for (std::size_t s = old; s < values_.size(); ++s)
            for (int k = 1; k <= size_; ++k)
                Summarize(s, k, 0.0);
    }
    if (sharedDates_) {
        const double *shared = sharedDates_->StoredValues();
        // The shared dates are copied, entries 0..size_, before this record is appended behind
        // them.
        dates_.assign(shared, shared + size_ + 1);
        sharedDates_.reset();
    }
    Reserve(size_ + 1);
    // dates_.back() is the previous record's date; the size_ check skips the placeholder.
    if (size_ > 0 && date < dates_.back())
        ascending_ = false;
    dates_.push_back(date);
    markers_.push_back(static_cast<std::uint8_t>(marker));
    // The count is raised first because run starts hold 1-based record numbers.
    ++size_;
    if (marker == 1 || marker == 2)
        runStarts_.push_back(size_);
    for (std::size_t s = 0; s < values_.size(); ++s) {
        values_[s].push_back(s < values.size() ? values[s] : 0.0);
        Summarize(s, size_, values_[s].back());
    }
}

int FirstRecordAtOrAfter(const GraphCaches &c, double t)
{
    const double *begin = c.dates() + 1;
    const double *end = begin + c.size();
    // Binary search is used only while the dates are known to rise; otherwise a linear scan. With
    // no date at or after t, the result is size() + 1.
    const double *it = c.ascending() ? std::lower_bound(begin, end, t)
                                     : std::find_if(begin, end, [t](double x) { return x >= t; });
    return static_cast<int>(it - begin) + 1;
}

namespace {
void CurvePassImpl(const GraphCaches &c, int series, Class_SUB_DATE &d, Class_SUB_DATA &v, ICurveSink &sink,
                   bool useOrder);
}

void CurvePass(const GraphCaches &c, int series, Class_SUB_DATE &d, Class_SUB_DATA &v, ICurveSink &sink)
{
    CurvePassImpl(c, series, d, v, sink, true);
}

void CurvePassRecordByRecord(const GraphCaches &c, int series, Class_SUB_DATE &d, Class_SUB_DATA &v, ICurveSink &sink)
{
    CurvePassImpl(c, series, d, v, sink, false);
}

namespace {
void CurvePassImpl(const GraphCaches &c, int series, Class_SUB_DATE &d, Class_SUB_DATA &v, ICurveSink &sink,
                   bool useOrder)
{
    const int n = c.size();
    // An early return leaves an empty range (start n + 1, end 0) and zeroed statistics.
    d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT = n + 1;
    d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT = 0;
    v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT = 0;
    v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT = 0;
    v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE = 0;
    if (n == 0 || series < 1 || series > c.seriesCount())
        return;
    const double *date = c.dates();
    const ConvertedValueReader value = c.values(series);
    const std::uint8_t *marker = c.markers();
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    // The records do not reach into the shown range at all.
    if (date[n] < left || date[1] > right)
        return;

    const int firstAtLeft = FirstRecordAtOrAfter(c, left);
    // Starts one record left of the edge, so the line enters the plot from outside.
    const int first = firstAtLeft > 1 ? firstAtLeft - 1 : 1;
    int start = n + 1;
    int end = 0;
    int last = first;
    int hi = first;
    int lo = first;
    // The date at which the current pixel column ends. After each column it becomes the closing
    // record's date plus one pixel's span.
    double boundary = left;
    const double step = d.SUB_DATE_DATE_PAR_PIX;

    auto visit = [&](int j) {
        sink.Visit(j, date[j], value[j], marker[j] == 1 || marker[j] == 2);
    };
    // The last record of the current pixel column that starts a run, 0 when none does.
    int runStart = 0;
    // The first record of the current pixel column and how many of its values are not
    // missing: a column of nothing but missing values breaks the line there.
    int columnFirst = first;
    int columnValues = 0;
    auto flush = [&] {
        // The pen moves to the last visited record. The column's extremes are then visited in
        // record order, so the line stays in time order.
        sink.MoveTo(last, date[last], value[last]);
        if (columnValues == 0) {
            // A column of only missing values visits just its first record and restarts from it.
            visit(columnFirst);
            last = hi = lo = columnFirst;
            runStart = 0;
            return;
        }
        columnValues = 0;
        // a and b put the two extremes in record order.
        const int a = std::min(hi, lo);
        const int b = std::max(hi, lo);
        if (runStart > last) {
            // A run starts inside this column: the extremes before it still end the old
            // run, the start itself lifts the pen, and the extremes after it begin the new
            // run. Otherwise a line would join the two runs across the gap between them.
            if (a < runStart)
                visit(a);
            if (b < runStart && b != a)
                visit(b);
            visit(runStart);
            if (a > runStart)
                visit(a);
            if (b > runStart && b != a)
                visit(b);
            last = std::max(b, runStart);
        } else {
            visit(a);
            visit(b);
            last = b;
        }
        // The next column's extremes start from the record the pen now rests on.
        hi = lo = last;
        runStart = 0;
    };

    // The extremes are kept with their values in registers and chosen without branches:
    // noisy readings would otherwise mispredict on nearly every record. A missing value
    // compares false both ways, so it is never chosen over a value; a column that starts
    // at one starts from nothing.
    double hiValue = 0;
    double loValue = 0;
    auto restart = [&] {
        // Seeded from the record the pen rests on. A missing value seeds infinities, so the first
        // real value wins.
        const double x = value[hi];
        const bool missing = IsMissingValue(x);
        hiValue = missing ? -kInfinity : x;
        loValue = missing ? kInfinity : x;
    };
    restart();
    auto takeOne = [&](int k) {
        const double x = value[k];
        // x == x is false only for NaN, so NaN values are not counted.
        columnValues += x == x;
        // The >= moves ties to the later record, as a block's lastMax and lastMin do.
        const bool higher = x >= hiValue;
        const bool lower = x <= loValue;
        hi = higher ? k : hi;
        hiValue = higher ? x : hiValue;
        lo = lower ? k : lo;
        loValue = lower ? x : loValue;
    };
    const GraphCaches::Block *blocks = c.blocks(series);
    constexpr int B = GraphCaches::kBlock;
    // Records from..to into the extremes; whole blocks by their summaries (a block's last
    // maximum is where the record-by-record scan would end up).
    auto take = [&](int from, int to) {
        columnFirst = from;
        if (const int r = c.LastRunStart(from, to))
            runStart = r;
        // Records up to the next block start are taken one by one, then whole blocks, then the
        // tail. If kBlock were 64, the range 10..200 would take 10..64 singly, blocks 65..128 and
        // 129..192, and then 193..200 singly.
        int k = from;
        for (; k <= to && (k - 1) % B != 0; ++k)
            takeOne(k);
        for (; k + B - 1 <= to; k += B) {
            const GraphCaches::Block &bl = blocks[(k - 1) / B];
            // A block of only missing values adds nothing, not even to the count.
            if (bl.count == 0)
                continue;
            columnValues += bl.count;
            // >= so a later block wins ties, as takeOne does.
            if (bl.max >= hiValue) {
                hi = bl.lastMax;
                hiValue = bl.max;
            }
            if (bl.min <= loValue) {
                lo = bl.lastMin;
                loValue = bl.min;
            }
        }
        for (; k <= to; ++k)
            takeOne(k);
    };
    if (useOrder && c.ascending()) {
        // Dates in order: each pixel column's records are found by binary search and
        // scanned without looking at their dates. Same visits as the record-by-record loop.
        const double *dBegin = date + 1;
        const double *dEnd = date + n + 1;
        // The first record dated after the right edge, or n + 1 when there is none.
        const int afterRight = static_cast<int>(std::upper_bound(dBegin, dEnd, right) - dBegin) + 1;
        // Shown records are firstAtLeft..afterRight - 1; if none exist, start and end keep their
        // empty values.
        if (firstAtLeft < afterRight) {
            start = firstAtLeft;
            end = afterRight - 1;
        }
        int k = first;
        for (;;) {
            // The group ends at the first record at or past the boundary, after the right
            // edge, or at the last record.
            const double *from = date + k;
            // The first record from k on dated at or past the boundary. It belongs to the closing
            // column, as in the record-by-record loop.
            const int atBoundary = static_cast<int>(std::lower_bound(from, dEnd, boundary) - dBegin) + 1;
            const int g = std::min({atBoundary, afterRight, n});
            take(k, g);
            // The group that passes the right edge is taken whole, so the line leaves the plot;
            // this is the last flush.
            if (date[g] > right || g >= n) {
                flush();
                break;
            }
            flush();
            restart();
            boundary = date[g] + step;
            k = g + 1;
        }
    } else
    for (int k = first; k <= n; ++k) {
        const double dk = date[k];
        if (left <= dk && dk <= right) {
            start = std::min(start, k);
            end = std::max(end, k);
        }
        const double x = value[k];
        const bool higher = x >= hiValue;
        const bool lower = x <= loValue;
        hi = higher ? k : hi;
        hiValue = higher ? x : hiValue;
        lo = lower ? k : lo;
        loValue = lower ? x : loValue;
        columnValues += x == x;
        runStart = marker[k] == 1 || marker[k] == 2 ? k : runStart;
        // The record past the right edge is included before the last flush, as in the ordered
        // loop.
        if (dk > right || k >= n) {
            flush();
            break;
        }
        if (dk >= boundary) {
            flush();
            restart();
            boundary = dk + step;
            // The next column begins at the record after the one that closed this one.
            columnFirst = k + 1;
        }
    }
    d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_START_POINT = start;
    d.SUB_DATE_RANGE_OF_GRAPH_DISPLAY_END_POINT = end;
    // No record is dated inside the range: the statistics stay zero.
    if (end == 0)
        return;

    // Statistics of the values that are not missing; no points when all are.
    int minPoint = 0;
    int maxPoint = 0;
    double minValue = kInfinity;
    double maxValue = -kInfinity;
    double sum = 0;
    int count = 0;
    auto statOne = [&](int k) {
        const double x = value[k];
        if (IsMissingValue(x))
            return;
        ++count;
        sum += x;
        // Strict comparisons keep the first record of a tie, matching the blocks' firstMin and
        // firstMax.
        const bool smaller = x < minValue;
        const bool larger = x > maxValue;
        minPoint = smaller ? k : minPoint;
        minValue = smaller ? x : minValue;
        maxPoint = larger ? k : maxPoint;
        maxValue = larger ? x : maxValue;
    };
    int k = start;
    // Only the ordered pass uses the block sums; the record-by-record pass reads every record.
    if (useOrder) {
        for (; k <= end && (k - 1) % B != 0; ++k)
            statOne(k);
        for (; k + B - 1 <= end; k += B) {
            const GraphCaches::Block &bl = blocks[(k - 1) / B];
            if (bl.count == 0)
                continue;
            count += bl.count;
            sum += bl.sum;
            if (bl.min < minValue) {
                minValue = bl.min;
                minPoint = bl.firstMin;
            }
            if (bl.max > maxValue) {
                maxValue = bl.max;
                maxPoint = bl.firstMax;
            }
        }
    }
    for (; k <= end; ++k)
        statOne(k);
    v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT = minPoint;
    v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT = maxPoint;
    // When every value is missing, the average is 0 and both points are 0.
    v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE = count > 0 ? sum / count : 0;
}
} // namespace

std::optional<int> NearestRecord(const GraphCaches &c, const Class_SUB_DATE &d, double t)
{
    const int n = c.size();
    if (n == 0)
        return std::nullopt;
    const double *date = c.dates();
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    // Nothing is returned when there are no records on screen or t lies off the shown range.
    if (date[n] < left || date[1] > right || t < left || t > right)
        return std::nullopt;
    if (t >= date[n])
        return n;
    if (t <= date[1])
        return 1;
    // Coarse steps of 100 records, then record by record.
    int from = 1;
    // Records 1, 101, 201, and so on are tried; from becomes the last of them dated at or before
    // t.
    for (int j = 1; j <= n && date[j] <= t; j += 100)
        from = j;
    int k = from;
    // k is the first record dated at or after t.
    while (k <= n && date[k] < t)
        ++k;
    if (k > n)
        return n;
    if (k == 1)
        return 1;
    // The earlier neighbour is off screen left, so the later one is taken.
    if (date[k - 1] < left)
        return k;
    // The later neighbour wins only when it is on screen and strictly nearer; a tie goes to the
    // earlier one.
    if (date[k] <= right && t - date[k - 1] > date[k] - t)
        return k;
    return k - 1;
}

// ---- Navigation ----

void ValueZoomIn(Class_SUB_DATA &v)
{
    const double c = (v.SUB_DATA_DISP_TOP + v.SUB_DATA_DISP_BOTTOM) / 2;
    const double r = v.SUB_DATA_DISP_TOP - v.SUB_DATA_DISP_BOTTOM;
    if (r <= GraphLimits::MinValueRange)
        return;
    // The range shrinks about its centre but not below MinValueRange. If ZoomFactor were 2, the
    // range 17.5..32.5 would become 21.25..28.75.
    const double r2 = std::max(r / GraphLimits::ZoomFactor, GraphLimits::MinValueRange);
    v.SUB_DATA_DISP_TOP = c + r2 / 2;
    v.SUB_DATA_DISP_BOTTOM = c - r2 / 2;
}

void ValueZoomOut(Class_SUB_DATA &v)
{
    using namespace GraphLimits;
    const double c = (v.SUB_DATA_DISP_TOP + v.SUB_DATA_DISP_BOTTOM) / 2;
    const double r = v.SUB_DATA_DISP_TOP - v.SUB_DATA_DISP_BOTTOM;
    const double r2 = r * ZoomFactor;
    if (r >= MaxValueRange)
        return;
    // A range that would reach MaxValueRange snaps to the full ±ValueBound.
    if (r2 >= MaxValueRange) {
        v.SUB_DATA_DISP_TOP = ValueBound;
        v.SUB_DATA_DISP_BOTTOM = -ValueBound;
        return;
    }
    const double t = c + r2 / 2;
    const double b = c - r2 / 2;
    // A range pushed past a bound slides back inside and keeps its width.
    if (t >= ValueBound) {
        v.SUB_DATA_DISP_TOP = ValueBound;
        v.SUB_DATA_DISP_BOTTOM = ValueBound - r2;
    } else if (b <= -ValueBound) {
        v.SUB_DATA_DISP_TOP = -ValueBound + r2;
        v.SUB_DATA_DISP_BOTTOM = -ValueBound;
    } else {
        v.SUB_DATA_DISP_TOP = t;
        v.SUB_DATA_DISP_BOTTOM = b;
    }
}

void ValueUp(Class_SUB_DATA &v)
{
    using namespace GraphLimits;
    double &top = v.SUB_DATA_DISP_TOP;
    double &bottom = v.SUB_DATA_DISP_BOTTOM;
    if (top >= ValueBound)
        return;
    const double range = top - bottom;
    // Each scroll moves a ScrollRatio share of the range; at the bound, the range sits flush
    // against it with its width unchanged.
    const double a = range * ScrollRatio;
    if (top + a < ValueBound) {
        top += a;
        bottom += a;
    } else {
        top = ValueBound;
        bottom = ValueBound - range;
    }
}

void ValueDown(Class_SUB_DATA &v)
{
    using namespace GraphLimits;
    double &top = v.SUB_DATA_DISP_TOP;
    double &bottom = v.SUB_DATA_DISP_BOTTOM;
    if (bottom <= -ValueBound)
        return;
    const double range = top - bottom;
    const double a = range * ScrollRatio;
    // Mirror of ValueUp against the lower bound.
    if (bottom - a > -ValueBound) {
        top -= a;
        bottom -= a;
    } else {
        bottom = -ValueBound;
        top = -ValueBound + range;
    }
}

void DateZoomIn(Class_SUB_DATE &d)
{
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    const double c = (left + right) / 2;
    const double w = right - left;
    if (w <= GraphLimits::MinDateRange)
        return;
    // The width shrinks about its centre but not below MinDateRange.
    const double w2 = std::max(w / GraphLimits::ZoomFactor, GraphLimits::MinDateRange);
    d.SUB_DATE_DISP_RIGHT(c + w2 / 2);
    d.SUB_DATE_DISP_LEFT = c - w2 / 2;
}

void DateZoomOut(Class_SUB_DATE &d)
{
    const double start = Class_SUB_DATE::SUB_DATE_DRAW_START;
    const double end = Class_SUB_DATE::SUB_DATE_DRAW_END;
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    const double c = (left + right) / 2;
    const double w = right - left;
    const double w2 = w * GraphLimits::ZoomFactor;
    if (w >= end - start)
        return;
    // A width that would cover the whole axis shows the whole axis; otherwise the range slides
    // back inside the axis ends.
    if (w2 >= end - start) {
        d.Set_DispDate(start, end);
        return;
    }
    const double r2 = c + w2 / 2;
    const double l2 = c - w2 / 2;
    if (r2 >= end)
        d.Set_DispDate(end - w2, end);
    else if (l2 <= start)
        d.Set_DispDate(start, start + w2);
    else
        d.Set_DispDate(l2, r2);
}

void DateLeft(Class_SUB_DATE &d)
{
    const double start = Class_SUB_DATE::SUB_DATE_DRAW_START;
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    if (left <= start)
        return;
    const double w = right - left;
    const double a = w * GraphLimits::ScrollRatio;
    // Scrolls by a ScrollRatio share of the width, stopping flush at the axis start.
    if (left - a > start)
        d.Set_DispDate(left - a, right - a);
    else
        d.Set_DispDate(start, start + w);
}

void DateRight(Class_SUB_DATE &d)
{
    const double end = Class_SUB_DATE::SUB_DATE_DRAW_END;
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    if (right >= end)
        return;
    const double w = right - left;
    const double a = w * GraphLimits::ScrollRatio;
    // Mirror of DateLeft against the axis end.
    if (right + a < end)
        d.Set_DispDate(left + a, right + a);
    else
        d.Set_DispDate(end - w, end);
}

void DateZoomAround(Class_SUB_DATE &d, double anchor, bool in)
{
    const double start = Class_SUB_DATE::SUB_DATE_DRAW_START;
    const double end = Class_SUB_DATE::SUB_DATE_DRAW_END;
    const double left = d.SUB_DATE_DISP_LEFT;
    const double right = d.SUB_DATE_DISP_RIGHT();
    const double w = right - left;
    // The !(w > 0) test also stops a NaN width.
    if (!(w > 0) || (in && w <= GraphLimits::MinDateRange) || (!in && w >= end - start))
        return;
    const double w2 = in ? std::max(w / GraphLimits::ZoomFactor, GraphLimits::MinDateRange) : w * GraphLimits::ZoomFactor;
    if (w2 >= end - start) {
        d.Set_DispDate(start, end);
        return;
    }
    // The anchor keeps its share of the width on either side; a range pushed past an end of
    // the axis slides back inside, keeping its width.
    // A pointer in the margins holds the nearer edge.
    anchor = std::clamp(anchor, left, right);
    // With left 0, right 10 and the anchor at 2.5, the share is 0.25. Zooming in to width 5 gives
    // 1.25..6.25, so the anchor stays at a quarter of the width.
    const double share = (anchor - left) / w;
    double l2 = anchor - share * w2;
    if (!std::isfinite(l2))
        return;
    // w2 is below the axis length here, so the clamp bounds are in order.
    l2 = std::clamp(l2, start, end - w2);
    d.Set_DispDate(l2, l2 + w2);
}

bool SelectionValid(double x0, double y0, double x1, double y1)
{
    // Both sides are absolute, so the direction of the drag does not matter. Both spans must reach
    // the minimum zoom ranges.
    return std::abs(x1 - x0) >= GraphLimits::MinDateRange && std::abs(y1 - y0) >= GraphLimits::MinValueRange;
}
