/*
 * Drives the print dialog the way the data window opens it, always printing to a PDF file and
 * reading the result back as text, page counts and words through the print_test_support helpers.
 * Dialog bundles a FakeUi that answers the save question with savePath, the form, and a temporary
 * folder; Prepare, choosing the PDF printer and show all happen before any button is clicked. Page
 * counts are checked against the layout code's own estimate from PlanList and EstimateListPages,
 * so the dialog's page label, its EstimatedPages and the real PDF must agree. The two PrintLayout
 * tests call PrintToPdfFile directly, without the dialog.
 */
#include "print_test_support.h"
#include "support/temp_settings.h"
#include "data/series_limits.h"
#include "data/data_kind.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "printing/print_layout.h"
#include "printing/print_out_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QBuffer>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace printtest;
using printing::PrintKind;

namespace {

// Temperature, humidity and dew point: the three series most tests here record.
const std::vector<int> kTH{DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC};

// The date MakeSet is expected to give a record. Record 1 is at 2024/05/01 10:00:00, and each
// later record adds one kMinuteDays step.
QString RecordDate(int record)
{
    return FormatDate(DateSerial(2024, 5, 1, 10, 0, 0) + (record - 1) * kMinuteDays, u"yyyy/mm/dd hh:nn:ss");
}

// A dialog prepared as the data window opens it, with the PDF entry chosen.
struct Dialog {
    FakeUi ui;
    // Members are built in declaration order, so ui exists before the form receives it and is
    // destroyed after the form.
    PrintOutForm form{ui};
    QTemporaryDir dir;

    // Tab 1 is the graph printout and tab 2 the list, as the tests below use them. The strips are
    // only passed for the graph.
    Dialog(int tab, const std::shared_ptr<Class_AllData> &data, std::vector<printing::GraphStrip> strips = {})
    {
        form.Prepare(tab, std::move(strips), std::move(data));
        EXPECT_TRUE(form.SelectPrinter(PrintOutForm::PdfPrinterName()));
        form.show();
    }
    QString Path(const QString &name = QStringLiteral("out.pdf")) const { return dir.filePath(name); }
    // Prints to `path` through the OK button; true when the dialog closed accepted.
    bool PrintTo(const QString &path)
    {
        ui.savePath = path;
        form.OKCommand()->click();
        // A cancelled or failed run leaves the dialog open, so success needs both the accepted
        // result and the hidden dialog.
        return form.result() == QDialog::Accepted && !form.isVisible();
    }
};

// The pages the list of records from..to takes on PDF paper after `infoLines` lines.
int ListPages(const Class_AllData &data, int from, int to, int infoLines)
{
    const printing::PageGeometry page = printing::PdfPageGeometry();
    // The records from..to count to - from + 1. infoLines lines of information come before them on
    // the first page.
    return printing::EstimateListPages(page, printing::PlanList(page, data, from, to), to - from + 1, infoLines);
}

// Records that fill the first page of a list without information, all blocks of it.
int FirstPageRecords(const Class_AllData &data)
{
    const printing::PageGeometry page = printing::PdfPageGeometry();
    const printing::ListPlan plan = printing::PlanList(page, data, 1, data.size());
    // RowsBelow, taken from the top margin plus one block gap, gives the rows per block on a page
    // without information. Multiplying by the blocks side by side gives the records the first page
    // holds.
    return plan.blocks * plan.RowsBelow(printing::kTopMargin + printing::kBlockGap, page);
}

} // namespace

