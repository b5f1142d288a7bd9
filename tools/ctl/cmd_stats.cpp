// vn480ctl stats: the statistics of a data file's value series, as the data window's
// statistics tab shows them, optionally with limits and another activation energy.

#include "ctl_command.h"
#include "ctl_files.h"
#include "ctl_options.h"
#include "ctl_stats_json.h"

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/series_statistics.h"
#include "files/data_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Runs the stats command. It returns CtlUsageError's result for bad options, 1 when the file
// cannot be opened or has no such series, and 0 after printing. The limits and the energy are
// checked before the file is opened, so a usage error never reads the file.
int RunStats(const QStringList &arguments)
{
    CtlArgs args;
    QString why;
    // --json is a bare flag. The options paired with true are the ones read back below through
    // args.Value.
    if (!args.Parse(arguments,
                    {{QStringLiteral("--json")}, {QStringLiteral("--series"), true}, {QStringLiteral("--low"), true},
                     {QStringLiteral("--high"), true}, {QStringLiteral("--activation-energy"), true}},
                    &why))
        return CtlUsageError("stats", why);
    // Exactly one positional argument is allowed, and it is the data file. No file and two or more
    // files each get their own message.
    if (args.Positional().size() != 1)
        return CtlUsageError("stats", args.Positional().isEmpty()
                                          ? QStringLiteral("no file given")
                                          : QStringLiteral("one file at a time (got %1)").arg(args.Positional().size()));
    // Returns true when the option is absent, leaving *out empty, or when its text parses as a
    // decimal. On a bad number it stores the message in `why` and returns false.
    auto number = [&](const char *name, std::optional<double> *out) {
        const QString option = QString::fromLatin1(name);
        if (!args.Has(option))
            return true;
        *out = CtlDecimalNumber(args.Value(option));
        if (!*out)
            why = QStringLiteral("%1 needs a number (got \"%2\")").arg(option, args.Value(option));
        return out->has_value();
    };
    SeriesLimits limits;
    std::optional<double> energy;
    // The || chain stops at the first bad option, so only that option's message is reported.
    if (!number("--low", &limits.low) || !number("--high", &limits.high) || !number("--activation-energy", &energy))
        return CtlUsageError("stats", why);
    // This is checked only when both limits are given. Equal limits, such as --low 5 --high 5,
    // pass.
    if (limits.low && limits.high && *limits.low > *limits.high)
        return CtlUsageError("stats", QStringLiteral("--low is above --high"));
    // 0 and negative energies are refused, so any energy that reaches ComputeSeriesStatistics is
    // positive.
    if (energy && *energy <= 0)
        return CtlUsageError("stats", QStringLiteral("--activation-energy must be above 0"));
    std::optional<long long> only;
    if (args.Has(QStringLiteral("--series"))) {
        only = CtlWholeNumber(args.Value(QStringLiteral("--series")), 1, 1000000);
        if (!only)
            return CtlUsageError("stats", QStringLiteral("--series needs a series number from 1"));
    }
    const QString path = args.Positional().first();

    // The file's values as stored: a saved scaling is not applied.
    DataFileError error = DataFileError::None;
    qint64 line = 0;
    DataFileNotes notes;
    const std::shared_ptr<Class_AllData> set = OpenDataFileAsWindowDoes(path, false, &error, &line, &notes);
    const bool opened = set != nullptr;
    if (!opened) {
        QTextStream(stderr) << OpenFailureText(path, error, line) << "\n";
        return 1;
    }
    // With --series 5 on a file of 3 value series, this prints the counts and exits 1.
    if (only && *only > set->DataValueCount()) {
        QTextStream(stderr) << "vn480ctl stats: " << path << " has " << set->DataValueCount()
                            << " value series, no series " << *only << "\n";
        return 1;
    }

    // The series are walked as an inclusive range. --series 3 gives 3..3, and without it a file of
    // 4 series gives 1..4.
    const int first = only ? static_cast<int>(*only) : 1;
    const int last = only ? first : set->DataValueCount();
    const double kj = energy.value_or(kDefaultActivationEnergyKJ);
    const bool json = args.Has(QStringLiteral("--json"));
    QJsonArray seriesJson;
    QTextStream out(stdout);
    if (!json)
        out << "file: " << path << "\n"
            << "records: " << set->size() << "\n"
            << "interval: " << GeneralNumberText(RecordIntervalSeconds(*set)) << " s\n"
            << MissingRecordsLines(notes);
    for (int i = first; i <= last; ++i) {
        // The limits apply only to the first series of the range: series 1, or series N with
        // --series. Every other series gets empty SeriesLimits.
        const SeriesStatistics s = ComputeSeriesStatistics(*set, i, i == first ? limits : SeriesLimits{}, kj);
        if (json) {
            seriesJson.append(StatisticsJson(*set, i, s));
            continue;
        }
        out << "\n" << i << ": " << set->DataValue(i)->SUB_DATA_KIND().title_() << "\n";
        for (const StatisticsRow &row : StatisticsRows(s, *set, i)) {
            // In text output the mean kinetic temperature row is dropped for series whose kind is
            // not a temperature.
            if (row.item == StatisticsRow::Mkt && !IsTemperatureKind(set->DataValue(i)->SUB_DATA_KIND().value_()))
                continue;
            // An empty statistic is printed as "-" so every label still has a value.
            out << "  " << row.label << ": " << (row.value.isEmpty() ? QStringLiteral("-") : row.value) << "\n";
        }
    }
    if (json) {
        QJsonObject o{{QStringLiteral("file"), path},
                      {QStringLiteral("records"), set->size()},
                      {QStringLiteral("interval_seconds"), RecordIntervalSeconds(*set)},
                      {QStringLiteral("series"), seriesJson}};
        if (notes.MissesRecords())
            o.insert(QStringLiteral("missingRecords"), MissingRecordsJson(notes));
        // In JSON mode nothing was written through `out`, so this compact single line is the
        // command's only standard output.
        const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

} // namespace

// Registers "stats" with its usage line, its handler and the help text that `--help` shows.
VN480_CTL_COMMAND_DETAILS(
    stats, "stats", "stats FILE.csv [--series N] [--low L] [--high H] [--activation-energy KJ] [--json]   statistics of a data file",
    RunStats,
    "Prints for each value series of a CSV data file the highest and lowest value with their\n"
    "first dates, the mean, the mean kinetic temperature (temperature series) and, with limits,\n"
    "the records above and below them: their number, time and excursions, and the share within.\n"
    "\n"
    "  --series N               only value series N (1 is the first)\n"
    "  --low L, --high H        limits of the first value series, or of series N\n"
    "  --activation-energy KJ   of the mean kinetic temperature in kJ/mol (default 83.144)\n"
    "  --json                   the statistics as one JSON object\n");
