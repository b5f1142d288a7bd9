// The comparison window: one strip per kind with a curve per logger, the legend's switches,
// the read-out at the pointer's time, the table with the hot and cold spot, and its settings.

#include "views/compare_form.h"

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "views/control_compare_graph.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr double kBase = 45413.0 + 10.0 / 24; // 2024/05/01 10:00

// A logger with a temperature (and, when `humidity`, a humidity) every `interval` seconds.
ComparisonInput Logger(const QString &name, int startSeconds, int interval, const std::vector<double> &temps,
                       bool humidity)
{
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = interval;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = name;
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::TempC));
    if (humidity)
        set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::Humidity));
    for (std::size_t i = 0; i < temps.size(); ++i) {
        set->RecDate->AddOneData(kBase + (startSeconds + static_cast<double>(i) * interval) / 86400);
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        set->DataValue(1)->AddOneData(temps[i]);
        if (humidity)
            set->DataValue(2)->AddOneData(50 + static_cast<double>(i));
    }
    return {set, name.toLower() + QStringLiteral(".csv"), name};
}

// How many pixels of the strip have exactly this colour.
int PixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

class CompareFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form_.resize(1200, 800);
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        // ROOM1 every 10 s from 10:00:00, ROOM2 every 20 s from 10:00:05 (no humidity), ROOM3 as ROOM1.
        form_.SetLoggers({Logger(QStringLiteral("ROOM1"), 0, 10, {20, 21, 25, 22, 20, 21}, true),
                          Logger(QStringLiteral("ROOM2"), 5, 20, {18, 19, 17}, false),
                          Logger(QStringLiteral("ROOM3"), 0, 10, {21, 21, 22, 22, 21, 21}, true)});
    }
    CompareForm form_;
};

TEST_F(CompareFormTest, OneStripPerKindWithACurvePerLogger)
{
    Control_CompareGraph &g = *form_.Graph();
    ASSERT_EQ(g.StripCount(), 2);
    EXPECT_EQ(g.StripTitle(0), Class_DataKind(DataKindCode::TempC).title_());
    EXPECT_EQ(g.CurveCount(0), 3);
    EXPECT_EQ(g.CurveCount(1), 2); // ROOM2 has no humidity
    // Every logger's colour is on the temperature strip, each a different one.
    const QImage strip = g.StripWidget(0)->canvas;
    ASSERT_FALSE(strip.isNull());
    for (int l = 0; l < 3; ++l) {
        const QColor c = Control_CompareGraph::LoggerColour(l, 3);
        EXPECT_GT(PixelsOf(strip, c), 0) << l;
        for (int m = 0; m < l; ++m)
            EXPECT_NE(c, Control_CompareGraph::LoggerColour(m, 3));
    }
    // Twenty loggers still get twenty colours.
    for (int l = 0; l < 20; ++l)
        for (int m = 0; m < l; ++m)
            EXPECT_NE(Control_CompareGraph::LoggerColour(l, 20), Control_CompareGraph::LoggerColour(m, 20)) << l << " " << m;
}

TEST_F(CompareFormTest, LegendSwitchHidesALoggersCurves)
{
    QListWidget &legend = *form_.Legend();
    ASSERT_EQ(legend.count(), 3);
    EXPECT_EQ(legend.item(1)->text(), QStringLiteral("ROOM2 (room2.csv)"));
    const QColor second = Control_CompareGraph::LoggerColour(1, 3);
    EXPECT_GT(PixelsOf(form_.Graph()->StripWidget(0)->canvas, second), 0);
    legend.item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(form_.Graph()->LoggerShown(1));
    EXPECT_EQ(form_.Graph()->CurveCount(0), 2);
    EXPECT_EQ(PixelsOf(form_.Graph()->StripWidget(0)->canvas, second), 0);
    legend.item(1)->setCheckState(Qt::Checked);
    EXPECT_GT(PixelsOf(form_.Graph()->StripWidget(0)->canvas, second), 0);
}

