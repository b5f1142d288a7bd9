#include "print_test_support.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "printing/graph_print_strips.h"
#include "printing/print_layout.h"
#include "printing/print_out_form.h"
#include "views/control_data_graph.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace printtest;

namespace {

constexpr int kDpi = 100;
int Px(double mm)
{
    return static_cast<int>(std::lround(mm * kDpi / 25.4));
}

bool Dark(QRgb c)
{
    return qGray(c) < 100;
}

// Runs of dark pixels down column x (their first rows).
std::vector<int> DarkRunsDown(const QImage &page, int x)
{
    std::vector<int> runs;
    bool inRun = false;
    for (int y = 0; y < page.height(); ++y) {
        const bool dark = Dark(page.pixel(x, y));
        if (dark && !inRun)
            runs.push_back(y);
        inRun = dark;
    }
    return runs;
}

// A strip of `width` x `height` screen pixels (96 dpi) that paints a dark band, 1 mm high,
// across its middle on the white paper.
printing::GraphStrip Strip(int width, int height)
{
    printing::GraphStrip strip;
    strip.sizeMm = QSizeF(width / 3.78, height / 3.78);
    strip.paint = [](QPainter &p, const QRectF &target) {
        const double mm = p.device()->logicalDpiY() / 25.4;
        p.fillRect(QRectF(target.left(), target.center().y() - mm / 2, target.width(), mm), Qt::black);
    };
    return strip;
}

printing::PrintRequest GraphRequest(std::vector<printing::GraphStrip> strips)
{
    printing::PrintRequest r;
    r.kind = printing::PrintKind::Graph;
    r.printInfo = false;
    r.graphStrips = std::move(strips);
    return r;
}

} // namespace

TEST(GraphPrint, HiddenDewPointGivesTwoFramedPicturesDarkOnWhite)
{
    const auto data = MakeSet(200, {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC});
    SilentUserInterface silent;
    Control_DataGraph graph(silent);
    graph.resize(600, 520); // strips narrower than the 170 mm between the margins
    graph.SetData(data);
    graph.show();
    graph.DispChangeEnableFrag(true);
    graph.DataDispCheckValue(3, 0);
    QTRY_VERIFY_WITH_TIMEOUT(graph.GraphValueSub->Items(3)->SUB_DATA_GRAPH_IMAGE.isNull(), 10000);
    const std::vector<printing::GraphStrip> strips = GraphPrintStrips(graph);
    ASSERT_EQ(strips.size(), 3u);
    ASSERT_TRUE(strips[0].paint);
    ASSERT_TRUE(strips[1].paint);
    EXPECT_FALSE(strips[2].paint);
    // The strips keep their screen size.
    const double widthMm = graph.GraphPicture(1)->width() * 25.4 / graph.logicalDpiX();
    const double heightMm = graph.GraphPicture(1)->height() * 25.4 / graph.logicalDpiY();
    EXPECT_NEAR(strips[0].sizeMm.width(), widthMm, 1e-9);
    EXPECT_NEAR(strips[0].sizeMm.height(), heightMm, 1e-9);
    ASSERT_LT(widthMm, 170);

    FakeUi ui;
    QTemporaryDir dir;
    ui.savePath = dir.filePath(QStringLiteral("graph.pdf"));
    PrintOutForm form(ui);
    form.Prepare(1, strips, data);
    ASSERT_TRUE(form.SelectPrinter(PrintOutForm::PdfPrinterName()));
    EXPECT_FALSE(form.PrintFrame(1)->isHidden());
    EXPECT_TRUE(form.PrintFrame(2)->isHidden());
    form.InfoCheck()->setChecked(false);
    form.show();
    form.OKCommand()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PrintProgressPicture()->Percent(), 100);
    ASSERT_EQ(PdfPages(ui.savePath), 1);

    const QImage page = PdfPage(ui.savePath, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    // Down a column inside the pictures: frame top, curve(s), frame bottom, twice; the
    // first picture starts 5 mm below the top margin, the second 5 mm below the first.
    const int top1 = Px(25);
    const int top2 = Px(25 + heightMm + 5);
    const int left = Px(20);
    const int right = Px(20 + widthMm);
    EXPECT_TRUE(Dark(page.pixel((left + right) / 2, top1)) || Dark(page.pixel((left + right) / 2, top1 + 1)) ||
                Dark(page.pixel((left + right) / 2, top1 - 1)));
    const std::vector<int> frameLeft = DarkRunsDown(page, left);
    ASSERT_FALSE(frameLeft.empty());
    // The left frame edge is dark over both pictures and light in the gap between them.
    for (int y : {top1 + 5, top2 - Px(5) - 5, top2 + 5}) {
        bool dark = false;
        for (int dx = -1; dx <= 1; ++dx)
            dark = dark || Dark(page.pixel(left + dx, y));
        EXPECT_TRUE(dark) << y;
    }
    EXPECT_FALSE(Dark(page.pixel(left, top2 - Px(2.5))));
    EXPECT_FALSE(Dark(page.pixel(left, top2 + Px(heightMm) + Px(2.5))));
    // Inside: mostly white paper with some dark drawing.
    int white = 0;
    int dark = 0;
    int total = 0;
    for (int y = top1 + 3; y < top2 + Px(heightMm) - 3; ++y)
        for (int x = left + 3; x < right - 3; ++x) {
            const QRgb c = page.pixel(x, y);
            white += qGray(c) > 200;
            dark += Dark(c);
            ++total;
        }
    EXPECT_GT(white, total * 7 / 10);
    EXPECT_GT(dark, total / 200);
    // Nothing below the second picture.
    for (int y = top2 + Px(heightMm) + 3; y < page.height() - 3; y += 3)
        EXPECT_FALSE(Dark(page.pixel((left + right) / 2, y))) << y;
}

