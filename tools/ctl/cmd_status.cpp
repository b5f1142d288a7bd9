// vn480ctl status: connects as the device watch does and prints the logger's status.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_task.h"
#include "ctl_options.h"

#include "app/app_common.h"
#include "device/logger_session.h"
#include "app/daydate.h"
#include "app/lang.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <optional>

namespace {

// Maps an empty optional to JSON null and a present one to its number.
QJsonValue Json(const std::optional<int> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
QJsonValue Json(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}
// Formats the day number with the date pattern that Lang().LANG_0025() supplies. It gives null
// when the value is absent.
QJsonValue DateJson(const std::optional<double> &v)
{
    return v ? QJsonValue(FormatDate(*v, Lang().LANG_0025())) : QJsonValue();
}

// The day number as an ISO 8601 local date and time (the logger's clock has no time zone).
QJsonValue IsoJson(const std::optional<double> &v)
{
    return v ? QJsonValue(DateTimeFromDayNumber(*v).toString(Qt::ISODate)) : QJsonValue();
}

// The logger keeps only the day of the month, hour and minute of a reserved start: the date
// is the first such moment from the logger's clock on (the computer's without one). Null
// when nothing is reserved.
QJsonValue ReservationIsoJson(const Class_HardStatus &s)
{
    // Null unless the logger is reserving and reports a stored start. Of the stored value only the
    // day of the month and the time of day are used below.
    if (s.HARDSTAT_STATE_OF_RESERVATION != StatusCode::RESERVING || !s.HARDSTAT_RESERVE_REC_START_DATE)
        return QJsonValue();
    const QDateTime stored = DateTimeFromDayNumber(*s.HARDSTAT_RESERVE_REC_START_DATE);
    // The reference moment is the logger's clock when the status has one, otherwise this
    // computer's current time.
    const QDateTime now = s.HARDSTAT_CLOCK ? DateTimeFromDayNumber(*s.HARDSTAT_CLOCK) : QDateTime::currentDateTime();
    const int day = stored.date().day();
    // The search starts at the first day of the reference month and tries that month and the next
    // twelve. A month too short for the stored day is skipped: a stored day 31 with a reference of
    // 30 April skips April and gives 31 May.
    const QDate first(now.date().year(), now.date().month(), 1);
    for (int i = 0; i < 13; ++i) {
        const QDate month = first.addMonths(i);
        if (day > month.daysInMonth())
            continue;
        QDateTime candidate = stored;
        // setDate replaces only the date, so the candidate keeps the stored hour and minute.
        candidate.setDate(QDate(month.year(), month.month(), day));
        // The reserved minute itself still counts as to come.
        if (candidate.addSecs(60) > now)
            return candidate.toString(Qt::ISODate);
    }
    return QJsonValue();
}

// One correction pair as JSON: slope, intercept and the decimal places of each.
QJsonObject Pair(const Class_CV_One &cv)
{
    return QJsonObject{{QStringLiteral("CV_Slope"), cv.CV_Slope},
                       {QStringLiteral("CV_Intercept"), cv.CV_Intercept},
                       {QStringLiteral("CV_Slope_DecimalPlace"), cv.CV_Slope_DecimalPlace()},
                       {QStringLiteral("CV_Intercept_DecimalPlace"), cv.CV_Intercept_DecimalPlace()}};
}

// Builds the object that --json prints. Each raw HARDSTAT_ field sits beside its display text
// (INFOMATION_) under the field's own name. Absent optional fields become null, and day numbers
// also get an _ISO8601 companion.
QJsonObject StatusJson(const Class_HardStatus &s)
{
    const Class_CorrectionValue &cv = s.HARDSTAT_CORRECTION_VALUE;
    QJsonObject o;
    o.insert("MeasureMode", s.MeasureMode);
    o.insert("HARDSTAT_CORRECTION_VALUE",
             QJsonObject{{"CV_ACM1", Pair(cv.CV_ACM1())}, {"CV_ACM2", Pair(cv.CV_ACM2())}, {"CV_ACM3", Pair(cv.CV_ACM3())},
                         {"CV_ACM4", Pair(cv.CV_ACM4())}, {"CV_ACM5", Pair(cv.CV_ACM5())}, {"CV_HUMI", Pair(cv.CV_HUMI())},
                         {"CV_TEMP", Pair(cv.CV_TEMP())}});
    o.insert("HARDSTAT_MODEL", QJsonObject{{"Model", s.HARDSTAT_MODEL.Model()},
                                           {"HARDSTAT_NAME", s.HARDSTAT_MODEL.HARDSTAT_NAME()}});
    o.insert("HARDSTAT_STATE_OF_OPERATION", Json(s.HARDSTAT_STATE_OF_OPERATION));
    o.insert("INFOMATION_STATE_OF_OPERATION", s.INFOMATION_STATE_OF_OPERATION());
    o.insert("HARDSTAT_STATE_OF_RESERVATION", Json(s.HARDSTAT_STATE_OF_RESERVATION));
    o.insert("HARDSTAT_STATE_OF_BATTERY", Json(s.HARDSTAT_STATE_OF_BATTERY));
    o.insert("HARDSTAT_STATE_OF_RECODE", Json(s.HARDSTAT_STATE_OF_RECODE));
    o.insert("HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY", Json(s.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY));
    o.insert("INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY", s.INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY());
    o.insert("HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY", Json(s.HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY));
    o.insert("INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY", s.INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY());
    o.insert("INFOMATION_COUNT_OF_INTERNAL_BATTERY", Json(s.INFOMATION_COUNT_OF_INTERNAL_BATTERY));
    o.insert("HARDSTAT_REC_START_DATE", Json(s.HARDSTAT_REC_START_DATE));
    o.insert("HARDSTAT_REC_START_DATE_ISO8601", IsoJson(s.HARDSTAT_REC_START_DATE));
    o.insert("INFOMATION_REC_START_DATE", s.INFOMATION_REC_START_DATE());
    o.insert("HARDSTAT_REC_INTERVAL_VAL", Json(s.HARDSTAT_REC_INTERVAL_VAL));
    o.insert("HARDSTAT_REC_INTERVAL_UNIT", Json(s.HARDSTAT_REC_INTERVAL_UNIT));
    o.insert("INFOMATION_REC_INTERVAL", s.INFOMATION_REC_INTERVAL());
    o.insert("HARDSTAT_REC_MEMORY_POINTER", Json(s.HARDSTAT_REC_MEMORY_POINTER));
    o.insert("HARDSTAT_REC_POINT", s.HARDSTAT_REC_POINT());
    o.insert("INFOMATION_REC_POINT", s.INFOMATION_REC_POINT());
    o.insert("HARDSTAT_RESERVE_REC_START_DATE", Json(s.HARDSTAT_RESERVE_REC_START_DATE));
    o.insert("HARDSTAT_RESERVE_REC_START_DATE_ISO8601", ReservationIsoJson(s));
    o.insert("INFOMATION_RESERVATION_START_DATE", s.INFOMATION_RESERVATION_START_DATE());
    o.insert("HARDSTAT_RESERVE_REC_INTERVAL_VAL", Json(s.HARDSTAT_RESERVE_REC_INTERVAL_VAL));
    o.insert("HARDSTAT_RESERVE_REC_INTERVAL_UNIT", Json(s.HARDSTAT_RESERVE_REC_INTERVAL_UNIT));
    o.insert("INFOMATION_RESERVATION_INTERVAL", s.INFOMATION_RESERVATION_INTERVAL());
    o.insert("HARDSTAT_REC_MODE_RECORDED", Json(s.HARDSTAT_REC_MODE_RECORDED));
    o.insert("HARDSTAT_LOOP_COUNT", Json(s.HARDSTAT_LOOP_COUNT));
    o.insert("INFOMATION_LOOP", s.INFOMATION_LOOP());
    // The logger pads its name to four characters; readers want the name.
    o.insert("HARDSTAT_RECOGNITION_NAME",
             s.HARDSTAT_RECOGNITION_NAME ? QJsonValue(s.HARDSTAT_RECOGNITION_NAME->trimmed()) : QJsonValue());
    o.insert("INFOMATION_RECOGNITION_NAME", s.INFOMATION_RECOGNITION_NAME().trimmed());
    o.insert("HARDSTAT_DOWNLOAD_FLAG", Json(s.HARDSTAT_DOWNLOAD_FLAG));
    o.insert("INFOMATION_DOWNLOAD_FLAG", StatusText(s.HARDSTAT_DOWNLOAD_FLAG));
    o.insert("HARDSTAT_ALARM_UPPER_BOUND_STATUS", Json(s.HARDSTAT_ALARM_UPPER_BOUND_STATUS));
    o.insert("HARDSTAT_ALARM_LOWER_BOUND_STATUS", Json(s.HARDSTAT_ALARM_LOWER_BOUND_STATUS));
    o.insert("HARDSTAT_ALARM_UPPER_BOUND_VAL_C", Json(s.HARDSTAT_ALARM_UPPER_BOUND_VAL_C));
    o.insert("HARDSTAT_ALARM_LOWER_BOUND_VAL_C", Json(s.HARDSTAT_ALARM_LOWER_BOUND_VAL_C));
    o.insert("INFOMATION_ALARM_UPPER_BOUND", s.INFOMATION_ALARM_UPPER_BOUND());
    o.insert("INFOMATION_ALARM_LOWER_BOUND", s.INFOMATION_ALARM_LOWER_BOUND());
    o.insert("HARDSTAT_CLOCK", Json(s.HARDSTAT_CLOCK));
    o.insert("HARDSTAT_CLOCK_ISO8601", IsoJson(s.HARDSTAT_CLOCK));
    // The clock's display text is built here from the day number with the language's date pattern
    // rather than read from the status.
    o.insert("INFOMATION_CLOCK", DateJson(s.HARDSTAT_CLOCK));
    o.insert("HARDSTAT_REC_MODE_NOW_SETTING", Json(s.HARDSTAT_REC_MODE_NOW_SETTING));
    o.insert("INFOMATION_REC_MODE_NOW_SETTING", s.INFOMATION_REC_MODE_NOW_SETTING());
    o.insert("HARDSTAT_INTERVAL_OF_REC_DATA_VAL", Json(s.HARDSTAT_INTERVAL_OF_REC_DATA_VAL));
    o.insert("HARDSTAT_INTERVAL_OF_REC_DATA_UNIT", Json(s.HARDSTAT_INTERVAL_OF_REC_DATA_UNIT));
    o.insert("HARDSTAT_VERSION_VAL", Json(s.HARDSTAT_VERSION_VAL));
    o.insert("INFOMATION_VERSION", s.INFOMATION_VERSION());
    // Head and end dates exist only when points are recorded. With 0 points the keys are left out
    // entirely, not set to null.
    if (s.HARDSTAT_REC_POINT() > 0) {
        o.insert("INFOMATION_REC_DATA_HEAD_DATE", s.INFOMATION_REC_DATA_HEAD_DATE());
        o.insert("INFOMATION_REC_DATA_END_DATE", s.INFOMATION_REC_DATA_END_DATE());
    }
    return o;
}

// Prints one "title: value" line per item with the language's titles. Reservation, point, loop and
// internal-battery lines appear only when the status calls for them.
void PrintListing(const Class_HardStatus &s, QTextStream &out)
{
    const auto &L = Lang();
    auto line = [&](const QString &title, const QString &value) { out << title << ": " << value << "\n"; };
    line(L.INFOMATION_NAME(), s.HARDSTAT_MODEL.HARDSTAT_NAME());
    line(L.INFOMATION_RECOGNITION_NAME(), s.INFOMATION_RECOGNITION_NAME());
    line(L.INFOMATION_VERSION(), s.INFOMATION_VERSION());
    line(L.INFOMATION_STATE_OF_OPERATION(), s.INFOMATION_STATE_OF_OPERATION());
    line(L.INFOMATION_REC_MODE_NOW_SETTING(), s.INFOMATION_REC_MODE_NOW_SETTING());
    line(L.INFOMATION_REC_INTERVAL(), s.INFOMATION_REC_INTERVAL());
    // Both reservation lines are shown only while the logger is reserving. Their titles are the
    // reserve prefix joined to the item's title.
    if (s.HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING) {
        line(L.INFOMATION_RESERVE() + L.INFOMATION_RESERVATION_START_DATE(), s.INFOMATION_RESERVATION_START_DATE());
        line(L.INFOMATION_RESERVE() + L.INFOMATION_RESERVATION_INTERVAL(), s.INFOMATION_RESERVATION_INTERVAL());
    }
    line(L.INFOMATION_REC_START_DATE(), s.INFOMATION_REC_START_DATE());
    if (s.HARDSTAT_REC_POINT() > 0) {
        // The value is the recorded-point text followed directly by the maximum-point text.
        line(L.INFOMATION_REC_POINT(), s.INFOMATION_REC_POINT() + s.INFOMATION_REC_MAX_POINT());
        // A loop count that is absent counts as 0, so the loop line is skipped.
        if (s.HARDSTAT_LOOP_COUNT.value_or(0) > 0)
            line(L.INFOMATION_LOOP(), s.INFOMATION_LOOP());
        line(L.INFOMATION_REC_HEAD_DATE(), s.INFOMATION_REC_DATA_HEAD_DATE());
        line(L.INFOMATION_REC_END_DATE(), s.INFOMATION_REC_DATA_END_DATE());
    }
    line(L.LANG_0042(), StatusText(s.HARDSTAT_DOWNLOAD_FLAG));
    // This title comes from the status itself, not from Lang().
    line(s.INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY(), s.INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY());
    // The internal battery line appears only for a model that CanMeasureCurrent.
    if (s.HARDSTAT_MODEL.CanMeasureCurrent())
        line(L.INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY(), s.INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY());
    // Without a clock reading, the value is StatusText's text for a missing value.
    line(L.INFOMATION_CLOCK(), s.HARDSTAT_CLOCK ? FormatDate(*s.HARDSTAT_CLOCK, L.LANG_0025()) : StatusText(std::nullopt));
    line(L.INFOMATION_ALARM_UPPER_BOUND(), s.INFOMATION_ALARM_UPPER_BOUND());
    line(L.INFOMATION_ALARM_LOWER_BOUND(), s.INFOMATION_ALARM_LOWER_BOUND());
}

// The command's steps; its waits are timer steps (see ctl_task.h).
CtlTask<int> RunStatusSteps(QStringList argsIn)
{
    CtlArgs args;
    QString why;
    DeviceOptions device;
    // The device options plus --json are accepted. Any parse or device-option error becomes a
    // usage error before anything is connected.
    if (!args.Parse(argsIn, DeviceOptionList() << CtlOption{QStringLiteral("--json")}, &why)
        || !ReadDeviceOptions(args, device, &why))
        co_return CtlUsageError("status", why);
    // The command takes no positional arguments, and the first stray one is named in the message.
    if (!args.Positional().isEmpty())
        co_return CtlUsageError("status", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    const bool json = args.Has(QStringLiteral("--json"));
    QTextStream err(stderr);
    InstallInterruptHandler();
    CtlDeviceUi ui(device.answer);
    const bool connected = co_await ConnectLogger(ui, device, err);
    // The status is copied before DisconnectLogger, and the logger is disconnected whether the
    // connection succeeded or not.
    const Class_HardStatus status = ui.Session().GetStatusCopy();
    DisconnectLogger(ui);
    if (!connected) {
        // An interrupted connection exits with InterruptedExitCode. Any other failure exits with
        // 1.
        if (Interrupted()) {
            err << "interrupted\n";
            co_return InterruptedExitCode;
        }
        err << "the logger's status could not be read\n";
        co_return 1;
    }
    QTextStream out(stdout);
    // The whole status is written as one compact JSON line.
    if (json)
        out << QJsonDocument(StatusJson(status)).toJson(QJsonDocument::Compact) << "\n";
    else
        PrintListing(status, out);
    co_return 0;
}

// Runs the coroutine through RunCommandTask and returns the exit code it gives.
int RunStatus(const QStringList &argsIn)
{
    return RunCommandTask(RunStatusSteps(argsIn));
}

} // namespace

// Registers "status". The device options' help text is appended to this command's own help.
VN480_CTL_COMMAND_DETAILS(status, "status",
                          "status [--json] [--wait S] [--serial TEXT] [--yes|--no]   connect and print the logger's status",
                          RunStatus,
                          "Connects as the device watch does and prints the logger's status.\n"
                          "\n"
                          "  --json           the whole status record as one JSON object; dates are day numbers,\n"
                          "                   each with an ISO 8601 text beside it (KEY_ISO8601)\n" VN480_CTL_DEVICE_OPTION_DETAILS);
