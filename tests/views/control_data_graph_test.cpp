#include "views/control_data_graph.h"

#include "app/daydate.h"
#include "data/all_data.h"
#include "platform/clock.h"
#include "views/graph_axes.h"
#include "views/graph_export_dialog.h"

#include "data_view_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Colours without their alpha byte (the XOR grid flips it).
const QRgb kBlack = 0x000000;
const QRgb kCyan = 0x00ffff;
const QRgb kGrey = 0x505050;
const QRgb kRed = 0xff0000;

QRgb Pixel(const QImage &img, double x, double y)
{
    return img.pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))) & 0xffffff;
}

bool HasColourInColumn(const QImage &img, int x, QRgb colour, int y0 = 0, int y1 = -1)
{
    if (y1 < 0)
        y1 = img.height() - 1;
    for (int y = std::max(0, y0); y <= std::min(y1, img.height() - 1); ++y)
        if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
            return true;
    return false;
}

int CountColour(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

struct Record {
    double date;
    int marker;
    std::vector<double> values;
};

// A data set of the given kinds (one decimal) and records.
std::shared_ptr<Class_AllData> MakeData(const std::vector<int> &kinds, const std::vector<Record> &records)
{
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::Download);
    for (int kind : kinds) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        data->DataValueAdd(s);
    }
    for (const Record &r : records) {
        data->RecDate->AddOneData(r.date);
        data->DataType->AddOneData(r.marker);
        for (std::size_t i = 0; i < kinds.size(); ++i)
            data->DataValue(static_cast<int>(i) + 1)->AddOneData(r.values[i]);
    }
    return data;
}

const double kDay0 = DateSerial(2024, 5, 1);

// One record a minute over `count` minutes with values from f(k, series).
std::vector<Record> Minutes(int count, int series, const std::function<double(int, int)> &f)
{
    std::vector<Record> out;
    for (int k = 0; k < count; ++k) {
        Record r{kDay0 + k / 1440.0, k == 0 ? 1 : 0, {}};
        for (int s = 0; s < series; ++s)
            r.values.push_back(f(k, s));
        out.push_back(r);
    }
    return out;
}

class FakeClock : public IClock
{
public:
    std::uint32_t now = 1000;
    std::uint32_t NowMs() override { return now; }
};

// The control, shown offscreen at a given size.
struct GraphFixture : ::testing::Test {
    // Answers the export's file question and records its messages.
    data_view_test::ScriptedUi ui;
    Control_DataGraph graph{ui};
    void Show(std::shared_ptr<Class_AllData> data, int width = 900, int height = 700)
    {
        graph.resize(width, height);
        graph.SetData(std::move(data));
        graph.DispChangeEnableFrag(true);
        graph.show();
        QCoreApplication::processEvents();
        graph.AllGraphDraw();
    }
    const QImage &Snapshot(int i) { return graph.GraphValueSub->Items(i)->SUB_DATA_GRAPH_IMAGE; }
    double Px(double date) const
    {
        const auto &d = *graph.GraphDateTimeSub;
        return (date - d.SUB_DATE_MONI_LEFT) / d.SUB_DATE_DATE_PAR_PIX;
    }
    double Py(int i, double value) const
    {
        const auto &v = *graph.GraphValueSub->Items(i);
        return (v.SUB_DATA_MONI_TOP - value) / v.SUB_DATA_VAL_PAR_PIX;
    }
    QPoint At(int i, double date, double value) const
    {
        // Aliased drawing fills the pixel right of and below a point.
        return QPoint(static_cast<int>(std::floor(Px(date))), static_cast<int>(std::floor(Py(i, value))));
    }
};

// ---- Layout ----

