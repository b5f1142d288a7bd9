// The data window's limits and statistics: the limits dialog (from the button and from the
// graph's menu), the limits remembered per kind, the dashed lines on the strips, and the
// statistics tab following a real-time run.

#include "data_view_fixture.h"

#include "data/series_statistics.h"
#include "support/temp_settings.h"
#include "support/reading_order.h"
#include "views/control_data_graph.h"
#include "views/control_data_statistics.h"
#include "views/data_form.h"
#include "views/form_limits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

using namespace data_view_test;

namespace {

// The base fixture supplies Open, RunUntil and the scripted ui answers used throughout.
class DataFormLimitsTest : public DataWindowTest
{
protected:
    // The text of one figure of the statistics tab.
    static QString Cell(DataForm *form, StatisticsRow::Item item, int series)
    {
        // The statistics model has one row per StatisticsRow item and one column per series.
        // Series are counted from 1, hence series - 1.
        const auto *model = form->Statistics()->Model();
        return model->data(model->index(item, series - 1)).toString();
    }

    // The rows of the strip's picture that hold limit-coloured pixels.
    static std::set<int> LimitRows(DataForm *form, int series)
    {
        // The pixel test is exact against LimitColour, so each horizontal limit line adds one row
        // to the set, and the set's size counts the lines.
        const QImage img = form->Graph()->GraphPicture(series)->canvas;
        const QRgb limit = Control_DataGraph::LimitColour().rgb();
        std::set<int> rows;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == limit)
                    rows.insert(y);
        return rows;
    }
};

TEST_F(DataFormLimitsTest, TheButtonsDialogSavesPerKindAndEveryViewShowsTheLimits)
{
    // Temperatures 20.0 .. 24.9 and humidities.
    DataForm *form = Open(MakeDownload(100));
    // For downloaded data the limits button is visible.
    EXPECT_FALSE(form->LimitsCommand()->isHidden());
    EXPECT_TRUE(LimitRows(form, 1).empty());
    // Without a limit, the upper-limit figure shows a word instead of a number.
    EXPECT_EQ(Cell(form, StatisticsRow::Upper, 1), QStringLiteral("なし"));

    QTest::mouseClick(form->LimitsCommand(), Qt::LeftButton);
    // The dialog appears through the event loop, so the test polls until it exists and is visible.
    ASSERT_TRUE(RunUntil([&] { return form->LimitsForm() && form->LimitsForm()->isVisible(); }));
    Form_Limits *dialog = form->LimitsForm();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("上限・下限"));
    // A value box stays disabled until its check box is ticked.
    EXPECT_FALSE(dialog->UpperValue(1)->isEnabled());
    ASSERT_NE(dialog->EnergyValue(), nullptr);
    // Series 1 gets both limits and series 2 only an upper limit.
    dialog->UpperCheck(1)->setChecked(true);
    dialog->UpperValue(1)->setValue(24.5);
    dialog->LowerCheck(1)->setChecked(true);
    dialog->LowerValue(1)->setValue(20.25);
    dialog->UpperCheck(2)->setChecked(true);
    dialog->UpperValue(2)->setValue(55);
    QTest::mouseClick(dialog->OKCommand(), Qt::LeftButton);
    // Once OK has closed the dialog, LimitsForm returns null again.
    ASSERT_TRUE(RunUntil([&] { return !form->LimitsForm(); }));

    // Remembered per kind, shown in the statistics and drawn as two lines on the temperature strip.
    EXPECT_EQ(LoadSeriesLimits(Class_DataKind(DataKindCode::TempC)), (SeriesLimits{20.25, 24.5}));
    // SeriesLimits holds the lower limit first, then the upper one. A limit that is not set is
    // std::nullopt.
    EXPECT_EQ(LoadSeriesLimits(Class_DataKind(DataKindCode::Humidity)), (SeriesLimits{std::nullopt, 55.0}));
    EXPECT_EQ(form->Graph()->Limits(1), (SeriesLimits{20.25, 24.5}));
    EXPECT_EQ(Cell(form, StatisticsRow::Upper, 1), QStringLiteral("24.50"));
    EXPECT_EQ(Cell(form, StatisticsRow::Lower, 1), QStringLiteral("20.25"));
    const SeriesStatistics s = form->Statistics()->Statistics(1);
    EXPECT_EQ(s.aboveRecords, 8); // 24.6 .. 24.9 in each of the two runs up from 20.0
    // Each unbroken run of records above the limit counts as one excursion, so the two runs give
    // 2.
    EXPECT_EQ(s.aboveExcursions, 2);
    EXPECT_EQ(s.belowRecords, 6);  // 20.0, 20.1, 20.2 twice
    // The text gives 8 records, then a duration that matches eight one-minute records, then 2
    // excursions.
    EXPECT_EQ(Cell(form, StatisticsRow::Above, 1), QStringLiteral("8点  0日 00:08:00  2回"));
    EXPECT_EQ(LimitRows(form, 1).size(), 2u);
    // Humidity has only an upper limit, so its strip gets a single line.
    EXPECT_EQ(LimitRows(form, 2).size(), 1u);

    // The next window of the same kinds starts with them.
    DataForm *next = Open(MakeDownload(10));
    // Limits() is indexed from 0, so element 0 belongs to series 1.
    EXPECT_EQ(next->Limits()[0], (SeriesLimits{20.25, 24.5}));
    EXPECT_EQ(Cell(next, StatisticsRow::Upper, 2), QStringLiteral("55.00"));
}

