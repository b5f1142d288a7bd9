// vn480ctl compare: several loggers' data files over their common period, as the comparison
// window shows them: per logger the statistics of one series, the hot and the cold spot and
// the largest spread between the loggers.

#include "ctl_command.h"
#include "ctl_files.h"
#include "ctl_options.h"
#if VN480_CTL_UI
#include "ctl_report.h"
#endif

#include "app/app_common.h"
#include "app/daydate.h"
#include "data/all_data.h"
#include "data/logger_comparison.h"
#include "files/data_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Gives JSON null instead of the value when the figure does not exist, so a logger without records
// or without a mean kinetic temperature shows null rather than a meaningless number such as 0.
QJsonValue Number(bool present, double value)
{
    return present ? QJsonValue(value) : QJsonValue();
}

// Builds the hot or cold spot entry from one logger: with hot it takes the logger's maximum and
// its time, otherwise its minimum and its time. The caller passes the input and the figures of the
// same index.
QJsonObject SpotJson(const ComparisonInput &in, const LoggerFigures &f, bool hot)
{
    return {{QStringLiteral("file"), in.file},
            {QStringLiteral("name"), in.name},
            {QStringLiteral("value"), hot ? f.stats.max : f.stats.min},
            {QStringLiteral("time"), IsoDateWithOffset(hot ? f.maxTime : f.minTime)}};
}

// Takes r.loggers to run parallel to inputs, with at least as many entries, since both are read
// with the same index i. The loggers array keeps the order of the files as given on the command
// line.
QJsonObject ComparisonJson(const std::vector<ComparisonInput> &inputs, const ComparisonResult &r)
{
    QJsonArray loggers;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const LoggerFigures &f = r.loggers[i];
        const SeriesStatistics &s = f.stats;
        // A logger with no records in the common period gets null for min, max, mean and their
        // times. Count, seconds, excursions, within_percent and pass are written in every case.
        const bool any = s.count > 0;
        loggers.append(QJsonObject{
            {QStringLiteral("file"), inputs[i].file},
            {QStringLiteral("name"), inputs[i].name},
            {QStringLiteral("count"), s.count},
            {QStringLiteral("min"), Number(any, s.min)},
            {QStringLiteral("min_time"), any ? QJsonValue(IsoDateWithOffset(f.minTime)) : QJsonValue()},
            {QStringLiteral("max"), Number(any, s.max)},
            {QStringLiteral("max_time"), any ? QJsonValue(IsoDateWithOffset(f.maxTime)) : QJsonValue()},
            {QStringLiteral("mean"), Number(any, s.mean)},
            {QStringLiteral("mkt"), Number(s.mkt.has_value(), s.mkt.value_or(0))},
            {QStringLiteral("above_seconds"), s.aboveSeconds},
            {QStringLiteral("below_seconds"), s.belowSeconds},
            {QStringLiteral("above_excursions"), s.aboveExcursions},
            {QStringLiteral("below_excursions"), s.belowExcursions},
            {QStringLiteral("within_percent"), s.WithinPercent()},
            {QStringLiteral("pass"), f.pass}});
    }
    // A negative index means there is no hot or cold spot and becomes null. Otherwise the index
    // picks the same logger from both inputs and r.loggers.
    auto spot = [&](int index, bool hot) {
        return index < 0 ? QJsonValue()
                         : QJsonValue(SpotJson(inputs[static_cast<std::size_t>(index)],
                                               r.loggers[static_cast<std::size_t>(index)], hot));
    };
    // The spread object is always present, but its max and time are null unless spreadValid.
    return {{QStringLiteral("series"), r.title},
            {QStringLiteral("unit"), r.unit},
            {QStringLiteral("from"), IsoDateWithOffset(r.from)},
            {QStringLiteral("to"), IsoDateWithOffset(r.to)},
            {QStringLiteral("settle_seconds"), r.settleSeconds},
            {QStringLiteral("loggers"), loggers},
            {QStringLiteral("hot"), spot(r.hot, true)},
            {QStringLiteral("cold"), spot(r.cold, false)},
            {QStringLiteral("spread"),
             QJsonObject{{QStringLiteral("max"), Number(r.spreadValid, r.spreadMax)},
                         {QStringLiteral("time"), r.spreadValid ? QJsonValue(IsoDateWithOffset(r.spreadTime)) : QJsonValue()}}},
            {QStringLiteral("pass"), r.pass}};
}