TEST_F(GraphFixture, SeriesSelectionAndLayout)
{
    // The dew point's kind starts hidden.
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC},
                  Minutes(60, 3, [](int k, int s) { return 10.0 * (s + 1) + k % 7; })));
    EXPECT_EQ(graph.ShownGraphCount(), 2);
    EXPECT_FALSE(graph.DataDispCheck(3)->isChecked());
    EXPECT_FALSE(graph.GraphPicture(3)->isVisible());
    EXPECT_TRUE(graph.GraphValueSub->Items(3)->SUB_DATA_GRAPH_IMAGE.isNull());
    EXPECT_EQ(graph.DataDispLabel(1)->text(), QStringLiteral("温度[℃]   "));
    EXPECT_EQ(graph.DataDispFrame()->title(), QStringLiteral("表示データ"));
    EXPECT_EQ(graph.G_Just_Command()->text(), QStringLiteral("全範囲表示"));
    EXPECT_EQ(graph.GraphPrintOutCommand()->text(), QStringLiteral("印刷"));

    // Two strips share the height above the control bar, stacked.
    const int bar = graph.TwipsY(645);
    EXPECT_EQ(graph.GraphPicture(1)->height(), (700 - bar) / 2);
    EXPECT_EQ(graph.GraphPicture(2)->y(), graph.GraphPicture(1)->height());
    EXPECT_EQ(graph.GraphPicture(1)->width(), 900 - graph.TwipsX(570));
    EXPECT_FALSE(graph.G_VScroll()->isVisible());

    // Hiding the last-but-one series: the remaining one cannot be hidden.
    QTest::mouseClick(graph.G_Close_Command(1), Qt::LeftButton);
    EXPECT_EQ(graph.ShownGraphCount(), 1);
    EXPECT_FALSE(graph.GraphPicture(1)->isVisible());
    EXPECT_TRUE(Snapshot(1).isNull());
    EXPECT_EQ(graph.GraphPicture(2)->y(), 0);
    EXPECT_EQ(graph.GraphPicture(2)->height(), 700 - bar);
    EXPECT_FALSE(graph.DataDispCheck(2)->isEnabled());
    EXPECT_FALSE(graph.G_Close_Command(2)->isEnabled());
    QTest::mouseClick(graph.DataDispLabel(2), Qt::LeftButton); // disabled: nothing
    EXPECT_TRUE(graph.DataDispCheck(2)->isChecked());

    // Clicking a label toggles its check box; the public switch does the same.
    QTest::mouseClick(graph.DataDispLabel(3), Qt::LeftButton);
    EXPECT_TRUE(graph.DataDispCheck(3)->isChecked());
    EXPECT_TRUE(graph.DataDispCheck(2)->isEnabled());
    graph.DataDispCheckValue(1, 1);
    EXPECT_EQ(graph.ShownGraphCount(), 3);
    EXPECT_FALSE(Snapshot(3).isNull());

    // 4000 twips high with three strips: they scroll, 2000 twips each, narrower by 250.
    graph.resize(900, graph.TwipsY(4000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(graph.G_VScroll()->isVisible());
    EXPECT_EQ(graph.GraphPicture(1)->height(), graph.TwipsY(2000));
    EXPECT_EQ(graph.GraphPicture(1)->width(), 900 - graph.TwipsX(570) - graph.TwipsX(250));
    graph.G_VScroll()->setValue(graph.G_VScroll()->maximum());
    EXPECT_EQ(graph.GraphPicture(1)->y(), -graph.G_VScroll()->maximum());
    EXPECT_EQ(graph.GraphPicture(2)->y(), graph.TwipsY(2000) - graph.G_VScroll()->maximum());

    // Print button.
    QSignalSpy print(&graph, &Control_DataGraph::PrintClick);
    QTest::mouseClick(graph.GraphPrintOutCommand(), Qt::LeftButton);
    EXPECT_EQ(print.count(), 1);
    graph.GraphPrintOutCommandEnabled(false);
    EXPECT_FALSE(graph.GraphPrintOutCommand()->isEnabled());
}

// ---- Drawing ----

TEST_F(GraphFixture, PixelColumnReceivesItsExtremesAndGridXors)
{
    // 600 records over a minute each; a burst of records 300..309 one second apart
    // holds a spike: the column they fall into must show both its low and its high.
    std::vector<Record> recs = Minutes(600, 1, [](int, int) { return 20.0; });
    for (int k = 300; k < 310; ++k)
        recs[k].date = recs[300].date + (k - 300) / 86400.0;
    recs[303].values[0] = 30.0;
    recs[306].values[0] = 10.0;
    for (int k = 310; k < 600; ++k)
        recs[k].date = kDay0 + (k - 9) / 1440.0;
    Show(MakeData({DataKindCode::TempC}, recs));
    const QImage &img = Snapshot(1);
    ASSERT_FALSE(img.isNull());
    const int x = At(1, recs[303].date, 0).x();
    const int yHigh = At(1, 0, 30.0).y();
    const int yLow = At(1, 0, 10.0).y();
    EXPECT_TRUE(HasColourInColumn(img, x, kCyan, yHigh - 1, yHigh + 1)) << x;
    EXPECT_TRUE(HasColourInColumn(img, x, kCyan, yLow - 1, yLow + 1)) << x;
    // The flat parts elsewhere sit at 20.
    const QPoint flat = At(1, recs[100].date, 20.0);
    EXPECT_TRUE(HasColourInColumn(img, flat.x(), kCyan, flat.y() - 1, flat.y() + 1));
    EXPECT_FALSE(HasColourInColumn(img, flat.x(), kCyan, 0, flat.y() - 3));

    // Grid: grey lines on black; where a value line crosses a time line, black again.
    const auto &v = *graph.GraphValueSub->Items(1);
    const auto ticks = ValueTicks(v);
    const auto dates = DateTicks(*graph.GraphDateTimeSub);
    ASSERT_FALSE(ticks.empty());
    ASSERT_FALSE(dates.empty());
    // Find the lines near their computed places (pixel rounding may move them by one).
    const int gy0 = static_cast<int>(std::lround(Py(1, RoundTenth(ticks.front()))));
    const int gx0 = static_cast<int>(std::lround(Px(dates.front())));
    int gx = -1, gy = -1;
    for (int dy = -1; dy <= 1 && gy < 0; ++dy)
        if ((img.pixel(gx0 + 5, gy0 + dy) & 0xffffff) == kGrey)
            gy = gy0 + dy;
    for (int dx = -1; dx <= 1 && gx < 0; ++dx)
        if ((img.pixel(gx0 + dx, gy0 - 5) & 0xffffff) == kGrey)
            gx = gx0 + dx;
    ASSERT_GE(gx, 0);
    ASSERT_GE(gy, 0);
    EXPECT_EQ(Pixel(img, gx, gy), kBlack);
}

TEST_F(GraphFixture, MarkerBreaksTraceAndMarginsAreErased)
{
    // Two runs with a gap of two hours; the second starts with marker 1.
    std::vector<Record> recs = Minutes(60, 1, [](int k, int) { return 20.0 + (k % 2); });
    for (int k = 0; k < 60; ++k)
        recs.push_back({kDay0 + (180 + k) / 1440.0, k == 0 ? 1 : 0, {40.0 + (k % 2)}});
    Show(MakeData({DataKindCode::TempC}, recs));
    const QImage &img = Snapshot(1);
    // In the middle of the gap no curve at all.
    const int gapX = At(1, kDay0 + 120 / 1440.0, 0).x();
    EXPECT_FALSE(HasColourInColumn(img, gapX, kCyan));
    // The same data without the marker is joined across the gap.
    recs[60].marker = 0;
    Show(MakeData({DataKindCode::TempC}, recs));
    EXPECT_TRUE(HasColourInColumn(Snapshot(1), gapX, kCyan));

    // Zoomed into the middle of the first run: the curve runs on beyond the plot, yet the
    // margins right of it and below it stay free of it.
    graph.GraphDateTimeSub->Set_DispDate(kDay0 + 10 / 1440.0, kDay0 + 30 / 1440.0);
    graph.GraphValueSub->Items(1)->Set_DispDataVal_AddBrank(20.2, 20.8); // the curve crosses it
    graph.AllGraphDraw();
    const QImage &zoomed = Snapshot(1);
    const int xr = At(1, graph.GraphDateTimeSub->SUB_DATE_DISP_RIGHT(), 0).x();
    const int yt = At(1, 0, graph.GraphValueSub->Items(1)->SUB_DATA_DISP_TOP).y();
    const int yb = At(1, 0, graph.GraphValueSub->Items(1)->SUB_DATA_DISP_BOTTOM).y();
    EXPECT_TRUE(HasColourInColumn(zoomed, xr - 3, kCyan, yt, yb));
    for (int x = xr + 3; x < zoomed.width(); ++x)
        ASSERT_FALSE(HasColourInColumn(zoomed, x, kCyan)) << x;
    for (int x = 0; x < zoomed.width(); ++x) {
        ASSERT_FALSE(HasColourInColumn(zoomed, x, kCyan, 0, yt - 3)) << x;
        ASSERT_FALSE(HasColourInColumn(zoomed, x, kCyan, yb + 3)) << x;
    }
}

TEST_F(GraphFixture, StatisticsAndRangeBetweenTwoRecords)
{
    std::vector<Record> recs{{kDay0, 1, {10.0}}, {kDay0 + 1, 0, {20.0}}, {kDay0 + 2, 0, {15.0}}, {kDay0 + 3, 0, {15.0}}};
    Show(MakeData({DataKindCode::TempC}, recs));
    const auto &v = *graph.GraphValueSub->Items(1);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 1);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT, 2);
    EXPECT_DOUBLE_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, 15.0);
    graph.GraphDateTimeSub->Set_DispDate(kDay0 + 1.5, kDay0 + 3);
    graph.AllGraphDraw();
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 3);
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT, 3);
    EXPECT_DOUBLE_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, 15.0);
    const QImage withStats = Snapshot(1);

    // Between records 1 and 2: only their joining line, and no statistics line.
    graph.GraphDateTimeSub->Set_DispDate(kDay0 + 0.4, kDay0 + 0.6);
    graph.AllGraphDraw();
    EXPECT_EQ(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT, 0);
    const QImage &img = Snapshot(1);
    for (double f : {0.45, 0.5, 0.55}) {
        const QPoint p = At(1, kDay0 + f, 10.0 + 10.0 * f);
        EXPECT_TRUE(HasColourInColumn(img, p.x(), kCyan, p.y() - 2, p.y() + 2)) << f;
    }
    // ... and every cyan pixel lies on that line.
    const QPoint a = At(1, kDay0, 10.0), b = At(1, kDay0 + 1, 20.0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) == kCyan) {
                const double lineY = a.y() + double(b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
                ASSERT_NEAR(y, lineY, 2.0) << x;
            }
    // The statistics line sits at the top right: white text there only with statistics.
    const int xr = At(1, graph.GraphDateTimeSub->SUB_DATE_DISP_RIGHT(), 0).x();
    auto whiteTopRight = [&](const QImage &im) {
        int n = 0;
        for (int x = xr / 2; x < xr; ++x)
            for (int y = 0; y < 12; ++y)
                n += (im.pixel(x, y) & 0xffffff) == 0xffffff;
        return n;
    };
    EXPECT_GT(whiteTopRight(withStats), 0);
    EXPECT_EQ(whiteTopRight(img), 0);
}