TEST(GraphPrint, PictureThatWouldPassTheBottomStartsANewPage)
{
    QTemporaryDir dir;
    const auto data = MakeSet(5, {DataKindCode::TempC});
    // 80 mm each: three fit between 25 mm and the bottom edge at 277 mm, the fourth does not.
    const int h = static_cast<int>(std::lround(80 * 3.780));
    std::vector<int> progress;
    printing::PrintCallbacks callbacks;
    callbacks.progress = [&](int p) { progress.push_back(p); };
    const QString path = dir.filePath(QStringLiteral("four.pdf"));
    ASSERT_TRUE(printing::PrintToPdfFile(path, *data, GraphRequest({Strip(400, h), Strip(400, h), printing::GraphStrip(), Strip(400, h), Strip(400, h)}), callbacks));
    EXPECT_EQ(PdfPages(path), 2);
    EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75, 100}));
    const QImage second = PdfPage(path, 2, kDpi);
    // Page 2: the fourth picture at the top margin; its inverted middle line is dark.
    const std::vector<int> runs = DarkRunsDown(second, Px(20 + 50));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(runs[0], Px(20), 2);
    EXPECT_NEAR(runs[1], Px(20 + 40), 3);
    EXPECT_NEAR(runs[2], Px(20 + 80), 3);
}

TEST(GraphPrint, PictureTallerThanThePageIsScaledDownKeepingItsProportions)
{
    QTemporaryDir dir;
    const auto data = MakeSet(5, {DataKindCode::TempC});
    const QString path = dir.filePath(QStringLiteral("tall.pdf"));
    // 400 x 3000 pixels at 96 dpi: 106 x 794 mm.
    ASSERT_TRUE(printing::PrintToPdfFile(path, *data, GraphRequest({Strip(400, 3000)})));
    EXPECT_EQ(PdfPages(path), 1);
    const QImage page = PdfPage(path, 1, kDpi);
    const double height = 277 - 25;
    const double width = height * 400 / 3000;
    const std::vector<int> down = DarkRunsDown(page, Px(20 + width / 2));
    ASSERT_EQ(down.size(), 3u);
    EXPECT_NEAR(down[0], Px(25), 2);
    EXPECT_NEAR(down[2], Px(25 + height), 3);
    // The right edge of the frame where the proportions put it.
    int rightEdge = -1;
    for (int x = page.width() - 1; x > 0; --x)
        if (Dark(page.pixel(x, Px(25 + height / 4)))) {
            rightEdge = x;
            break;
        }
    EXPECT_NEAR(rightEdge, Px(20 + width), 3);
}