TEST(PrintOutForm, OpensOnTheListWithTheFirstHundredRecordsAndPrintsExactlyThem)
{
    const auto data = MakeSet(250, kTH);
    // Tab 2 opens the list frame with the graph frame hidden.
    Dialog d(2, data);
    EXPECT_TRUE(d.form.PrintFrame(2)->isVisible());
    EXPECT_FALSE(d.form.PrintFrame(1)->isVisible());
    EXPECT_EQ(d.form.ListStartCombo()->count(), 250);
    EXPECT_EQ(d.form.ListStartCombo()->currentText(), QStringLiteral("1 - ") + RecordDate(1));
    // The end defaults to record 100 even though 250 are recorded.
    EXPECT_EQ(d.form.ListEndCombo()->currentText(), QStringLiteral("100 - ") + RecordDate(100));
    EXPECT_EQ(d.form.PrinterCombo()->itemText(d.form.PrinterCombo()->count() - 1), QStringLiteral("PDF ファイル"));
    EXPECT_TRUE(d.form.windowTitle().startsWith(QStringLiteral("印刷   (ダウンロードデータ")));
    // The estimate is taken with the information block's current line count as infoLines, as the
    // dialog does.
    EXPECT_EQ(d.form.ListAllPageNumLabel()->text(),
              QStringLiteral("約 %1 ﾍﾟｰｼﾞ").arg(ListPages(*data, 1, 100, d.form.InfoText()->document()->blockCount())));

    ASSERT_TRUE(d.PrintTo(d.Path()));
    // The proposed file name joins the recognition name ROOM1 with the first record's date and
    // time as yymmdd_hhnnss.
    EXPECT_EQ(d.ui.proposedName, QStringLiteral("ROOM1_240501_100000.pdf"));
    EXPECT_EQ(d.form.PrintProgressPicture()->Percent(), 100);
    const QString text = PdfText(d.Path());
    QStringList expected;
    for (int r = 1; r <= 100; ++r)
        expected << QString::number(r);
    // Exactly 1..100 in order means no record past the end combo's choice was printed.
    EXPECT_EQ(RecordLines(text), expected);
    EXPECT_TRUE(text.contains(Norm(QStringLiteral("番号"))));
    EXPECT_FALSE(text.contains(RecordDate(101)));
    // Every page repeats the header, and so does every block of columns beside another.
    const int pages = PdfPages(d.Path());
    EXPECT_EQ(pages, d.form.EstimatedPages());
    // More than once per page, because the statistics in the information block name the series
    // too.
    EXPECT_GT(text.count(Norm(QStringLiteral("温度[℃]"))), pages); // headers + statistics
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(PdfText(d.Path(), p, p).contains(Norm(QStringLiteral("番号")))) << p;
}