// ---- Navigation ----

TEST_F(GraphFixture, PressAndHoldRepeatsOnTheClock)
{
    FakeClock clock;
    SetClock(&clock);
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity},
                  Minutes(600, 2, [](int k, int s) { return 20.0 + s * 30 + k % 5; })));
    auto width = [&] {
        const auto &d = *graph.GraphDateTimeSub;
        return d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT;
    };
    const double w0 = width();
    auto steps = [&] { return static_cast<int>(std::lround(std::log(w0 / width()) / std::log(1.05))); };

    QTest::mousePress(graph.G_Date_Zoom_In_Command(), Qt::LeftButton);
    EXPECT_EQ(steps(), 1); // at once
    struct Step { std::uint32_t at; int want; } timeline[] = {
        {100, 1}, {499, 1}, {500, 2}, {520, 2}, {549, 2}, {550, 3}, {599, 3}, {600, 4}, {700, 5},
    };
    for (const Step &s : timeline) {
        clock.now = 1000 + s.at;
        graph.HoldTick();
        EXPECT_EQ(steps(), s.want) << s.at;
    }
    QTest::mouseRelease(graph.G_Date_Zoom_In_Command(), Qt::LeftButton);
    clock.now += 1000;
    graph.HoldTick();
    EXPECT_EQ(steps(), 5);
    EXPECT_FALSE(graph.HoldPressed());

    // A right-button press works too, and releasing another of the buttons ends it.
    const auto &v = *graph.GraphValueSub->Items(2);
    const double top = v.SUB_DATA_DISP_TOP;
    QTest::mousePress(graph.G_UP_Command(2), Qt::RightButton);
    EXPECT_GT(v.SUB_DATA_DISP_TOP, top);
    QTest::mouseRelease(graph.G_Left_Command(), Qt::LeftButton);
    const double after = v.SUB_DATA_DISP_TOP;
    clock.now += 600;
    graph.HoldTick();
    EXPECT_EQ(v.SUB_DATA_DISP_TOP, after);

    // Locking the view while a button is held ends the repetition (its release never comes).
    QTest::mousePress(graph.G_DOWN_Command(2), Qt::LeftButton);
    graph.DispChangeEnableFrag(false);
    EXPECT_FALSE(graph.HoldPressed());
    const double locked = v.SUB_DATA_DISP_TOP;
    clock.now += 600;
    graph.HoldTick();
    EXPECT_EQ(v.SUB_DATA_DISP_TOP, locked);
    SetClock(nullptr);
}

