/*
 * Parses a command line in one pass against the list of options a command accepts. It also checks
 * the numbers and minutes given as option values.
 */
#include "ctl_options.h"

#include "app/daydate.h"

#include <QDateTime>

#include <cmath>

bool CtlArgs::Parse(const QStringList &args, const QList<CtlOption> &accepted, QString *error)
{
    // Cleared so that a second Parse starts from nothing; an option given twice keeps the later
    // value, because insert replaces the earlier one.
    values_.clear();
    positional_.clear();
    auto find = [&accepted](const QString &name) -> const CtlOption * {
        for (const CtlOption &s : accepted)
            if (s.name == name)
                return &s;
        return nullptr;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A lone "-", anything not starting with "--", and everything after "--" are positional.
        if (optionsEnded || !a.startsWith(QLatin1String("--")) || a == QLatin1String("-")) {
            positional_ << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // The name ends at the first "=": "--out=a=b" gives the name "--out" and the value "a=b".
        const qsizetype eq = a.indexOf(u'=');
        const QString name = eq < 0 ? a : a.left(eq);
        const CtlOption *s = find(name);
        if (!s) {
            *error = QStringLiteral("unknown option %1").arg(name);
            return false;
        }
        if (!s->takesValue) {
            if (eq >= 0) {
                *error = QStringLiteral("%1 takes no value").arg(name);
                return false;
            }
            values_.insert(name, QString());
            continue;
        }
        if (eq >= 0) {
            values_.insert(name, a.mid(eq + 1));
            continue;
        }
        // "--out --json" is a forgotten value, not a file called "--json".
        if (i + 1 >= args.size() || (args[i + 1].startsWith(QLatin1String("--")) && find(args[i + 1].section(u'=', 0, 0)))) {
            *error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        values_.insert(name, args[++i]);
    }
    return true;
}

bool ReadAnswerOptions(const CtlArgs &args, std::optional<bool> *answer, QString *error)
{
    answer->reset();
    // Both flags are checked before either is read, so the pair is refused rather than one of them
    // winning.
    if (args.Has(QStringLiteral("--yes")) && args.Has(QStringLiteral("--no"))) {
        *error = QStringLiteral("--yes and --no exclude each other");
        return false;
    }
    if (args.Has(QStringLiteral("--yes")))
        *answer = true;
    else if (args.Has(QStringLiteral("--no")))
        *answer = false;
    return true;
}

QList<CtlOption> DeviceOptionList()
{
    return {{QStringLiteral("--wait"), true}, {QStringLiteral("--serial"), true}, {QStringLiteral("--yes")},
            {QStringLiteral("--no")}};
}

std::optional<long long> CtlWholeNumber(const QString &text, long long low, long long high)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    // The range is inclusive, and spaces around the number are ignored.
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<double> CtlDecimalNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Results that are not finite, such as infinity, are refused.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDateTime> CtlMinute(const QString &text)
{
    // Runs of whitespace collapse to one space; the two formats are tried in order, and the first
    // valid result wins.
    for (const char *format : {"yyyy/MM/dd HH:mm", "yyyy/M/d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(text.simplified(), QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

std::optional<double> CtlMinuteDay(const QString &text)
{
    const std::optional<QDateTime> dt = CtlMinute(text);
    return dt ? std::optional<double>(DayNumberFromDateTime(*dt)) : std::nullopt;
}
