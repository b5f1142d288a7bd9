// What a printout says, read back from the PDF with pdftotext and compared exactly: the
// information block, the list and its layout.

#include "print_test_support.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "printing/print_layout.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace printtest;

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835; turns PageGeometry and ListPlan lengths
// into the point units of PdfWord boxes.
constexpr double kPointsPerMm = 72 / 25.4;

// Record dates, values of several widths, and a series under an active scaling.
std::shared_ptr<Class_AllData> MixedSet(int records)
{
    const auto data = MakeSet(records, {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::CurrentMilliAmpere},
                              [](int series, int record) {
                                  // Series 1 is −5.25 + 3.5·r (record 9 gives 26.25), series 2 is
                                  // 100 / r (record 9 gives 11.11), and series 3 is 4 + r, so
                                  // values of different widths appear.
                                  return series == 1 ? -5.25 + record * 3.5 : series == 2 ? 100.0 / record : 4.0 + record;
                              });
    auto &kind = data->DataValue(3)->SUB_DATA_KIND();
    // Scaling on the third series makes its heading and values the converted ones, as the
    // information line checked below shows (U 20.00 → 100.00, L 4.00 → 0.00).
    kind.ScalingValue = std::make_shared<ClassScalingValue>();
    kind.ScalingValue->SetData({QStringLiteral("電流"), QStringLiteral("mA"), 20, 4},
                               {QStringLiteral("流量"), QStringLiteral("ﾘｯﾄﾙ"), 100, 0}, true);
    return data;
}

QString Print(const QTemporaryDir &dir, const Class_AllData &data, const printing::PrintRequest &request)
{
    // Every call writes the same file name, so each print in a test replaces the previous one.
    // EXPECT lets the path be returned even when printing failed.
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_TRUE(printing::PrintToPdfFile(path, data, request));
    return path;
}

} // namespace

TEST(PrintText, ListAndInformationReadBackExactly)
{
    QTemporaryDir dir;
    const auto data = MixedSet(4);
    printing::PrintRequest request;
    request.kind = printing::PrintKind::List;
    request.to = 4;
    // The information block is built for exactly the printed range 1..4.
    request.infoText = printing::BuildInfoText(*data, request.kind, 1, 4);

    QStringList expected;
    // Simplified the same way PdfLines simplifies, so only words and their order matter, not
    // spacing.
    for (const QString &line : request.infoText.split(u'\n')) {
        if (!line.simplified().isEmpty())
            expected << line.simplified();
    }
    // The scaling in force is part of the information block.
    EXPECT_TRUE(expected.contains(QStringLiteral("流量[ﾘｯﾄﾙ] 変更済み U 20.00 → 100.00 L 4.00 → 0.00")));
    expected << QStringLiteral("番号 日時 温度[℃] 湿度[%RH] 流量[ﾘｯﾄﾙ] 備考");
    for (int r = 1; r <= 4; ++r) {
        // Each row is number, date-time, then the converted values with two decimals, with the
        // third series already scaled.
        expected << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(r)
                        .arg(FormatDate(data->RecDate->ConvertedValue(r), u"yyyy/mm/dd hh:nn:ss"))
                        .arg(data->DataValue(1)->ConvertedValue(r), 0, 'f', 2)
                        .arg(data->DataValue(2)->ConvertedValue(r), 0, 'f', 2)
                        .arg(data->DataValue(3)->ConvertedValue(r), 0, 'f', 2);
    }
    // Whole-document comparison: an extra, missing or reordered line fails the test.
    EXPECT_EQ(PdfLines(Print(dir, *data, request)), expected);
}