TEST_F(GraphFixture, ButtonsChangeOnlyTheirAxis)
{
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity},
                  Minutes(600, 2, [](int k, int s) { return 20.0 + s * 30 + k % 5; })));
    auto &v1 = *graph.GraphValueSub->Items(1);
    auto &v2 = *graph.GraphValueSub->Items(2);
    const double r1 = v1.SUB_DATA_DISP_TOP - v1.SUB_DATA_DISP_BOTTOM;
    const double top2 = v2.SUB_DATA_DISP_TOP;
    QTest::mousePress(graph.G_ZOOM_IN_Command(1), Qt::LeftButton);
    QTest::mouseRelease(graph.G_ZOOM_IN_Command(1), Qt::LeftButton);
    EXPECT_NEAR(v1.SUB_DATA_DISP_TOP - v1.SUB_DATA_DISP_BOTTOM, r1 / 1.05, 1e-9);
    EXPECT_EQ(v2.SUB_DATA_DISP_TOP, top2);

    const double left = graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT;
    QTest::mousePress(graph.G_Right_Command(), Qt::LeftButton);
    QTest::mouseRelease(graph.G_Right_Command(), Qt::LeftButton);
    EXPECT_GT(graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT, left);

    // Fit brings everything back.
    QTest::mouseClick(graph.G_Just_Command(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT, kDay0);
    EXPECT_NEAR(v1.SUB_DATA_DISP_TOP - v1.SUB_DATA_DISP_BOTTOM, r1, 1e-9);

    // Locked view: buttons disabled, dragging ignored.
    graph.DispChangeEnableFrag(false);
    EXPECT_FALSE(graph.G_ZOOM_IN_Command(1)->isEnabled());
    EXPECT_FALSE(graph.G_Date_Zoom_In_Command()->isEnabled());
    EXPECT_FALSE(graph.G_Just_Command()->isEnabled());
    EXPECT_TRUE(graph.DataDispCheck(1)->isEnabled());
    QWidget *strip = graph.GraphPicture(1);
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(strip, QPoint(300, 150));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_DOUBLE_EQ(graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT, kDay0);
}

