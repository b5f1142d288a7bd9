// vn480ctl limits: shows and sets the stored limits of each kind of value, with the delay
// and hysteresis of their alarms: the same settings the windows use, for desks without one.

#include "ctl_command.h"
#include "ctl_options.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "data/data_kind.h"
#include "data/series_alarm.h"
#include "data/series_limits.h"

#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace {

// Pairs a command-line kind name with the data kind codes it stands for. The Fahrenheit code lets
// the same name reach the Fahrenheit kind while the windows show Fahrenheit.
struct KindName {
    const char *name;
    int celsius;    // the kind in Celsius (or the only one)
    int fahrenheit; // the kind when the windows show Fahrenheit; 0 for none
};

// The only kinds the command accepts, listed in this order when no KIND is given. Humidity and
// current have no Fahrenheit variant.
const KindName kKinds[] = {
    {"temperature", DataKindCode::TempC, DataKindCode::TempF},
    {"humidity", DataKindCode::Humidity, 0},
    {"dew_point", DataKindCode::DewPointC, DataKindCode::DewPointF},
    {"current", DataKindCode::CurrentMicroAmpere, 0},
};

// The kind as the windows show it now (Celsius or Fahrenheit).
Class_DataKind ShownKind(const KindName &k)
{
    // The Fahrenheit code is chosen only when the kind has one and GetTempMode() returns 1. Limits
    // are therefore read and saved for the kind in the unit currently shown.
    return Class_DataKind(k.fahrenheit && GetTempMode() == 1 ? k.fahrenheit : k.celsius);
}

// Rounds to whole seconds and uses the largest unit that divides them exactly: 7200 gives "2h",
// 300 gives "5m", 3660 gives "61m" and 90 gives "90s".
QString DurationText(double seconds)
{
    const long long s = std::llround(seconds);
    if (s == 0)
        return QStringLiteral("0s");
    if (s % 3600 == 0)
        return QStringLiteral("%1h").arg(s / 3600);
    if (s % 60 == 0)
        return QStringLiteral("%1m").arg(s / 60);
    return QStringLiteral("%1s").arg(s);
}

// "90", "90s", "90秒", "5m", "5分", "1h", "1時間": seconds, or none.
std::optional<double> ParseDuration(const QString &text)
{
    // Accepts only a non-negative decimal with an optional unit and surrounding spaces. A sign, an
    // exponent or any other unit fails the match.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*(s|m|h|秒|分|時間)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    const double factor = unit == QLatin1String("m") || unit == QStringLiteral("分")     ? 60
                          : unit == QLatin1String("h") || unit == QStringLiteral("時間") ? 3600
                                                                                        : 1;
    const double seconds = v * factor;
    // Anything over seven days (604800 s) is refused. For example, "168h" passes, while "169h"
    // (608400 s) does not.
    if (!std::isfinite(seconds) || seconds > 7 * 86400.0)
        return std::nullopt;
    return seconds;
}

void PrintKind(QTextStream &out, const KindName &k)
{
    const Class_DataKind kind = ShownKind(k);
    const SeriesLimits limits = LoadSeriesLimits(kind);
    const AlarmSettings alarm = LoadAlarmSettings(kind);
    // Limits are shown with up to 10 significant digits, or "off" when unset.
    auto number = [](const std::optional<double> &v) { return v ? QString::number(*v, 'g', 10) : QStringLiteral("off"); };
    out << QString::fromLatin1(k.name).leftJustified(12) << kind.title_().leftJustified(10) << "  low " << number(limits.low).leftJustified(8)
        << " high " << number(limits.high).leftJustified(8) << " delay " << DurationText(alarm.delaySeconds).leftJustified(6)
        << " hysteresis " << QString::number(alarm.hysteresis, 'g', 10) << "\n";
}