TEST(PrintText, NumbersAreRightAlignedAndTextsLeftAligned)
{
    QTemporaryDir dir;
    const auto data = MixedSet(120);
    printing::PrintRequest request;
    // Without the information block, the list starts right at the top of page 1.
    request.printInfo = false;
    request.to = 120;
    const std::vector<PdfWord> words = PdfWords(Print(dir, *data, request));
    // One page is enough: records 9 and 10 (number and humidity 11.11 / 10.00) and 99 and 100.
    auto row = [&](int record) {
        // All 120 records fall on one day, so every date word matches. The row is therefore found
        // by the record number standing just before a date.
        const QString date = FormatDate(data->RecDate->ConvertedValue(record), u"yyyy/mm/dd");
        // The words of the line that holds the record's number just left of its date.
        std::vector<PdfWord> cells;
        for (const PdfWord &d : words) {
            if (d.text != date)
                continue;
            cells.clear();
            for (const PdfWord &w : words) {
                // Words on the same laid-out line share yMin to within half a point.
                if (w.page == d.page && std::abs(w.yMin - d.yMin) < 0.5)
                    cells.push_back(w);
            }
            std::sort(cells.begin(), cells.end(), [](const PdfWord &x, const PdfWord &y) { return x.xMin < y.xMin; });
            // Blocks of columns side by side share the line: the record's own six words.
            for (std::size_t k = 0; k + 6 <= cells.size(); ++k) {
                if (cells[k].text == QString::number(record) && cells[k + 1].text == date)
                    return std::vector<PdfWord>(cells.begin() + static_cast<std::ptrdiff_t>(k),
                                                cells.begin() + static_cast<std::ptrdiff_t>(k) + 6);
            }
        }
        return std::vector<PdfWord>{};
    };
    // 9 against 100 differ in width in the number, temperature (26.25 / 344.75), humidity (11.11 /
    // 1.00) and scaled columns, which makes the alignment checks below meaningful.
    const std::vector<PdfWord> a = row(9), b = row(100);
    ASSERT_EQ(a.size(), 6u); // number, date, time, three values
    ASSERT_EQ(b.size(), 6u);
    // Worked: −5.25 + 9·3.5 = 26.25 and −5.25 + 100·3.5 = 344.75.
    EXPECT_EQ(a[3].text, QStringLiteral("26.25"));
    EXPECT_EQ(b[3].text, QStringLiteral("344.75"));
    // Record 100 may stand in the next block of columns: positions are compared within the block.
    const printing::PageGeometry page = printing::PdfPageGeometry();
    const printing::ListPlan plan = printing::PlanList(page, *data, 1, 120);
    // Zero when both rows share a block, otherwise the distance between the blocks.
    const double shift = b[1].xMin - a[1].xMin;
    const double pitch = plan.blockPitch * kPointsPerMm;
    // The shift must be a whole number of block pitches; max(pitch, 1) keeps the division defined
    // if the pitch is zero.
    EXPECT_NEAR(shift, pitch * std::round(shift / std::max(pitch, 1.0)), 0.2); // dates start at their column's left
    for (std::size_t c : {0u, 3u, 4u, 5u}) {
        EXPECT_NEAR(a[c].xMax + shift, b[c].xMax, 0.2) << c; // right edges line up
        // Left edges must differ by more than a point because the widths differ, which confirms
        // the right edges match by alignment and not by equal text.
        EXPECT_GT(std::abs(a[c].xMin + shift - b[c].xMin), 1) << c;
    }
}

TEST(PrintText, HeaderNeverRunsIntoTheBottomMargin)
{
    QTemporaryDir dir;
    const auto data = MixedSet(3);
    const printing::PageGeometry page = printing::PdfPageGeometry();
    const double bottom = page.BottomEdge() * kPointsPerMm;
    // Information blocks that end at every distance from the bottom edge, down to none left.
    const int most = static_cast<int>((page.BottomEdge() - printing::kTopMargin - printing::kBlockGap) / page.lineHeight);
    for (int lines = most - 4; lines <= most; ++lines) {
        QStringList info;
        for (int i = 1; i <= lines; ++i)
            info << QStringLiteral("info %1").arg(i);
        printing::PrintRequest request;
        request.to = 3;
        request.infoText = info.join(u'\n');
        const std::vector<PdfWord> words = PdfWords(Print(dir, *data, request));
        int headerPage = 0, firstRecordPage = 0;
        for (const PdfWord &w : words) {
            if (w.text == Lang().Lang_REC_NUMBER_NAME()) {
                if (!headerPage)
                    headerPage = w.page;
                // Every header word, not only the first one, must end above the bottom edge.
                EXPECT_LE(w.yMax, bottom) << lines << " lines";
            }
            if (w.text == QStringLiteral("2024/05/01") && !firstRecordPage)
                firstRecordPage = w.page;
        }
        EXPECT_GT(headerPage, 0) << lines;
        // The header must sit on the same page as the first record, so it is never left alone at a
        // page foot.
        EXPECT_EQ(headerPage, firstRecordPage) << lines << " lines";
    }
}