TEST_F(GraphFixture, BoxZoomValidAndRefused)
{
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity},
                  Minutes(600, 2, [](int k, int s) { return 20.0 + s * 30 + k % 5; })));
    QWidget *strip = graph.GraphPicture(1);
    auto &v1 = *graph.GraphValueSub->Items(1);
    const auto v2Before = std::pair{graph.GraphValueSub->Items(2)->SUB_DATA_DISP_BOTTOM,
                                    graph.GraphValueSub->Items(2)->SUB_DATA_DISP_TOP};
    const double left0 = graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT;

    // Refused: 30 seconds wide. Drawn red with diagonals, and nothing changes.
    const QPoint a = At(1, kDay0 + 100 / 1440.0, 23.0);
    const QPoint b = At(1, kDay0 + 100.5 / 1440.0, 21.0);
    QTest::mousePress(strip, Qt::LeftButton, {}, a);
    QTest::mouseMove(strip, b);
    const QImage &canvas = graph.GraphPicture(1)->canvas;
    EXPECT_GT(CountColour(canvas, kRed), 0);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, b);
    EXPECT_EQ(graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT, left0);
    EXPECT_EQ(CountColour(graph.GraphPicture(1)->canvas, kRed), 0);

    // Valid, dragged from bottom right to top left: left < right, top > bottom.
    const double d0 = kDay0 + 300 / 1440.0, d1 = kDay0 + 200 / 1440.0;
    const QPoint c = At(1, d0, 21.0);
    const QPoint e = At(1, d1, 24.0);
    QTest::mousePress(strip, Qt::LeftButton, {}, c);
    QTest::mouseMove(strip, e);
    EXPECT_EQ(CountColour(graph.GraphPicture(1)->canvas, kRed), 0);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, e);
    const auto &d = *graph.GraphDateTimeSub;
    EXPECT_NEAR(d.SUB_DATE_DISP_LEFT, d1, 2.0 / 1440);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT(), d0, 2.0 / 1440);
    EXPECT_NEAR(v1.SUB_DATA_DISP_TOP, 24.0, 0.2);
    EXPECT_NEAR(v1.SUB_DATA_DISP_BOTTOM, 21.0, 0.2);
    EXPECT_EQ(graph.GraphValueSub->Items(2)->SUB_DATA_DISP_BOTTOM, v2Before.first);
    EXPECT_EQ(graph.GraphValueSub->Items(2)->SUB_DATA_DISP_TOP, v2Before.second);

    // A drag beyond the plot is held to its edges.
    const double right1 = d.SUB_DATE_DISP_RIGHT();
    const double top1 = v1.SUB_DATA_DISP_TOP;
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, strip->height() / 2));
    QTest::mouseMove(strip, QPoint(strip->width() + 50, -30));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(strip->width() + 50, -30));
    EXPECT_NEAR(graph.GraphDateTimeSub->SUB_DATE_DISP_RIGHT(), right1, 1e-9);
    EXPECT_NEAR(v1.SUB_DATA_DISP_TOP, top1, 1e-9);
}

TEST_F(GraphFixture, ReadOutMarksTheNearestRecord)
{
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity},
                  Minutes(100, 2, [](int k, int s) { return 20.0 + s * 30 + (k % 10); })));
    graph.DispChangeEnableFrag(false); // the read-out works on a locked view too
    // Before the first record but inside the visible range: record 1.
    graph.GraphDateTimeSub->Set_DispDate(kDay0 - 10 / 1440.0, kDay0 + 99 / 1440.0);
    graph.AllGraphDraw();
    QWidget *strip = graph.GraphPicture(1);
    auto redNear = [&](int i, QPoint p) {
        const QImage &c = graph.GraphPicture(i)->canvas;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if ((c.pixel(p.x() + dx, p.y() + dy) & 0xffffff) == kRed)
                    return true;
        return false;
    };
    QTest::mouseMove(strip, At(1, kDay0 - 5 / 1440.0, 25.0));
    EXPECT_NE(graph.GraphPicture(1)->canvas, Snapshot(1));
    EXPECT_TRUE(redNear(1, At(1, kDay0, 20.0)));
    EXPECT_TRUE(redNear(2, At(2, kDay0, 50.0)));

    // Closer to record 43 (value 23) than to 42.
    QTest::mouseMove(strip, At(1, kDay0 + 42.7 / 1440.0, 25.0));
    EXPECT_TRUE(redNear(1, At(1, kDay0 + 42 / 1440.0, 22.0)) == false);
    EXPECT_TRUE(redNear(1, At(1, kDay0 + 43 / 1440.0, 23.0)));
    EXPECT_NE(graph.GraphPicture(1)->canvas, Snapshot(1));

    // In the margin outside the visible range: the last read-out stays.
    const QImage before = graph.GraphPicture(1)->canvas;
    QTest::mouseMove(strip, QPoint(2, strip->height() / 2));
    EXPECT_EQ(graph.GraphPicture(1)->canvas, before);
}