TEST_F(DataFormLimitsTest, TheDialogKeepsTheDelayAndHysteresisOfEachKindsAlarm)
{
    // A delay of 60 and a hysteresis of 2 are stored for humidity before the window opens.
    // Temperature has nothing stored and starts at 0.
    SaveAlarmSettings(Class_DataKind(DataKindCode::Humidity), {60, 2});
    DataForm *form = Open(MakeDownload(20));
    // EditLimits opens the same dialog as the button.
    form->EditLimits();
    ASSERT_TRUE(RunUntil([&] { return form->LimitsForm() && form->LimitsForm()->isVisible(); }));
    Form_Limits *dialog = form->LimitsForm();
    EXPECT_EQ(dialog->DelayValue(1)->value(), 0);
    EXPECT_EQ(dialog->DelayValue(2)->value(), 60);
    EXPECT_EQ(dialog->HysteresisValue(2)->value(), 2);
    // The delay box carries an accessible name.
    EXPECT_FALSE(dialog->DelayValue(1)->accessibleName().isEmpty());
    dialog->DelayValue(1)->setValue(300);
    dialog->HysteresisValue(1)->setValue(0.5);
    QTest::mouseClick(dialog->OKCommand(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !form->LimitsForm(); }));
    // Only the temperature kind takes the new settings. The humidity settings stay as they were
    // stored.
    EXPECT_EQ(LoadAlarmSettings(Class_DataKind(DataKindCode::TempC)), (AlarmSettings{300, 0.5}));
    EXPECT_EQ(LoadAlarmSettings(Class_DataKind(DataKindCode::Humidity)), (AlarmSettings{60, 2}));
}

TEST_F(DataFormLimitsTest, ALowerLimitAboveTheUpperIsRefusedAndCancelKeepsEverything)
{
    DataForm *form = Open(MakeDownload(20));
    form->EditLimits();
    ASSERT_TRUE(RunUntil([&] { return form->LimitsForm() && form->LimitsForm()->isVisible(); }));
    Form_Limits *dialog = form->LimitsForm();
    dialog->UpperCheck(1)->setChecked(true);
    dialog->UpperValue(1)->setValue(21);
    dialog->LowerCheck(1)->setChecked(true);
    // The lower limit of 22 is above the upper limit of 21.
    dialog->LowerValue(1)->setValue(22);
    QTest::mouseClick(dialog->OKCommand(), Qt::LeftButton);
    // OK is refused with this one message, and the dialog stays open.
    ASSERT_EQ(ui.messages, QStringList{QStringLiteral("下限が上限を超えています。")});
    EXPECT_EQ(ui.titles.value(0), QStringLiteral("VN480-TH Controller"));
    EXPECT_TRUE(dialog->isVisible());
    // A second request brings the same dialog forward instead of opening another.
    form->EditLimits();
    EXPECT_EQ(form->LimitsForm(), dialog);
    // Cancel stores nothing, so the temperature limits stay at their default and the graph draws
    // none.
    QTest::mouseClick(dialog->CancelCommand(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !form->LimitsForm(); }));
    EXPECT_EQ(LoadSeriesLimits(Class_DataKind(DataKindCode::TempC)), SeriesLimits{});
    EXPECT_FALSE(form->Graph()->Limits(1).Any());
}