TEST(PrintOutForm, SavedLimitsAddTheirLinesToTheListAndTheGraphInformation)
{
    TempSettings settings;
    // Limits of 20 to 24 for Celsius temperature are saved into the temporary settings before the
    // set and dialog are made, so the information block includes them.
    SaveSeriesLimits(Class_DataKind(DataKindCode::TempC), {20.0, 24.0});
    // 20, 25, 21, 25, 19, 19 one a minute: 25 twice apart, 19 twice together.
    const auto data = MakeSet(6, {DataKindCode::TempC, DataKindCode::Humidity}, [](int series, int record) {
        static const double t[] = {0, 20, 25, 21, 25, 19, 19};
        return series == 1 ? t[record] : 50.0;
    });
    // With a one-minute interval, two points above a limit count as 00:02:00 of excess.
    data->HardStatus.HARDSTAT_REC_INTERVAL_VAL = 1;
    data->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::MINUTE;
    // Worked from 20, 25, 21, 25, 19, 19. Above 24: records 2 and 4, split by 21, give 2 points
    // and 2 occurrences. Below 20: records 5 and 6 together give 2 points and 1 occurrence. In
    // range: 20 and 21 give 2 of 6 = 33.3%. Average: 129 / 6 = 21.50.
    const QStringList limitLines{QStringLiteral("   MKT 21.87"), QStringLiteral("   上限 24.00"),
                                 QStringLiteral("   下限 20.00"), QStringLiteral("   上限超過 2点  0日 00:02:00  2回"),
                                 QStringLiteral("   下限超過 2点  0日 00:02:00  1回"), QStringLiteral("   範囲内 33.3%")};

    Dialog list(2, data);
    const QString listInfo = list.form.InfoText()->toPlainText();
    // The limit lines follow the average line directly. They are followed by the blank lines that
    // separate them from the humidity section.
    EXPECT_TRUE(listInfo.contains(QStringLiteral("   平均 21.50\n") + limitLines.join(u'\n') + QStringLiteral("\n\n\n湿度")))
        << listInfo.toStdString();
    ASSERT_TRUE(list.PrintTo(list.Path()));
    // pdftotext keeps single blanks between words.
    const QString listText = PdfText(list.Path()).simplified();
    for (const QString &line : limitLines)
        EXPECT_TRUE(listText.contains(Norm(line).simplified())) << line.toStdString() << "\n" << listText.toStdString();

    // The graph printout: the same lines under the series' title, none for the humidity.
    Dialog graph(1, data, {printing::GraphStrip(), printing::GraphStrip()});
    const QString graphInfo = graph.form.InfoText()->toPlainText();
    // In the graph information the series title comes right before its statistics. Humidity has no
    // limits and so adds nothing after them, which makes the text end with the limit lines.
    EXPECT_TRUE(graphInfo.endsWith(QStringLiteral("\n\n温度[℃]\n") + limitLines.join(u'\n'))) << graphInfo.toStdString();
    ASSERT_TRUE(graph.PrintTo(graph.Path()));
    const QString graphText = PdfText(graph.Path()).simplified();
    EXPECT_TRUE(graphText.contains(Norm(QStringLiteral("温度[℃] MKT 21.87 上限 24.00 下限 20.00 上限超過 2点 0日 00:02:00 2回"))))
        << graphText.toStdString();
    EXPECT_FALSE(graphText.contains(QStringLiteral("湿度")));
}

TEST(PrintOutForm, OnePageListHasNoPageNumberAndTwoPagesCarryOneAndTwo)
{
    {
        Dialog d(2, MakeSet(20, kTH));
        // Without information, 20 records fit on one page, and a single page carries no page
        // number.
        d.form.InfoCheck()->setChecked(false);
        ASSERT_TRUE(d.PrintTo(d.Path()));
        EXPECT_EQ(PdfPages(d.Path()), 1);
        EXPECT_EQ(RecordLines(PdfText(d.Path())).size(), 20);
        EXPECT_TRUE(NumberOnlyLines(PdfText(d.Path())).isEmpty());
    }
    {
        // The 1000-record set only measures the first page's capacity. Five records past it must
        // spill onto a second page.
        const int records = FirstPageRecords(*MakeSet(1000, kTH)) + 5;
        Dialog d(2, MakeSet(records, kTH));
        d.form.InfoCheck()->setChecked(false);
        // The end combo defaults to record 100, so it is moved to the last record to print them
        // all.
        d.form.ListEndCombo()->setCurrentIndex(records - 1);
        EXPECT_EQ(d.form.EstimatedPages(), 2);
        ASSERT_TRUE(d.PrintTo(d.Path()));
        ASSERT_EQ(PdfPages(d.Path()), 2);
        EXPECT_EQ(NumberOnlyLines(PdfText(d.Path(), 1, 1)), QStringList{QStringLiteral("1")});
        EXPECT_EQ(NumberOnlyLines(PdfText(d.Path(), 2, 2)), QStringList{QStringLiteral("2")});
        EXPECT_EQ(RecordLines(PdfText(d.Path())).size(), records);
    }
}