TEST_F(CompareFormTest, ReadOutShowsEveryLoggersValueInEffect)
{
    // At 10:00:25 ROOM1 reads 25 (10:00:20), ROOM2 19 (10:00:25), ROOM3 22.
    form_.ShowReadOut(kBase + 25.0 / 86400);
    const QString text = form_.ReadOut()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("2024/05/01 10:00:25"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ROOM1: 25.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ROOM2: 19.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ROOM3: 22.00"))) << text.toStdString();
    // The pointer over a strip gives its time.
    QWidget *strip = form_.Graph()->StripWidget(0);
    QTest::mouseMove(strip, QPoint(strip->width() / 2, strip->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form_.ReadOut()->text().isEmpty(); }));
}

TEST_F(CompareFormTest, TableMarksTheHotAndColdSpotAndFollowsTheSettings)
{
    QTableWidget &t = *form_.Table();
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.item(0, ComparisonTable::Spot)->text(), QStringLiteral("ホットスポット"));
    EXPECT_EQ(t.item(1, ComparisonTable::Spot)->text(), QStringLiteral("コールドスポット"));
    EXPECT_EQ(t.item(2, ComparisonTable::Spot)->text(), QString());
    EXPECT_TRUE(form_.Summary()->text().contains(QStringLiteral("ホットスポット: ROOM1")));
    // Limits and a settle time from the window's fields.
    form_.HighEdit()->setText(QStringLiteral("24"));
    form_.SettleEdit()->setText(QStringLiteral("20s"));
    ASSERT_TRUE(form_.Recompute());
    EXPECT_EQ(form_.Result().settleSeconds, 20);
    EXPECT_EQ(form_.Result().loggers[0].stats.count, 2); // 10:00:30 and 10:00:40
    EXPECT_EQ(t.item(0, ComparisonTable::Pass)->text(), QStringLiteral("合格"));
    form_.SettleEdit()->clear();
    ASSERT_TRUE(form_.Recompute());
    EXPECT_EQ(t.item(0, ComparisonTable::Pass)->text(), QStringLiteral("不合格"));
    // A setting that is not one is said, and nothing changes.
    form_.SettleEdit()->setText(QStringLiteral("soon"));
    EXPECT_FALSE(form_.Recompute());
    EXPECT_EQ(form_.Result().settleSeconds, 0);
    EXPECT_FALSE(form_.findChild<QPushButton *>(QStringLiteral("CompareReportPdf"))->isEnabled());
    form_.SettleEdit()->setText(QStringLiteral("10分"));
    EXPECT_FALSE(form_.Recompute()); // longer than the common period
    form_.SettleEdit()->setText(QStringLiteral("0"));
    EXPECT_TRUE(form_.Recompute());
    EXPECT_TRUE(form_.findChild<QPushButton *>(QStringLiteral("CompareReportPdf"))->isEnabled());
}

} // namespace

namespace {

TEST_F(CompareFormTest, AnotherSeriesLeadsAndDropsTheLimits)
{
    QComboBox &series = *form_.SeriesBox();
    ASSERT_EQ(series.count(), 2);
    EXPECT_EQ(series.itemText(1), QStringLiteral("湿度"));
    form_.HighEdit()->setText(QStringLiteral("24"));
    ASSERT_TRUE(form_.Recompute());
    series.setCurrentIndex(1);
    emit series.activated(1);
    EXPECT_TRUE(form_.HighEdit()->text().isEmpty());
    // ROOM2 has no humidity: it cannot be compared on it, and the window says so.
    EXPECT_FALSE(form_.Result().ok());
    EXPECT_EQ(form_.Result().failure, ComparisonResult::NoSeries);
    EXPECT_EQ(form_.Result().failedLogger, 1);
    EXPECT_EQ(form_.findChild<QLabel *>(QStringLiteral("CompareProblem"))->text(),
              QStringLiteral("ROOM2 (room2.csv) には比較する系列がありません。"));
    EXPECT_EQ(form_.Graph()->StripTitle(0), Class_DataKind(DataKindCode::Humidity).title_());
}

} // namespace