TEST(PrintText, InformationGivesThePeriodAndTheListItsRange)
{
    QTemporaryDir dir;
    const auto data = MixedSet(120);
    for (const auto kind : {printing::PrintKind::List, printing::PrintKind::Graph}) {
        printing::PrintRequest request;
        request.kind = kind;
        request.from = 11;
        request.to = 20;
        request.infoText = printing::BuildInfoText(*data, kind, 11, 20);
        const QString text = PdfText(Print(dir, *data, request));
        // The period is that of the whole set (records 1 and 120), not of the printed range
        // 11..20.
        const QString first = FormatDate(data->RecDate->ConvertedValue(1), u"yyyy/mm/dd hh:nn:ss");
        const QString last = FormatDate(data->RecDate->ConvertedValue(120), u"yyyy/mm/dd hh:nn:ss");
        EXPECT_TRUE(text.contains(Norm(QStringLiteral("先頭記録日時 ") + first))) << text.toStdString();
        EXPECT_TRUE(text.contains(Norm(QStringLiteral("最終記録日時 ") + last)));
        EXPECT_TRUE(text.contains(Norm(QStringLiteral("記録間隔 ") + data->HardStatus.INFOMATION_REC_INTERVAL())));
        EXPECT_TRUE(text.contains(Norm(QStringLiteral("記録点数 120点"))));
        const QString range = QStringLiteral("印刷範囲 11 - %1 から 20 - %2 (10点)")
                                  .arg(FormatDate(data->RecDate->ConvertedValue(11), u"yyyy/mm/dd hh:nn:ss"),
                                       FormatDate(data->RecDate->ConvertedValue(20), u"yyyy/mm/dd hh:nn:ss"));
        // The range line must appear for the list and must be absent for the graph.
        EXPECT_EQ(text.contains(Norm(range)), kind == printing::PrintKind::List);
    }
}

TEST(PrintText, ListOfThreeSeriesFillsThePageInBlocksOfColumns)
{
    QTemporaryDir dir;
    const auto data = MakeSet(2500, {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC},
                              [](int series, int record) {
                                  return series == 1 ? 23.4 + std::sin(record / 300.0) : series == 2 ? 55 + 15 * std::sin(record / 200.0) : 12.5;
                              });
    printing::PrintRequest request;
    request.to = 2500;
    request.infoText = printing::BuildInfoText(*data, request.kind, 1, 2500);
    const QString path = Print(dir, *data, request);
    const int pages = PdfPages(path);
    // 2500 records of three series must fit in at most 20 pages.
    EXPECT_LE(pages, 20);
    const printing::PageGeometry page = printing::PdfPageGeometry();
    const printing::ListPlan plan = printing::PlanList(page, *data, 1, 2500);
    EXPECT_GE(plan.blocks, 2);
    // The page estimate, given the information block's line count, must match the pages actually
    // produced.
    EXPECT_EQ(pages, printing::EstimateListPages(page, plan, 2500,
                                                 static_cast<int>(request.infoText.split(u'\n').size())));
    // Every record once, in order, and the pages numbered.
    QStringList expected;
    for (int r = 1; r <= 2500; ++r)
        expected << QString::number(r);
    // RecordLines sorts, so this comparison proves each record appears exactly once, with none
    // missing or repeated.
    EXPECT_EQ(RecordLines(PdfText(path)), expected);
    // The last page's only digits-only line is its own page number.
    EXPECT_EQ(NumberOnlyLines(PdfText(path, pages, pages)), QStringList{QString::number(pages)});
    // Both blocks of a full page: the second one's rows start where the first one's end.
    const QStringList second = RecordLines(PdfText(path, 2, 2));
    ASSERT_FALSE(second.isEmpty());
    // Page 2 holds no information block, so it is full: each block carries RowsBelow(kTopMargin)
    // rows.
    EXPECT_EQ(second.size(), plan.blocks * plan.RowsBelow(printing::kTopMargin, page));
}