TEST(PrintOutForm, RangeListsStayCoupledAndRebuildTheStatistics)
{
    const auto data = MakeSet(250, kTH);
    Dialog d(2, data);
    // Index 149 is record 150, past the default end of 100.
    d.form.ListStartCombo()->setCurrentIndex(149); // after the end: the end follows
    EXPECT_EQ(d.form.ListEndCombo()->currentIndex(), 149);
    d.form.ListEndCombo()->setCurrentIndex(9); // before the start: the start follows
    EXPECT_EQ(d.form.ListStartCombo()->currentIndex(), 9);
    d.form.ListEndCombo()->setCurrentIndex(19);
    // An end that is not before the start leaves the start where it is.
    EXPECT_EQ(d.form.ListStartCombo()->currentIndex(), 9);
    // Typed text gives way to the block of the new range.
    d.form.InfoText()->setPlainText(QStringLiteral("typed"));
    d.form.ListEndCombo()->setCurrentIndex(20);
    // Indices 9 and 20 are records 10 and 21. The block is rebuilt for exactly that range,
    // replacing the typed text.
    EXPECT_EQ(d.form.InfoText()->toPlainText(), printing::BuildInfoText(*data, PrintKind::List, 10, 21));
    EXPECT_EQ(d.form.EstimatedPages(), ListPages(*data, 10, 21, d.form.InfoText()->document()->blockCount()));
}

TEST(PrintOutForm, InformationBlockAndStatisticsKeepTheEarliestExtreme)
{
    TempSettings settings; // no saved limits
    // Series 1: 20, 25, 21, 25, 19, 19 (maximum twice, minimum twice); series 2 constant.
    const auto data = MakeSet(6, {DataKindCode::TempC, DataKindCode::Humidity}, [](int series, int record) {
        static const double t[] = {0, 20, 25, 21, 25, 19, 19};
        return series == 1 ? t[record] : 50.0;
    });
    Dialog d(2, data);
    const QStringList lines = d.form.InfoText()->toPlainText().split(u'\n');
    // Of equal extremes, the earliest is kept. The maximum 25 is at record 2, not 4. The minimum
    // 19 is at record 5, not 6. For the constant humidity, both are at record 1. Each extreme line
    // ends with a blank after its date.
    const QStringList expected{
        data->GetDataFormCaption(), QString(), QStringLiteral("認識名称 ROOM1"), QString(),
        QStringLiteral("先頭記録日時 ") + RecordDate(1), QStringLiteral("最終記録日時 ") + RecordDate(6),
        QStringLiteral("記録間隔 ") + data->HardStatus.INFOMATION_REC_INTERVAL(), QStringLiteral("記録点数 6点"),
        QStringLiteral("印刷範囲 1 - ") + RecordDate(1) + QStringLiteral(" から 6 - ") + RecordDate(6) + QStringLiteral(" (6点)"),
        QString(), QStringLiteral("機種名 VN480-TH"), QStringLiteral("ﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ v1.05"), QString(), QString(),
        QStringLiteral("温度[℃]"), QStringLiteral("   最高 25.00 - ") + RecordDate(2) + u' ',
        QStringLiteral("   最低 19.00 - ") + RecordDate(5) + u' ', QStringLiteral("   平均 21.50"),
        QStringLiteral("   MKT 21.87"), QString(), QString(),
        QStringLiteral("湿度[%RH]"), QStringLiteral("   最高 50.00 - ") + RecordDate(1) + u' ',
        QStringLiteral("   最低 50.00 - ") + RecordDate(1) + u' ', QStringLiteral("   平均 50.00")};
    EXPECT_EQ(lines, expected);

    ASSERT_TRUE(d.PrintTo(d.Path()));
    const QString text = PdfText(d.Path());
    // Only non-blank lines are looked for, and trimmed, since the leading indent is not kept in
    // the extracted text.
    for (const QString &line : expected) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(text.contains(Norm(line.trimmed()))) << line.toStdString();
        }
    }
    EXPECT_EQ(RecordLines(text).size(), 6);
}

