#pragma once
// The one argument parser of vn480ctl's commands. Options are "--name" flags or "--name VALUE"
// options, the value given as "--name=VALUE" or "--name VALUE" alike; "--" ends the options;
// anything else is a positional argument. A command lists what it accepts and gets either the
// parsed arguments or a sentence that says what was wrong:
//
//     CtlArgs a;
//     QString why;
//     if (!a.Parse(args, {{"--json"}, {"--out", true}}, &why))
//         return CtlUsageError("open", why);
//     if (a.Has("--json")) ...; const QString out = a.Value("--out");
//
// Device commands add DeviceOptionList() (--wait, --serial, --yes, --no) and read them with
// DeviceOptions (ctl_device.h).

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

struct CtlOption {
    QString name;           // with the leading "--"
    bool takesValue = false;
};

class CtlArgs
{
public:
    // False with `error` set for an unknown option, a missing value, or a value given to a flag.
    bool Parse(const QStringList &args, const QList<CtlOption> &accepted, QString *error);

    bool Has(const QString &name) const { return values_.contains(name); }
    // The value of the option's last occurrence; empty when absent.
    QString Value(const QString &name) const { return values_.value(name); }
    const QStringList &Positional() const { return positional_; }

private:
    QHash<QString, QString> values_;
    QStringList positional_;
};

// --yes / --no of a parsed command line: the answer to every question, none when neither is
// given; false with the reason when both are.
bool ReadAnswerOptions(const CtlArgs &args, std::optional<bool> *answer, QString *error);

// The options every device command accepts: --wait SECONDS, --serial TEXT, --yes, --no.
QList<CtlOption> DeviceOptionList();
// The options text of DeviceOptionList for a command's --help.
#define VN480_CTL_DEVICE_OPTION_DETAILS                                                              \
    "  --wait SECONDS   how long to wait for the logger's bridge (default 10)\n"                        \
    "  --serial TEXT    use the bridge with this serial number, or the first matching it with * and ?\n" \
    "  --yes, --no      answer every question the logger's operations ask\n"

// A whole number, or nothing when `text` is not one within [low, high].
std::optional<long long> CtlWholeNumber(const QString &text, long long low, long long high);
// A finite decimal number ("." point), or nothing when `text` is not one.
std::optional<double> CtlDecimalNumber(const QString &text);
// A local date-time to the minute, "2026/05/01 10:40" (also without leading zeros), or
// nothing when `text` is no such date.
std::optional<QDateTime> CtlMinute(const QString &text);
// The same minute as a day number.
std::optional<double> CtlMinuteDay(const QString &text);