TEST(GraphPrint, StripsPrintAsTextAndLinesThatReadBackExactly)
{
    const auto data = MakeSet(300, {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC});
    SilentUserInterface silent;
    Control_DataGraph graph(silent);
    graph.resize(700, 900);
    graph.SetData(data);
    graph.show();
    graph.DataDispCheckValue(3, 1); // the dew point too
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graph.GraphValueSub->Items(3)->SUB_DATA_GRAPH_IMAGE.isNull(); }, 10000));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.pdf"));
    printing::PrintRequest request;
    request.kind = printing::PrintKind::Graph;
    request.infoText = printing::BuildInfoText(*data, request.kind, 1, data->size());
    request.graphStrips = GraphPrintStrips(graph);
    ASSERT_TRUE(printing::PrintToPdfFile(path, *data, request));

    // Every word printed, as the screen shows it: the information block, then per strip its
    // title, the statistics of the range shown, the value labels and the two-row time labels.
    QStringList expected = request.infoText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList dates = [&] {
        QStringList out;
        for (double t : DateTicks(*graph.GraphDateTimeSub))
            out << FormatDate(t, u"yyyy/mm/dd") << FormatDate(t, u"hh:nn:ss");
        return out;
    }();
    ASSERT_FALSE(dates.isEmpty());
    for (int i = 1; i <= 3; ++i) {
        const Class_SUB_DATA &v = *graph.GraphValueSub->Items(i);
        const auto &series = *data->DataValue(i);
        const QString digits = series.DigitFormat();
        expected << series.SUB_DATA_KIND().title_() << Lang().LANG_0088()
                 << FormatNumber(series.ConvertedValue(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MIN_POINT), digits)
                 << Lang().LANG_0090()
                 << FormatNumber(series.ConvertedValue(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_MAX_POINT), digits)
                 << Lang().LANG_0114() << FormatNumber(v.SUB_DATA_RANGE_OF_GRAPH_DISPLAY_AVERAGE, digits);
        expected << dates;
    }
    // The value labels, chosen for the printed strip's own size, are checked apart (below).
    const std::vector<PdfWord> words = PdfWords(path);
    std::vector<double> titleTops;
    for (const PdfWord &w : words)
        for (int i = 1; i <= 3; ++i)
            if (w.text == data->DataValue(i)->SUB_DATA_KIND().title_())
                titleTops.push_back(w.page * 10000 + w.yMin); // strips may go on to the next page
    ASSERT_EQ(titleTops.size(), 4u); // three strips, and the temperature in the information block
    std::sort(titleTops.begin(), titleTops.end());
    std::vector<std::vector<double>> labels(3);
    QStringList printed;
    const double labelColumn = (printing::kLeftMargin + 15) * 72 / 25.4;
    for (const PdfWord &w : words) {
        bool number = false;
        const double value = w.text.toDouble(&number);
        const double at = w.page * 10000 + w.yMin;
        if (number && w.xMax < labelColumn && at > titleTops[1]) {
            const auto strip = static_cast<std::size_t>(std::upper_bound(titleTops.begin() + 1, titleTops.end(), at) - titleTops.begin() - 2);
            labels[strip].push_back(value);
        } else {
            printed << w.text;
        }
    }
    expected.sort();
    printed.sort();
    EXPECT_EQ(printed, expected);
    // Each strip: at least three labels, evenly stepped, inside the range shown.
    for (int i = 1; i <= 3; ++i) {
        const Class_SUB_DATA &v = *graph.GraphValueSub->Items(i);
        std::vector<double> &l = labels[static_cast<std::size_t>(i - 1)];
        std::sort(l.begin(), l.end());
        ASSERT_GE(l.size(), 3u) << i << " range " << v.SUB_DATA_DISP_BOTTOM << ".." << v.SUB_DATA_DISP_TOP << " labels " << ::testing::PrintToString(l);
        for (std::size_t k = 0; k < l.size(); ++k) {
            EXPECT_GE(l[k], v.SUB_DATA_DISP_BOTTOM - 1e-9) << i;
            EXPECT_LE(l[k], v.SUB_DATA_DISP_TOP + 1e-9) << i;
            if (k >= 2) {
                EXPECT_NEAR(l[k] - l[k - 1], l[1] - l[0], 1e-6) << i;
            }
        }
    }

    // Drawn, not pasted: the page holds no picture at all, and stays small.
    const QString images = QString::fromUtf8([&] {
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }());
    EXPECT_EQ(images.split(u'\n', Qt::SkipEmptyParts).size(), 2) << images.toStdString(); // the table's head only
    EXPECT_LT(QFileInfo(path).size(), 200 * 1024);
}
