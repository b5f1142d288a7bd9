/*
 * Builds synthetic data sets for the printing tests and reads generated PDFs back by running
 * poppler's command-line tools as child processes. MakeSet fills a Class_AllData with one series
 * per kind and one record per minute. Run starts a tool and hands back its standard output, and
 * the PDF readers build on it. PdfPage instead has pdftoppm write a PNG that it then loads.
 * NumberOnlyLines and RecordLines pick page numbers and record numbers out of text from PdfText,
 * and no state is kept between calls.
 */
#include "print_test_support.h"

#include <algorithm>

#include "app/daydate.h"
#include "data/all_data.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace printtest {

// Without a value callback, series i (0-based) gets 20 + 10·i + (r % 7)·0.1, so the second series
// at record 8 holds 30.1; with a callback, the series argument is 1-based.
std::shared_ptr<Class_AllData> MakeSet(int records, const std::vector<int> &kinds, double (*value)(int, int))
{
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::Download);
    data->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM1");
    data->HardStatus.HARDSTAT_MODEL.OtherModelName(QStringLiteral("VN480-TH"));
    data->HardStatus.HARDSTAT_VERSION(QStringLiteral("1.05"));
    std::vector<std::shared_ptr<Class_OneData>> series;
    for (int kind : kinds) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        data->DataValueAdd(s);
        series.push_back(s);
    }
    // Record r is stamped r − 1 minutes after this start, so record 3 lies two minutes later.
    const double start = DateSerial(2024, 5, 1, 10, 0, 0);
    for (int r = 1; r <= records; ++r) {
        data->RecDate->AddOneData(start + (r - 1) * kMinuteDays);
        // Only the first record gets DataType 1; every later record gets 0.
        data->DataType->AddOneData(r == 1 ? 1 : 0);
        for (std::size_t i = 0; i < series.size(); ++i)
            series[i]->AddOneData(value ? value(static_cast<int>(i) + 1, r) : 20.0 + i * 10 + (r % 7) * 0.1);
    }
    return data;
}

namespace {
// Returns whatever standard output the program produced within 60 seconds. Standard error and the
// exit status are not read, so a failing tool shows up to callers only as empty or short text.
QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}
} // namespace

QString Norm(const QString &text)
{
    // NFKC folds compatibility forms, so half-width katakana become full-width, and PDF text and
    // program text compare equal.
    return text.normalized(QString::NormalizationForm_KC);
}

QString PdfText(const QString &path, int first, int last)
{
    // -layout keeps columns at their positions. -f and -l bound the pages, -l is only passed when
    // last > 0 so 0 reads to the end, and "-" sends the text to standard output.
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    args << path << QStringLiteral("-");
    return Norm(QString::fromUtf8(Run(QStringLiteral("pdftotext"), args)));
}

QStringList PdfLines(const QString &path, int first, int last)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    args << path << QStringLiteral("-");
    QStringList lines;
    // simplified() trims and collapses blank runs, so column spacing differences vanish; unlike
    // PdfText, no normalisation is applied.
    for (const QString &line : QString::fromUtf8(Run(QStringLiteral("pdftotext"), args)).split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

std::vector<PdfWord> PdfWords(const QString &path)
{
    std::vector<PdfWord> words;
    const QString html = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    // The alternation also matches each page tag, which steps the page counter, so words of the
    // first page get page 1.
    const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // &amp; is decoded last, so a literal "&amp;lt;" ends as "&lt;" and not "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({page, text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

int PdfPages(const QString &path)
{
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 when the output has no Pages line, for example when pdfinfo could not run.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage PdfPage(const QString &path, int page, int dpi)
{
    // The temporary directory is removed on return, after the PNG has already been loaded into the
    // image.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile, pdftoppm writes prefix.png without a page-number suffix, which is the name
    // loaded below.
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix});
    // A missing PNG gives a null image.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QStringList NumberOnlyLines(const QString &text)
{
    QStringList out;
    // Matches a line of digits with optional blanks around them, so "  12 " yields "12".
    const QRegularExpression re(QStringLiteral("^\\s*(\\d+)\\s*$"));
    for (const QString &line : text.split(u'\n')) {
        const auto m = re.match(line);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

QStringList RecordLines(const QString &text)
{
    // Blocks of columns side by side put several records on one laid-out line.
    std::vector<int> numbers;
    // A number counts only when a full date and time follows it. globalMatch finds several per
    // laid-out line, so a line holding two blocks of columns yields both record numbers.
    const QRegularExpression re(QStringLiteral("(?:^|\\s)(\\d+)\\s+\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}"));
    for (const QString &line : text.split(u'\n')) {
        for (auto it = re.globalMatch(line); it.hasNext();)
            numbers.push_back(it.next().captured(1).toInt());
    }
    // Sorting makes the result independent of which block a record stood in.
    std::sort(numbers.begin(), numbers.end());
    QStringList out;
    for (int n : numbers)
        out << QString::number(n);
    return out;
}

} // namespace printtest