void PrintText(QTextStream &out, const std::vector<ComparisonInput> &inputs, const ComparisonResult &r)
{
    const QString pattern = QStringLiteral("yyyy/mm/dd hh:nn:ss");
    out << "series: " << r.title << " (" << r.unit << ")\n"
        << "period: " << FormatDate(r.from, pattern) << " - " << FormatDate(r.to, pattern) << "\n"
        << "settle: " << DurationText(r.settleSeconds) << "\n";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const LoggerFigures &f = r.loggers[i];
        const SeriesStatistics &s = f.stats;
        // Loggers are numbered from 1 in file order, and the name in parentheses is left out when
        // empty. The hot and cold markers are tested separately, so an index equal to both r.hot
        // and r.cold would carry both.
        out << "\n" << (i + 1) << ": " << inputs[i].file << (inputs[i].name.isEmpty() ? QString() : " (" + inputs[i].name + ")")
            << (static_cast<int>(i) == r.hot ? "  hot spot" : "") << (static_cast<int>(i) == r.cold ? "  cold spot" : "") << "\n"
            << "  records: " << s.count << "\n";
        // Min, max and mean are printed only when the logger has records in the period, matching
        // the nulls of the JSON form.
        if (s.count > 0)
            out << "  min: " << GeneralNumberText(s.min) << " at " << FormatDate(f.minTime, pattern) << "\n"
                << "  max: " << GeneralNumberText(s.max) << " at " << FormatDate(f.maxTime, pattern) << "\n"
                << "  mean: " << GeneralNumberText(s.mean) << "\n";
        if (s.mkt)
            out << "  mkt: " << GeneralNumberText(*s.mkt) << "\n";
        // The above and below lines appear only when that limit is set in the statistics' limits.
        // The JSON form writes these seconds and excursions in every case.
        if (s.limits.high)
            out << "  above: " << DurationText(s.aboveSeconds) << " in " << s.aboveExcursions << " excursions\n";
        if (s.limits.low)
            out << "  below: " << DurationText(s.belowSeconds) << " in " << s.belowExcursions << " excursions\n";
        out << "  within: " << GeneralNumberText(s.WithinPercent()) << " %\n"
            << "  pass: " << (f.pass ? "yes" : "no") << "\n";
    }
    out << "\n";
    // Without a valid spread the line is left out entirely rather than printed empty.
    if (r.spreadValid)
        out << "spread: " << GeneralNumberText(r.spreadMax) << " at " << FormatDate(r.spreadTime, pattern) << "\n";
    out << "pass: " << (r.pass ? "yes" : "no") << "\n";
}

