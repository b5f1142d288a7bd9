// The data list: columns and cell texts, the order reversal on the first header, rows that
// follow the data set's additions, and the fill progress.

#include "data_view_fixture.h"

#include "views/control_data_list.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace data_view_test;

namespace {

// Reads the display text of one model cell: data() with its default role, converted to a string.
QString Cell(const Control_DataList &list, int row, int column)
{
    const auto *m = list.Model();
    return m->data(m->index(row, column)).toString();
}

// Collects the horizontal header text of every column the model reports, from left to right.
QStringList Headers(const Control_DataList &list)
{
    QStringList out;
    for (int c = 0; c < list.Model()->columnCount(); ++c)
        out << list.Model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// The header must be shown and laid out for this to land on the right section.
void ClickHeader(Control_DataList &list, int section)
{
    QHeaderView *h = list.DataListView()->horizontalHeader();
    // The point is 5 pixels inside the section's left edge at mid-height, in the header viewport's
    // coordinates, which are also the coordinates sectionViewportPosition uses.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
}

QImage HeaderPicture(const Control_DataList &list)
{
    // The decoration of the first header is turned into a QImage so that tests compare pictures
    // pixel by pixel rather than pixmap handles.
    return list.Model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().toImage();
}

TEST(ControlDataList, ColumnsAndCellTexts)
{
    // Two series and three records: series 0 holds 23.456 + k and series 1 holds 45.6 - k, so the
    // first row reads 23.456 and 45.6.
    auto set = MakeSet(DataFormTypeCode::Download, {11, 13}, 3,
                       [](int k, int s) { return s == 0 ? 23.456 + k : 45.6 - k; });
    // DataValue(1) is the temperature series and DataValue(2) the humidity: record 2 gets a
    // temperature alarm, and record 3 gets both a humidity alarm and a temperature alarm. An upper
    // and a lower alarm add the same remark.
    set->DataValue(1)->SetAlarmUpper(2);
    set->DataValue(2)->SetAlarmLower(3);
    set->DataValue(1)->SetAlarmUpper(3);
    Control_DataList list;
    list.resize(800, 400);
    list.show();
    list.SetData(set);
    // The columns are the number, the date, one column per series titled by its kind and unit, and
    // the remarks.
    EXPECT_EQ(Headers(list), (QStringList{"番号", "日時", "温度[℃]", "湿度[%RH]", "備考"}));
    Control_DataList fahrenheit;
    // Different kind codes change the series titles and units without changing the surrounding
    // columns.
    fahrenheit.SetData(MakeSet(DataFormTypeCode::Download, {12, 15}, 1, [](int, int) { return 70.0; }));
    EXPECT_EQ(Headers(fahrenheit), (QStringList{"番号", "日時", "温度[°F]", "露点[°F]", "備考"}));
    // Checked first so the cell reads below never fall outside the model.
    ASSERT_EQ(list.Model()->rowCount(), 3);
    EXPECT_EQ(Cell(list, 0, 0), "1");
    // Consecutive records are one minute apart, as rows 0 and 1 show.
    EXPECT_EQ(Cell(list, 0, 1), "2024/05/01 10:00:00");
    EXPECT_EQ(Cell(list, 1, 1), "2024/05/01 10:01:00");
    // Values are shown with two decimals, rounded: 23.456 becomes "23.46" and 45.6 becomes
    // "45.60".
    EXPECT_EQ(Cell(list, 0, 2), "23.46");
    EXPECT_EQ(Cell(list, 0, 3), "45.60");
    // Record 1 has no alarm, so its remarks are empty. Each alarmed series adds its title followed
    // by a space, in series order.
    EXPECT_EQ(Cell(list, 0, 4), "");
    EXPECT_EQ(Cell(list, 1, 4), "ｱﾗｰﾑ  温度[℃] ");
    EXPECT_EQ(Cell(list, 2, 4), "ｱﾗｰﾑ  温度[℃] 湿度[%RH] ");
    // Widths in twips: 1000 for the number and each value, 2000 for date and remarks; the date
    // column at least wide enough for a whole date in the list's font.
    QHeaderView *h = list.DataListView()->horizontalHeader();
    // The tolerance of one pixel covers the rounding when twips are converted to pixels.
    EXPECT_NEAR(h->sectionSize(2), h->sectionSize(0), 1);
    EXPECT_GE(h->sectionSize(1), 2 * h->sectionSize(0) - 1);
    // The 6 extra pixels are the margin the test requires beyond the bare text width.
    EXPECT_GT(h->sectionSize(1), list.DataListView()->fontMetrics().horizontalAdvance(QStringLiteral("2024/05/01 10:00:00")) + 6);
    EXPECT_GE(h->sectionSize(4), 2 * h->sectionSize(3) - 1); // the last column also takes the rest
    // The list is read-only, and only one row at a time can be selected.
    EXPECT_EQ(list.DataListView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list.DataListView()->selectionMode(), QAbstractItemView::SingleSelection);

    // An empty set shows only the headers.
    list.SetData(MakeSet(DataFormTypeCode::RealTime, {11, 13}, 0, [](int, int) { return 0.0; }));
    EXPECT_EQ(list.Model()->columnCount(), 5);
    EXPECT_EQ(list.Model()->rowCount(), 0);
}

TEST(ControlDataList, FirstHeaderReversesTheOrderOthersDoNothing)
{
    auto set = MakeDownload(5);
    Control_DataList list;
    list.resize(800, 400);
    list.show();
    list.SetData(set);
    const QImage ascending = HeaderPicture(list);
    // Ascending order shows the picture that the class itself builds with false, at the size
    // argument 12.
    EXPECT_EQ(ascending, Control_DataList::OrderPicture(false, 12).toImage());
    list.DataListView()->selectRow(1); // record 2
    EXPECT_EQ(Cell(list, 0, 0), "1");

    // In reverse order, row r of n records shows record n - r. With 5 records, row 0 is record 5
    // and row 4 is record 1, so record 2 moves from row 1 to row 3.
    ClickHeader(list, 0);
    EXPECT_TRUE(list.Descending());
    EXPECT_EQ(Cell(list, 0, 0), "5");
    EXPECT_EQ(Cell(list, 0, 1), "2024/05/01 10:04:00");
    EXPECT_EQ(Cell(list, 4, 0), "1");
    EXPECT_EQ(HeaderPicture(list), Control_DataList::OrderPicture(true, 12).toImage());
    EXPECT_NE(HeaderPicture(list), ascending);
    // The selection stays on its record.
    EXPECT_EQ(list.DataListView()->currentIndex().row(), 3);

    // Sections other than the first change neither the order nor the picture.
    for (int section : {1, 2, 4}) {
        ClickHeader(list, section);
        EXPECT_TRUE(list.Descending()) << section;
        EXPECT_EQ(Cell(list, 0, 0), "5") << section;
    }
    // A second click on the first header toggles the order back and restores the ascending picture
    // exactly.
    ClickHeader(list, 0);
    EXPECT_FALSE(list.Descending());
    EXPECT_EQ(Cell(list, 0, 0), "1");
    EXPECT_EQ(HeaderPicture(list), ascending);
}

TEST(ControlDataList, MissingValuesShowEmptyAndTheOrderReversesFromTheKeyboard)
{
    // One series with three records, of which the middle one is missing.
    auto set = MakeSet(DataFormTypeCode::File, {11}, 3, [](int k, int) { return k == 1 ? kMissingValue : 20.0 + k; });
    Control_DataList list;
    list.resize(800, 400);
    list.show();
    list.SetData(set);
    EXPECT_EQ(Cell(list, 0, 2), "20.00");
    // A missing value is shown as an empty cell rather than as a number.
    EXPECT_EQ(Cell(list, 1, 2), "");
    EXPECT_EQ(Cell(list, 2, 2), "22.00");

    // Ctrl+R in the list, also offered in its context menu.
    list.activateWindow();
    // The shortcut only reaches the view when its window is active and the view has focus, hence
    // the wait and the setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.DataListView()->setFocus();
    QTest::keyClick(list.DataListView(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(list.Descending());
    // Three records reversed puts record 3 on top.
    EXPECT_EQ(Cell(list, 0, 0), "3");
    // With ActionsContextMenu, the view's own actions form its context menu. The first of them is
    // the reversal, so triggering it toggles the order back.
    ASSERT_FALSE(list.DataListView()->actions().isEmpty());
    EXPECT_EQ(list.DataListView()->contextMenuPolicy(), Qt::ActionsContextMenu);
    list.DataListView()->actions().constFirst()->trigger();
    EXPECT_FALSE(list.Descending());
}

TEST(ControlDataList, RowsFollowTheDataSetsAdditions)
{
    auto set = MakeDownload(3);
    Control_DataList list;
    list.SetData(set);
    // The rowsInserted arguments are the parent, the first row and the last row.
    QSignalSpy inserted(list.Model(), &QAbstractItemModel::rowsInserted);
    // Appending two records to three gives a single insertion that covers rows 3 through 4.
    set->DataAdd(*MakeDownload(2));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(list.Model()->rowCount(), 5);
    // New records continue the numbering, so the last row shows record 5.
    EXPECT_EQ(Cell(list, 4, 0), "5");

    // In descending order the newest rows come on top.
    list.ReverseOrder();
    // In descending order the single new record is inserted at row 0: six records, with 6 on top
    // and 1 at row 5.
    set->DataAdd(*MakeDownload(1));
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 0);
    EXPECT_EQ(inserted[1][2].toInt(), 0);
    EXPECT_EQ(Cell(list, 0, 0), "6");
    EXPECT_EQ(Cell(list, 5, 0), "1");

    // A rebinding (after a scaling change) starts ascending again and stops following the old set.
    auto other = MakeDownload(2);
    // Rebinding resets the order to ascending and detaches the list from the old set, so growing
    // that set leaves the 2 rows unchanged.
    list.SetData(other);
    EXPECT_FALSE(list.Descending());
    set->DataAdd(*MakeDownload(1));
    EXPECT_EQ(list.Model()->rowCount(), 2);
}

TEST(ControlDataList, ProgressCountsTheRowsTheListShows)
{
    Control_DataList list;
    // Before any data is bound the ratio is 0. Once every record is listed it is a percentage of
    // 100.
    EXPECT_DOUBLE_EQ(list.DataSettingProgressRatio(), 0);
    auto set = MakeSet(DataFormTypeCode::RealTime, {11}, 2500, [](int k, int) { return k; });
    list.SetData(set);
    EXPECT_DOUBLE_EQ(list.DataSettingProgressRatio(), 100);
    // Records appended behind the list's back (no DataAdded yet): 2500 of 10000 listed.
    for (int k = 0; k < 7500; ++k) {
        // The date, the type and the one value column grow in step without DataAdd, so the set
        // holds 10000 records while the list still shows 2500, and 2500 / 10000 × 100 = 25.
        set->RecDate->AddOneData(set->RecDate->BaseValue(1) + k);
        set->DataType->AddOneData(0);
        set->DataValue(1)->AddOneData(k);
    }
    EXPECT_DOUBLE_EQ(list.DataSettingProgressRatio(), 25);
    // Telling the list about the additions lets it catch up to all 10000 records.
    list.AllData_DataAdded();
    EXPECT_DOUBLE_EQ(list.DataSettingProgressRatio(), 100);
    // A set with no records reports 100 rather than 0.
    list.SetData(MakeSet(DataFormTypeCode::RealTime, {11}, 0, [](int, int) { return 0.0; }));
    EXPECT_DOUBLE_EQ(list.DataSettingProgressRatio(), 100);
}

} // namespace