// Without KIND it lists every kind. With KIND it loads that kind's stored settings, applies the
// options, checks the result, saves only if a setting option was given and prints the kind's line
// again.
int RunLimits(const QStringList &argsIn)
{
    CtlArgs args;
    QString why;
    if (!args.Parse(argsIn,
                    {{QStringLiteral("--low"), true},
                     {QStringLiteral("--no-low")},
                     {QStringLiteral("--high"), true},
                     {QStringLiteral("--no-high")},
                     {QStringLiteral("--delay"), true},
                     {QStringLiteral("--hysteresis"), true}},
                    &why))
        return CtlUsageError("limits", why);
    QTextStream out(stdout);
    const QStringList positional = args.Positional();
    if (positional.size() > 1)
        return CtlUsageError("limits", QStringLiteral("unexpected argument \"%1\"").arg(positional[1]));
    // True when any option that changes a value is given. It decides both the refusal without KIND
    // and whether anything is saved.
    const bool setting = args.Has(QStringLiteral("--low")) || args.Has(QStringLiteral("--no-low")) ||
                         args.Has(QStringLiteral("--high")) || args.Has(QStringLiteral("--no-high")) ||
                         args.Has(QStringLiteral("--delay")) || args.Has(QStringLiteral("--hysteresis"));
    if (positional.isEmpty()) {
        if (setting)
            return CtlUsageError("limits", QStringLiteral("name the kind to set (temperature, humidity, dew_point, current)"));
        for (const KindName &k : kKinds)
            PrintKind(out, k);
        return 0;
    }
    const KindName *found = nullptr;
    // The name must match exactly, including case.
    for (const KindName &k : kKinds)
        if (positional[0] == QLatin1String(k.name))
            found = &k;
    if (!found)
        return CtlUsageError("limits", QStringLiteral("\"%1\" is not a kind; the kinds are temperature, humidity, "
                                                      "dew_point, current")
                                           .arg(positional[0]));
    if (args.Has(QStringLiteral("--low")) && args.Has(QStringLiteral("--no-low")))
        return CtlUsageError("limits", QStringLiteral("--low and --no-low contradict each other"));
    if (args.Has(QStringLiteral("--high")) && args.Has(QStringLiteral("--no-high")))
        return CtlUsageError("limits", QStringLiteral("--high and --no-high contradict each other"));

    const Class_DataKind kind = ShownKind(*found);
    SeriesLimits limits = LoadSeriesLimits(kind);
    AlarmSettings alarm = LoadAlarmSettings(kind);
    // Values are applied before --no-low and --no-high, but the contradiction checks above already
    // refuse giving both for one side.
    for (const char *side : {"--low", "--high"}) {
        const QString option = QString::fromLatin1(side);
        if (!args.Has(option))
            continue;
        const auto v = CtlDecimalNumber(args.Value(option));
        if (!v)
            return CtlUsageError("limits", QStringLiteral("%1 takes a number, not \"%2\"").arg(option, args.Value(option)));
        (option == QLatin1String("--low") ? limits.low : limits.high) = *v;
    }
    if (args.Has(QStringLiteral("--no-low")))
        limits.low.reset();
    if (args.Has(QStringLiteral("--no-high")))
        limits.high.reset();
    // The check runs on the merged result, so a new --low is compared with the stored high when
    // --high is not given: with a stored high of 8, --low 10 is refused. Equal limits are refused
    // too.
    if (limits.low && limits.high && *limits.low >= *limits.high)
        return CtlUsageError("limits", QStringLiteral("the lower limit %1 must be below the upper limit %2")
                                           .arg(*limits.low)
                                           .arg(*limits.high));
    if (args.Has(QStringLiteral("--delay"))) {
        const auto d = ParseDuration(args.Value(QStringLiteral("--delay")));
        if (!d)
            return CtlUsageError("limits", QStringLiteral("--delay takes a duration such as 90s, 5m or 1h (at most "
                                                          "7 days), not \"%1\"")
                                               .arg(args.Value(QStringLiteral("--delay"))));
        alarm.delaySeconds = *d;
    }
    if (args.Has(QStringLiteral("--hysteresis"))) {
        const auto h = CtlDecimalNumber(args.Value(QStringLiteral("--hysteresis")));
        // A negative or non-numeric hysteresis is refused; 0 is accepted.
        if (!h || *h < 0)
            return CtlUsageError("limits", QStringLiteral("--hysteresis takes a number of 0 or more, not \"%1\"")
                                               .arg(args.Value(QStringLiteral("--hysteresis"))));
        alarm.hysteresis = *h;
    }
    // Limits and alarm settings are both saved whenever any setting option was given, so the one
    // that was not changed is written back as it was loaded.
    if (setting) {
        SaveSeriesLimits(kind, limits);
        SaveAlarmSettings(kind, alarm);
    }
    // PrintKind loads from storage again, so after a save the line shows what was stored.
    PrintKind(out, *found);
    return 0;
}

} // namespace

VN480_CTL_COMMAND_DETAILS(limits, "limits",
                          "limits [KIND [--low L|--no-low] [--high H|--no-high] [--delay D] [--hysteresis V]]   "
                          "stored limits and alarms",
                          RunLimits,
                          "Without options shows the stored limits of every kind (or of KIND); with them sets\n"
                          "KIND's, as the windows' limits and settings do. Values are in the unit the windows\n"
                          "show (°C or °F, %RH, µA). An alarm starts when a value stays beyond a limit for the\n"
                          "delay and ends when it is back inside the limit by the hysteresis.\n"
                          "\n"
                          "  KIND               temperature, humidity, dew_point or current\n"
                          "  --low L, --no-low  set or switch off the lower limit\n"
                          "  --high H, --no-high  set or switch off the upper limit\n"
                          "  --delay D          how long a value must stay beyond a limit: 90s, 5m, 1h (0: at once)\n"
                          "  --hysteresis V     how far inside the limit a value must come back to end the alarm\n");