// Checks every option first, then reads all files, compares them, writes the PDF if asked and
// finally prints JSON or text. It returns 0 on success and 1 for unreadable files, a failed
// comparison or a failed PDF. Bad options give CtlUsageError's code.
int RunCompare(const QStringList &arguments)
{
    CtlArgs args;
    QString why;
    if (!args.Parse(arguments,
                    {{QStringLiteral("--json")}, {QStringLiteral("--series"), true}, {QStringLiteral("--low"), true},
                     {QStringLiteral("--high"), true}, {QStringLiteral("--settle"), true}, {QStringLiteral("--from"), true},
                     {QStringLiteral("--to"), true}, {QStringLiteral("--activation-energy"), true},
                     {QStringLiteral("--pdf"), true}},
                    &why))
        return CtlUsageError("compare", why);
    // Fewer than two files are refused before any file is opened.
    if (args.Positional().size() < 2)
        return CtlUsageError("compare", QStringLiteral("two or more files are needed (got %1)").arg(args.Positional().size()));
    ComparisonOptions options;
    // An absent option leaves the optional untouched and counts as success. A present one that is
    // not a decimal number sets why and returns false, so the || chain below stops at the first
    // bad option and reports it.
    auto number = [&](const char *name, std::optional<double> *out) {
        const QString option = QString::fromLatin1(name);
        if (!args.Has(option))
            return true;
        *out = CtlDecimalNumber(args.Value(option));
        if (!*out)
            why = QStringLiteral("%1 needs a number (got \"%2\")").arg(option, args.Value(option));
        return out->has_value();
    };
    std::optional<double> energy;
    if (!number("--low", &options.limits.low) || !number("--high", &options.limits.high) ||
        !number("--activation-energy", &energy))
        return CtlUsageError("compare", why);
    // Only low above high is refused, so equal limits pass here, whereas the limits command
    // refuses low equal to high as well.
    if (options.limits.low && options.limits.high && *options.limits.low > *options.limits.high)
        return CtlUsageError("compare", QStringLiteral("--low is above --high"));
    if (energy && *energy <= 0)
        return CtlUsageError("compare", QStringLiteral("--activation-energy must be above 0"));
    options.activationEnergyKJ = energy.value_or(kDefaultActivationEnergyKJ);
    if (args.Has(QStringLiteral("--series"))) {
        // An empty or all-blank --series is refused. Any other text is handed to
        // ComparisonSeries::FromText.
        if (args.Value(QStringLiteral("--series")).trimmed().isEmpty())
            return CtlUsageError("compare", QStringLiteral("--series needs temperature, humidity, dewpoint or a title"));
        options.series = ComparisonSeries::FromText(args.Value(QStringLiteral("--series")));
    }
    if (args.Has(QStringLiteral("--settle"))) {
        const std::optional<double> settle = ParseDurationSeconds(args.Value(QStringLiteral("--settle")));
        if (!settle)
            return CtlUsageError("compare", QStringLiteral("--settle takes a duration such as 30m, 2h, 90s or 30分 (got \"%1\")")
                                                .arg(args.Value(QStringLiteral("--settle"))));
        options.settleSeconds = *settle;
    }
    // Each of --from and --to is parsed by CtlMinuteDay, and the conditional assignment stores the
    // minute in whichever of options.from and options.to the option names.
    for (const char *name : {"--from", "--to"}) {
        const QString option = QString::fromLatin1(name);
        if (!args.Has(option))
            continue;
        const std::optional<double> at = CtlMinuteDay(args.Value(option));
        if (!at)
            return CtlUsageError("compare", QStringLiteral("%1 takes a minute as \"YYYY/MM/DD HH:MM\", not \"%2\"")
                                                .arg(option, args.Value(option)));
        (option == QLatin1String("--from") ? options.from : options.to) = at;
    }
    // Only a start after the end is refused; equal --from and --to pass.
    if (options.from && options.to && *options.from > *options.to)
        return CtlUsageError("compare", QStringLiteral("--from is after --to"));
    // The Has check tells a missing --pdf apart from one given an empty name, since both yield an
    // empty value.
    const QString pdf = args.Value(QStringLiteral("--pdf"));
    if (args.Has(QStringLiteral("--pdf")) && pdf.isEmpty())
        return CtlUsageError("compare", QStringLiteral("--pdf needs a file name"));

    // The files' values as stored: a saved scaling is not applied. Every file is read before
    // any is refused, so one run names every file that cannot be read.
    std::vector<ComparisonInput> inputs;
    bool failed = false;
    for (const QString &path : args.Positional()) {
        DataFileError error = DataFileError::None;
        qint64 line = 0;
        const std::shared_ptr<Class_AllData> set = OpenDataFileAsWindowDoes(path, false, &error, &line);
        if (!set) {
            QTextStream(stderr) << OpenFailureText(path, error, line) << "\n";
            failed = true;
            continue;
        }
        // Each input holds the opened set, the path as typed and the recognition name from the
        // file's status. That name is shown beside the file in both outputs.
        inputs.push_back({set, path, set->HardStatus.INFOMATION_RECOGNITION_NAME()});
    }
    if (failed)
        return 1;
    const ComparisonResult result = CompareLoggers(inputs, options);
    if (!result.ok()) {
        // A file without the series is the file's fault; no common period is the request's.
        if (result.failure == ComparisonResult::NoCommonPeriod)
            return CtlUsageError("compare", result.error);
        // Any failure other than no common period is reported on stderr with exit 1 rather than as
        // a usage error.
        QTextStream(stderr) << "vn480ctl compare: " << result.error << "\n";
        return 1;
    }
    // The PDF is written before any output, so a failed PDF write returns 1 and prints neither
    // text nor JSON.
    if (!pdf.isEmpty()) {
#if !VN480_CTL_UI
        // A build without the UI refuses --pdf only here, after every file has been read and
        // compared.
        QTextStream(stderr) << "vn480ctl compare: this build has no printing (--pdf)\n";
        return 1;
#else
        QString reason;
        if (!WriteComparisonPdf(pdf, inputs, options, result, &reason)) {
            QTextStream(stderr) << "vn480ctl compare: " << pdf << ": " << reason << "\n";
            return 1;
        }
#endif
    }
    if (args.Has(QStringLiteral("--json"))) {
        // The compact JSON is written as raw bytes with fwrite, followed by one newline, so the
        // whole object sits on one line of stdout.
        const QByteArray text = QJsonDocument(ComparisonJson(inputs, result)).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
    } else {
        QTextStream out(stdout);
        PrintText(out, inputs, result);
    }
    return 0;
}

} // namespace