TEST_F(GraphFixture, AddedRecordsAreAppendedAndDrawn)
{
    auto data = MakeData({DataKindCode::TempC}, Minutes(100, 1, [](int, int) { return 20.0; }));
    Show(data);
    graph.GraphDateTimeSub->Set_DispDate(kDay0, kDay0 + 200 / 1440.0);
    graph.AllGraphDraw();
    const QPoint newPoint = At(1, kDay0 + 150 / 1440.0, 22.0);
    EXPECT_FALSE(HasColourInColumn(Snapshot(1), newPoint.x(), kCyan));

    auto more = MakeData({DataKindCode::TempC}, {});
    for (int k = 100; k <= 150; ++k) {
        more->RecDate->AddOneData(kDay0 + k / 1440.0);
        more->DataType->AddOneData(0);
        more->DataValue(1)->AddOneData(22.0);
    }
    data->DataAdd(*more);
    EXPECT_EQ(graph.Caches().size(), 151);
    EXPECT_DOUBLE_EQ(graph.Caches().values(1)[151], 22.0);
    EXPECT_TRUE(HasColourInColumn(Snapshot(1), newPoint.x(), kCyan, newPoint.y() - 1, newPoint.y() + 1));
    EXPECT_EQ(graph.GraphPicture(1)->canvas, Snapshot(1));

    // A new binding of the same set starts over: all records, ranges fitted again.
    graph.SetData(data);
    EXPECT_EQ(graph.Caches().size(), 151);
    EXPECT_DOUBLE_EQ(graph.GraphDateTimeSub->SUB_DATE_DISP_RIGHT(), kDay0 + 150 / 1440.0);
}

TEST_F(GraphFixture, EmptyAndSingleRecordSets)
{
    Show(MakeData({DataKindCode::TempC}, {}));
    EXPECT_TRUE(Snapshot(1).isNull());
    Show(MakeData({DataKindCode::TempC}, {{kDay0, 1, {21.5}}}));
    EXPECT_NEAR(graph.GraphDateTimeSub->SUB_DATE_DISP_LEFT, kDay0 - 1.0 / 48, 1e-9);
    EXPECT_NEAR(graph.GraphDateTimeSub->SUB_DATE_DISP_RIGHT(), kDay0 + 1.0 / 48, 1e-9);
    ASSERT_FALSE(Snapshot(1).isNull());
    // The one reading is a dot that can be seen, not a single pixel.
    auto cyanAround = [&](double date, double value) {
        const QPoint c = At(1, date, value);
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                n += Pixel(Snapshot(1), c.x() + dx, c.y() + dy) == kCyan;
        return n;
    };
    EXPECT_GE(cyanAround(kDay0, 21.5), 5);
    // Zoomed in to the one-minute limit and out to the whole axis: still drawn, no hang.
    auto &d = *graph.GraphDateTimeSub;
    d.Set_DispDate(kDay0 - 0.5 / 1440, kDay0 + 0.54 / 1440);
    for (int i = 0; i < 3; ++i)
        graph.DateZoomInOperation();
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT, 1.0 / 1440, 1e-9);
    ASSERT_FALSE(Snapshot(1).isNull());
    EXPECT_GT(CountColour(Snapshot(1), kGrey), 0); // second ticks
    d.Set_DispDate(100, 72000);
    for (int i = 0; i < 3; ++i)
        graph.DateZoomOutOperation();
    EXPECT_DOUBLE_EQ(d.SUB_DATE_DISP_LEFT, 0);
    EXPECT_DOUBLE_EQ(d.SUB_DATE_DISP_RIGHT(), 73051);
    EXPECT_FALSE(Snapshot(1).isNull());

    // So is a reading between two missing ones; the start of a line stays as thin as the line.
    std::vector<Record> gaps =
        Minutes(30, 1, [](int k, int) { return k == 14 || k == 16 ? kMissingValue : 20.0 + k / 10.0; });
    Show(MakeData({DataKindCode::TempC}, gaps));
    EXPECT_GE(cyanAround(gaps[15].date, gaps[15].values[0]), 5);
    // (The first record starts its run with a marker, the 18th after a missing value; the
    // curve rises from both, so nothing lies below their points.)
    for (int k : {0, 17}) {
        const QPoint start = At(1, gaps[k].date, gaps[k].values[0]);
        EXPECT_NE(Pixel(Snapshot(1), start.x(), start.y() + 2), kCyan) << k;
    }
}

} // namespace

// ---- Wheel, copy and export ----