TEST(PrintOutForm, MissingValuesArePrintedEmptyAndLeftOutOfTheStatistics)
{
    // Series 1: missing, 20, missing, 25; series 2 missing throughout.
    const auto data = MakeSet(4, {DataKindCode::TempC, DataKindCode::Humidity}, [](int series, int record) {
        // The statistics come from 20 and 25 alone. That gives an average of 22.50, the maximum at
        // record 4 and the minimum at record 2. The missing readings are not counted as values.
        static const double t[] = {0, kMissingValue, 20, kMissingValue, 25};
        return series == 1 ? t[record] : kMissingValue;
    });
    Dialog d(2, data);
    const QStringList lines = d.form.InfoText()->toPlainText().split(u'\n');
    const QStringList expected{QStringLiteral("温度[℃]"), QStringLiteral("   最高 25.00 - ") + RecordDate(4) + u' ',
                               QStringLiteral("   最低 20.00 - ") + RecordDate(2) + u' ', QStringLiteral("   平均 22.50"),
                               QStringLiteral("   MKT 22.83"), QString(), QString(), QStringLiteral("湿度[%RH]")};
    ASSERT_GE(lines.size(), expected.size());
    // Only the tail is compared. The humidity section, with no values at all, ends the text with
    // its title and no statistics lines.
    EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected);
}

TEST(PrintOutForm, UncheckedInformationDisablesTheTextAndPrintsNoBlock)
{
    const auto data = MakeSet(30, kTH);
    Dialog d(2, data);
    // Line count with the block shown, to compare with the estimate after unchecking.
    const int withInfo = d.form.InfoText()->document()->blockCount();
    d.form.ListEndCombo()->setCurrentIndex(29);
    const int before = d.form.EstimatedPages();
    d.form.InfoCheck()->click();
    EXPECT_FALSE(d.form.InfoText()->isEnabled());
    // Once unchecked, the estimate counts zero information lines, while the earlier one counted
    // all of them.
    EXPECT_EQ(d.form.EstimatedPages(), ListPages(*data, 1, 30, 0));
    EXPECT_EQ(before, ListPages(*data, 1, 30, withInfo));
    ASSERT_TRUE(d.PrintTo(d.Path()));
    const QString text = PdfText(d.Path());
    EXPECT_FALSE(text.contains(Norm(QStringLiteral("認識名称"))));
    EXPECT_FALSE(text.contains(Norm(QStringLiteral("最高"))));
    EXPECT_EQ(RecordLines(text).size(), 30);
}

TEST(PrintOutForm, LongTitleIsCutToItsColumn)
{
    const auto data = MakeSet(3, {DataKindCode::TempC});
    Class_DataKind kind;
    // A 40-character title with its unit last, too wide for its column, so the cut must drop the
    // [mA] at the end.
    kind.title_(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij[mA]"));
    data->DataValue(1)->SUB_DATA_KIND(kind);
    Dialog d(2, data);
    d.form.InfoCheck()->setChecked(false);
    ASSERT_TRUE(d.PrintTo(d.Path()));
    const QString text = PdfText(d.Path());
    // If the extracted text starts with a blank line, the first non-empty line is taken as the
    // header.
    const QString header = text.section(u'\n', 0, 0).trimmed().isEmpty()
                               ? text.split(u'\n', Qt::SkipEmptyParts).value(0)
                               : text.section(u'\n', 0, 0);
    EXPECT_TRUE(header.contains(QStringLiteral("ABCDEF"))) << header.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("[mA]")));
    EXPECT_TRUE(header.contains(Norm(QStringLiteral("備考"))));

    // The cut: the longest prefix below the width, one character at the least.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QFontMetricsF metrics(printing::PrintFont(), &writer);
    const double perMm = writer.logicalDpiX() / 25.4;
    // At 25 mm the cut must be narrower than the width, and one more character must reach or pass
    // it: the longest prefix that fits.
    const QString cut = printing::FitTextToWidth(kind.title_(), 25, metrics, perMm);
    EXPECT_LT(metrics.horizontalAdvance(cut), 25 * perMm);
    EXPECT_GE(metrics.horizontalAdvance(kind.title_().left(cut.size() + 1)), 25 * perMm);
    // At 0.1 mm no character fits, yet one is kept, so a title is never printed empty.
    EXPECT_EQ(printing::FitTextToWidth(QStringLiteral("温度"), 0.1, metrics, perMm), QStringLiteral("温"));
}