#if VN480_CTL_UI
// The report's graph is drawn by the widget layer, offscreen.
#define VN480_COMPARE_APP MakeOffscreenWidgetApp
#else
// Without the UI, no application factory is passed to the command macro.
#define VN480_COMPARE_APP nullptr
#endif

// Registers the command with its short usage line, RunCompare as its entry, the long help and the
// application factory chosen above.
VN480_CTL_APP_COMMAND(
    compare, "compare",
    "compare FILE.csv... [--series temperature|humidity|dewpoint|TITLE] [--low L] [--high H] [--settle DURATION] "
    "[--from \"YYYY/MM/DD HH:MM\"] [--to \"YYYY/MM/DD HH:MM\"] [--activation-energy KJ] [--pdf OUT] [--json]   "
    "compare loggers (mapping)",
    RunCompare,
    "Compares the data files of several loggers over the period all of them were recording:\n"
    "per logger the lowest and highest value with their times, the mean, the mean kinetic\n"
    "temperature, the time above and below the limits and the share within, and whether it\n"
    "stayed within them; the hot and the cold spot; and the largest spread between the loggers\n"
    "at any one time. Readings are aligned by their times, not by row.\n"
    "\n"
    "  --series KIND            temperature (default), humidity, dewpoint, or a series title\n"
    "  --low L, --high H        limits, in the unit of the first file's series\n"
    "  --settle DURATION        leave out the first 30m, 2h, 90s, 30分, 2時間 of the period\n"
    "  --from, --to MINUTE      narrow the period (\"YYYY/MM/DD HH:MM\")\n"
    "  --activation-energy KJ   of the mean kinetic temperature in kJ/mol (default 83.144)\n"
    "  --pdf OUT                also write the mapping report as a PDF\n"
    "  --json                   the comparison as one JSON object\n",
    VN480_COMPARE_APP);