namespace {

void Wheel(QWidget *strip, QPoint at, int delta, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent e(QPointF(at), QPointF(strip->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &e);
}

} // namespace

TEST_F(GraphFixture, WheelZoomsAroundThePointerAndShiftWheelPansWithinTheLimits)
{
    Show(MakeData({DataKindCode::TempC}, Minutes(600, 1, [](int k, int) { return 20.0 + k % 5; })));
    QWidget *strip = graph.GraphPicture(1);
    const auto &d = *graph.GraphDateTimeSub;
    const double pointer = kDay0 + 150 / 1440.0;
    const QPoint at(static_cast<int>(std::lround(Px(pointer))), strip->height() / 2);
    const double atDate = d.SUB_DATE_MONI_LEFT + at.x() * d.SUB_DATE_DATE_PAR_PIX;
    const double share = (atDate - d.SUB_DATE_DISP_LEFT) / (d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT);
    const double width0 = d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT;

    // One notch in: 1.05 narrower, the date under the pointer stays under it.
    Wheel(strip, at, 120);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT, width0 / 1.05, 1e-9);
    EXPECT_NEAR(d.SUB_DATE_DISP_LEFT + share * (d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT), atDate, 1e-9);
    // Half notches add up to one.
    Wheel(strip, at, 60);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT, width0 / 1.05, 1e-9);
    Wheel(strip, at, 60);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT, width0 / 1.05 / 1.05, 1e-9);
    // However far it turns, the range stops at one minute, as with the "+" button.
    for (int i = 0; i < 20; ++i)
        Wheel(strip, QPoint(strip->width() / 2, strip->height() / 2), 1200);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT, 1.0 / 1440, 1e-9);
    // Out as far as it goes: the whole axis, 1899/12/30 to 2100/01/01.
    for (int i = 0; i < 100; ++i)
        Wheel(strip, QPoint(strip->width() / 2, strip->height() / 2), -1200);
    EXPECT_EQ(d.SUB_DATE_DISP_LEFT, Class_SUB_DATE::SUB_DATE_DRAW_START);
    EXPECT_EQ(d.SUB_DATE_DISP_RIGHT(), Class_SUB_DATE::SUB_DATE_DRAW_END);

    // Shift+wheel scrolls by 5 % of the range, the way the arrow buttons do, and not past the ends.
    graph.GraphDateTimeSub->Set_DispDate(100, 120);
    graph.AllGraphDraw();
    Wheel(strip, at, 120, Qt::ShiftModifier);
    EXPECT_NEAR(d.SUB_DATE_DISP_LEFT, 99, 1e-9);
    Wheel(strip, at, -240, Qt::ShiftModifier);
    EXPECT_NEAR(d.SUB_DATE_DISP_LEFT, 101, 1e-9);
    graph.GraphDateTimeSub->Set_DispDate(0.5, 20.5);
    graph.AllGraphDraw();
    Wheel(strip, at, 360, Qt::ShiftModifier);
    EXPECT_EQ(d.SUB_DATE_DISP_LEFT, 0);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT(), 20, 1e-9);

    // Locked view (real-time scrolling): the wheel changes nothing.
    graph.DispChangeEnableFrag(false);
    Wheel(strip, at, 1200);
    Wheel(strip, at, 1200, Qt::ShiftModifier);
    EXPECT_EQ(d.SUB_DATE_DISP_LEFT, 0);
    EXPECT_NEAR(d.SUB_DATE_DISP_RIGHT(), 20, 1e-9);
}