TEST_F(DataFormLimitsTest, TheGraphsMenuOpensTheDialogAndALimitOutsideTheViewDrawsNothing)
{
    DataForm *form = Open(MakeDownload(60));
    // A right click on a strip pops the menu up (a right drag would still zoom).
    QWidget *strip = form->Graph()->GraphPicture(1);
    // The click hits the centre of strip 1.
    QTest::mouseClick(strip, Qt::RightButton, {}, strip->rect().center());
    // The menu appears as the application's active popup, so the test polls for it.
    ASSERT_TRUE(RunUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    EXPECT_EQ(menu->objectName(), QStringLiteral("GraphContextMenu"));
    // The limits action is a child of the graph, found by object name, and must be among the
    // menu's entries.
    auto *limits = form->Graph()->findChild<QAction *>(QStringLiteral("GraphLimitsAction"));
    ASSERT_TRUE(limits && menu->actions().contains(limits));
    EXPECT_EQ(limits->text(), QStringLiteral("上限・下限..."));
    limits->trigger();
    // The popup is closed explicitly after the action has been triggered.
    menu->close();
    ASSERT_TRUE(RunUntil([&] { return form->LimitsForm() && form->LimitsForm()->isVisible(); }));
    // reject closes the dialog without storing anything.
    form->LimitsForm()->reject();

    // Far above the shown range: no line, and the curve is drawn as before.
    const QImage before = form->Graph()->GraphPicture(1)->canvas;
    // SetLimits takes one SeriesLimits per series. An upper limit of 2000 is far above the plotted
    // temperatures of about 20 to 25.
    form->Graph()->SetLimits({SeriesLimits{std::nullopt, 2000.0}});
    EXPECT_TRUE(LimitRows(form, 1).empty());
    // The canvas must match the earlier picture pixel for pixel, so the curve is unchanged.
    EXPECT_EQ(form->Graph()->GraphPicture(1)->canvas, before);
}

TEST_F(DataFormLimitsTest, TheStatisticsTabFollowsARealTimeRun)
{
    // A real-time set that starts with no records.
    auto real = MakeSet(DataFormTypeCode::RealTime, {11}, 0, [](int, int) { return 0.0; });
    DataForm *form = Open(real);
    EXPECT_EQ(form->MainTabStrip()->tabText(2), QStringLiteral("統計"));
    // An empty list leaves no series with a limit.
    form->Graph()->SetLimits({});
    // Each call appends one reading through DataAdd, which is the call that notifies the window's
    // views.
    auto add = [&](double value) {
        auto one = MakeSet(DataFormTypeCode::RealTime, {11}, 1, [value](int, int) { return value; });
        real->DataAdd(*one);
    };
    // Hidden: the figures follow, the texts wait for the tab to be shown.
    add(21);
    add(23);
    // Count and maximum follow the readings even while the tab is hidden.
    EXPECT_EQ(form->Statistics()->Statistics(1).count, 2);
    EXPECT_DOUBLE_EQ(form->Statistics()->Statistics(1).max, 23);
    // SelectTab counts from 1, so 3 is the tab at index 2, which is the statistics tab.
    form->SelectTab(3);
    ASSERT_TRUE(RunUntil([&] { return form->Statistics()->isVisible(); }));
    // The maximum of 23 is followed by its record's time. The mean is (21 + 23) / 2 = 22.00.
    EXPECT_EQ(Cell(form, StatisticsRow::Max, 1), QStringLiteral("23.00  2024/05/01 10:00:00"));
    EXPECT_EQ(Cell(form, StatisticsRow::Mean, 1), QStringLiteral("22.00"));
    EXPECT_FALSE(Cell(form, StatisticsRow::Mkt, 1).isEmpty());
    // Shown: each reading updates the table at once.
    add(30);
    EXPECT_EQ(Cell(form, StatisticsRow::Max, 1).left(5), QStringLiteral("30.00"));
    // (21 + 23 + 30) / 3 = 74 / 3 ≈ 24.667, shown as 24.67.
    EXPECT_EQ(Cell(form, StatisticsRow::Mean, 1), QStringLiteral("24.67"));
}

} // namespace

TEST_F(DataFormLimitsTest, TabFollowsReadingOrderInTheLimitsDialog)
{
    // Ticking both checks enables the value boxes, so the tab chain must hold more than four
    // stops.
    DataForm *form = Open(MakeDownload(100));
    QTest::mouseClick(form->LimitsCommand(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return form->LimitsForm() && form->LimitsForm()->isVisible(); }));
    Form_Limits *dialog = form->LimitsForm();
    dialog->UpperCheck(1)->setChecked(true);
    dialog->LowerCheck(1)->setChecked(true);
    EXPECT_GT(TabChain(dialog).size(), 4u);
    // ReadingOrderFaults lists the places where the tab order departs from reading order. Joined,
    // the list must be empty.
    EXPECT_EQ(ReadingOrderFaults(dialog).join(u',').toStdString(), "");
    dialog->reject();
}