TEST(PrintOutForm, OneRecordSet)
{
    const auto data = MakeSet(1, kTH);
    Dialog d(2, data);
    // With a single record, both combos start and end at index 0.
    EXPECT_EQ(d.form.ListStartCombo()->currentIndex(), 0);
    EXPECT_EQ(d.form.ListEndCombo()->currentIndex(), 0);
    EXPECT_TRUE(d.form.InfoText()->toPlainText().contains(QStringLiteral("   平均 ")));
    ASSERT_TRUE(d.PrintTo(d.Path()));
    EXPECT_EQ(RecordLines(PdfText(d.Path())), QStringList{QStringLiteral("1")});
}

TEST(PrintOutForm, CancelledFileDialogPrintsNothingAndKeepsTheDialog)
{
    Dialog d(2, MakeSet(10, kTH));
    // With savePath empty, the save question gets no file.
    d.ui.savePath.clear();
    d.form.OKCommand()->click();
    // The save question was asked once and nothing else happened: no message, no file, and the
    // dialog stays ready.
    EXPECT_EQ(d.ui.saveAsked, 1);
    EXPECT_TRUE(d.form.isVisible());
    EXPECT_TRUE(d.form.OKCommand()->isEnabled());
    EXPECT_TRUE(d.ui.messages.isEmpty());
    EXPECT_TRUE(QDir(d.dir.path()).isEmpty());
    // Still usable: the next try prints.
    ASSERT_TRUE(d.PrintTo(d.Path()));
    EXPECT_EQ(PdfPages(d.Path()), 1);
}

TEST(PrintOutForm, CancelWhilePrintingStopsTheRunAndLeavesNothing)
{
    // Some hundred pages: the run checks for the cancel every hundred records.
    Dialog d(2, MakeSet(20000, kTH));
    // The last index selects all 20000 records, enough pages for the run to still be going when
    // the cancel arrives.
    d.form.ListEndCombo()->setCurrentIndex(d.form.ListEndCombo()->count() - 1);
    bool wasEnabled = false;
    int progressAtCancel = -1;
    // A zero-delay single shot fires only when events are processed, which the print run does
    // while going, so it sees the form mid-run before clicking Cancel.
    QTimer::singleShot(0, &d.form, [&] {
        wasEnabled = d.form.Printing() && d.form.CancelCommand()->isEnabled();
        progressAtCancel = d.form.PrintProgressPicture()->isVisible() ? 1 : 0;
        d.form.CancelCommand()->click();
    });
    // A cancelled run is not accepted, so PrintTo returns false. The folder must stay empty: no
    // partial file.
    EXPECT_FALSE(d.PrintTo(d.Path()));
    EXPECT_TRUE(wasEnabled);
    EXPECT_EQ(progressAtCancel, 1);
    EXPECT_FALSE(d.form.Printing());
    EXPECT_TRUE(d.form.isVisible());
    EXPECT_TRUE(d.form.OKCommand()->isEnabled());
    EXPECT_FALSE(d.form.PrintProgressPicture()->isVisible());
    EXPECT_TRUE(d.ui.messages.isEmpty());
    EXPECT_TRUE(QDir(d.dir.path()).isEmpty());
}