TEST_F(GraphFixture, GraphIsCopiedAndWrittenAsPngAndSvgAtTheShownOrAChosenSize)
{
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity},
                  Minutes(300, 2, [](int k, int s) { return 20.0 + s * 30 + k % 5; })));
    const QSize shown = graph.ShownStripsSize();
    EXPECT_EQ(shown, QSize(graph.GraphPicture(1)->width(), graph.GraphPicture(1)->height() * 2));

    // The menu's entries, and the copy shortcut while the graph has the focus.
    ASSERT_EQ(graph.MenuActions().size(), 3u);
    EXPECT_EQ(graph.MenuActions()[0]->text(), QStringLiteral("グラフをコピー"));
    QGuiApplication::clipboard()->clear();
    graph.activateWindow();
    graph.GraphPicture(1)->setFocus();
    QTest::keyClick(graph.GraphPicture(1), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), shown);
    // As on screen: the strips' black background and their own curve.
    EXPECT_EQ(copied.pixel(2, 2) & 0xffffff, kBlack);
    {
        // Drawn again, not grabbed: the same picture but for the odd pixel of text and grid.
        const QImage top = copied.convertToFormat(QImage::Format_RGB32).copy(0, 0, shown.width(), shown.height() / 2);
        const QImage screen = Snapshot(1).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(top.size(), screen.size());
        int differ = 0;
        for (int y = 0; y < top.height(); ++y)
            for (int x = 0; x < top.width(); ++x)
                differ += top.pixel(x, y) != screen.pixel(x, y);
        EXPECT_LT(differ, top.width() * top.height() / 50);
    }

    QTemporaryDir dir;
    struct Case {
        const char *name;
        QSize size;
        Control_DataGraph::GraphLook look;
        QRgb corner;
    } cases[] = {
        {"shown.png", shown, Control_DataGraph::GraphLook::Screen, kBlack},
        {"large.png", QSize(1600, 1200), Control_DataGraph::GraphLook::Paper, 0xffffff},
        {"shown.svg", shown, Control_DataGraph::GraphLook::Screen, kBlack},
        {"small.svg", QSize(400, 300), Control_DataGraph::GraphLook::Paper, 0xffffff},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(graph.SaveGraph(path, c.size, c.look)) << c.name;
        QImage read;
        if (path.endsWith(QStringLiteral(".svg"))) {
            QSvgRenderer svg(path);
            ASSERT_TRUE(svg.isValid()) << c.name;
            // Its own units are pixels; its physical size is the one it would have on screen.
            EXPECT_EQ(svg.viewBoxF().size(), QSizeF(c.size)) << c.name;
            read = QImage(c.size, QImage::Format_RGB32);
            read.fill(Qt::magenta);
            QPainter p(&read);
            svg.render(&p);
        } else {
            read = QImage(path);
        }
        ASSERT_EQ(read.size(), c.size) << c.name;
        EXPECT_EQ(read.pixel(2, 2) & 0xffffff, c.corner) << c.name;
        // The curves are there: each in its kind's colour (the temperature's cyan, or red when
        // inverted; the humidity's green, or purple), across the picture.
        const QImage rgb = read.convertToFormat(QImage::Format_RGB32);
        const bool screen = c.look == Control_DataGraph::GraphLook::Screen;
        const QRgb humidity = CurveColourOfKind(DataKindCode::Humidity) & 0xffffff;
        EXPECT_GT(CountColour(rgb, screen ? kCyan : kRed), c.size.width() / 8) << c.name;
        EXPECT_GT(CountColour(rgb, screen ? humidity : ~humidity & 0xffffff), c.size.width() / 8) << c.name;
    }
    // A file that cannot be written is refused and leaves nothing.
    EXPECT_FALSE(graph.SaveGraph(dir.filePath(QStringLiteral("missing/graph.png")), shown,
                                 Control_DataGraph::GraphLook::Screen));
    EXPECT_FALSE(graph.SaveGraph(dir.path(), shown, Control_DataGraph::GraphLook::Screen));
}

TEST_F(GraphFixture, ExportDialogChoosesTargetSizeAndColoursThenAsksForTheFile)
{
    Show(MakeData({DataKindCode::TempC}, Minutes(120, 1, [](int k, int) { return 20.0 + k % 5; })));
    QTemporaryDir dir;
    // Runs the dialog with `choose` applied to it, through the menu's action.
    auto run = [&](const std::function<void(GraphExportDialog &)> &choose) {
        bool seen = false;
        QTimer::singleShot(0, &graph, [&] {
            auto *dialog = qobject_cast<GraphExportDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("グラフの書き出し"));
            choose(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        graph.ExportAction()->trigger();
        EXPECT_TRUE(seen);
    };

    ui.savePaths.push_back(dir.filePath(QStringLiteral("graph"))); // the suffix is added
    run([](GraphExportDialog &d) {
        d.TargetOption(GraphExportDialog::Target::Svg)->setChecked(true);
        d.ChosenSizeOption()->setChecked(true);
        EXPECT_TRUE(d.WidthBox()->isEnabled());
        d.WidthBox()->setValue(500);
        d.HeightBox()->setValue(400);
        d.PaperColoursOption()->setChecked(true);
        d.OKCommand()->click();
    });
    QSvgRenderer svg(dir.filePath(QStringLiteral("graph.svg")));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF().size(), QSizeF(500, 400));

    // Cancelled: no file asked for, nothing written.
    run([](GraphExportDialog &d) { d.CancelCommand()->click(); });
    EXPECT_EQ(ui.saveDialogs, 1);

    // A file that cannot be written: a message, and no file.
    ui.savePaths.push_back(dir.filePath(QStringLiteral("missing/graph.png")));
    run([](GraphExportDialog &d) { d.OKCommand()->click(); });
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("グラフを書き出せませんでした")});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing/graph.png"))));
}

TEST_F(GraphFixture, DisplayDataBoxesSitInsideTheirFrameBelowItsCaption)
{
    Show(MakeData({DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC}, {{kDay0, 1, {21.5, 40, 8}}}));
    const QWidget *frame = graph.DataDispFrame();
    const int captionBottom = frame->fontMetrics().height();
    for (int i = 1; i <= 3; ++i)
        for (QWidget *w : {static_cast<QWidget *>(graph.DataDispCheck(i)), static_cast<QWidget *>(graph.DataDispLabel(i))}) {
            EXPECT_GE(w->y(), captionBottom) << i;
            EXPECT_LE(w->geometry().bottom(), frame->height() - 2) << i;
            EXPECT_GE(w->height(), w->sizeHint().height() - 1) << i;
        }
}