TEST(PrintOutForm, UnwritablePdfPathEndsWithAMessageAndLeavesNothing)
{
    Dialog d(2, MakeSet(10, kTH));
    // A plain file used as a folder in a path, and a folder with a .pdf name, give two failures
    // besides the missing folder.
    QFile blocker(d.Path(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir().mkpath(d.Path(QStringLiteral("folder.pdf"))));
    // Each failure says why.
    const std::pair<QString, QString> cases[] = {
        {d.Path(QStringLiteral("missing/out.pdf")),
         QStringLiteral("フォルダ「%1」がありません").arg(d.Path(QStringLiteral("missing")))},
        {d.Path(QStringLiteral("plain-file/out.pdf")),
         QStringLiteral("「%1」はフォルダではありません").arg(d.Path(QStringLiteral("plain-file")))},
        {d.Path(QStringLiteral("folder.pdf")), QStringLiteral("同じ名前のフォルダがあります")},
    };
    for (const auto &[path, why] : cases) {
        d.ui.messages.clear();
        d.ui.titles.clear();
        EXPECT_FALSE(d.PrintTo(path)) << path.toStdString();
        // Exactly one message per failure. It starts with the common line, then the reason, and is
        // titled with the application name.
        EXPECT_EQ(d.ui.messages, QStringList{QStringLiteral("印刷できませんでした\n") + why});
        EXPECT_EQ(d.ui.titles, QStringList{AppName()});
        EXPECT_TRUE(d.form.isVisible());
        EXPECT_TRUE(d.form.OKCommand()->isEnabled());
        EXPECT_FALSE(d.form.PrintProgressPicture()->isVisible());
    }
    // Only the two obstacles remain in the folder: none of the three attempts left a partial PDF.
    EXPECT_EQ(QDir(d.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{QStringLiteral("folder.pdf"), QStringLiteral("plain-file")}));
    EXPECT_TRUE(QDir(d.Path(QStringLiteral("folder.pdf"))).isEmpty());
}

TEST(PrintLayout, FolderRemovedWhilePrintingLeavesNoFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto data = MakeSet(300, kTH);
    printing::PrintRequest request;
    request.from = 1;
    request.to = 300;
    request.infoText = printing::BuildInfoText(*data, PrintKind::List, 1, 300);
    printing::PrintCallbacks callbacks;
    bool removed = false;
    // pendingEvents is called during the run. The first call deletes the target folder, so the run
    // must report failure and leave no out.pdf behind.
    callbacks.pendingEvents = [&] {
        if (!removed)
            removed = QDir(folder).removeRecursively();
    };
    EXPECT_FALSE(printing::PrintToPdfFile(folder + QStringLiteral("/out.pdf"), *data, request, callbacks));
    EXPECT_TRUE(removed);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/out.pdf")));
    // An existing file is replaced only by a complete printout.
    const QString path = dir.filePath(QStringLiteral("keep.pdf"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(printing::PrintToPdfFile(path, *data, request));
    // The page count of a complete printout with its information lines shows that keep.pdf now
    // holds the new output, not the three old bytes.
    EXPECT_EQ(PdfPages(path), ListPages(*data, 1, 300, static_cast<int>(request.infoText.split(u'\n').size())));
}

TEST(PrintLayout, InformationLongerThanAPageContinuesOnTheNext)
{
    QTemporaryDir dir;
    const auto data = MakeSet(5, kTH);
    printing::PrintRequest request;
    request.to = 5;
    QStringList lines;
    // 80 lines, more than one page holds, so the information continues on page 2.
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("info line %1").arg(i);
    request.infoText = lines.join(u'\n');
    const QString path = dir.filePath(QStringLiteral("info.pdf"));
    ASSERT_TRUE(printing::PrintToPdfFile(path, *data, request));
    ASSERT_GE(PdfPages(path), 2);
    const QString all = PdfText(path);
    for (int i = 1; i <= 80; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("info line %1\n").arg(i)) ||
                    all.contains(QRegularExpression(QStringLiteral("info line %1\\s").arg(i))))
            << i;
    EXPECT_FALSE(PdfText(path, 2, 2).contains(QStringLiteral("info line 1\n")));
    EXPECT_TRUE(PdfText(path, 2, 0).contains(QStringLiteral("info line 80")));
    // A multi-page list: every page numbered.
    EXPECT_FALSE(NumberOnlyLines(PdfText(path, 1, 1)).isEmpty());
}
