/*
 * Turns numbered jobs into lists of logger commands, runs them through the command engine, and
 * when each job ends checks the answers, retries, parses and starts follow-up jobs. StartJob
 * builds a fresh CommandJob and hands it to the engine. The engine calls JobEnd, which looks for
 * transport failures and then for answers carrying their codes, and either restarts the job,
 * aborts it or passes it to JobEnding. JobEnding parses the answers into BuildingStatus, publishes
 * the record to the session and may chain jobs: identify leads to status, and stop leads to
 * download and then the downloaded mark.
 */
#include "device/command_zeb02001.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/download_decoder.h"
#include "device/form_command_control.h"
#include "device/logger_session.h"
#include "device/response_parsers.h"
#include "device/wire_format.h"
#include "platform/clock.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace WireFormat;

namespace {

// The status list, in the order it goes out; the marked ones depend on the model.
enum class Needs { Any, TH, Current };
// One status-list entry: the command code to send and the model capability AddStatusList checks
// before queuing it.
struct StatusItem
{
    const char *code;
    Needs needs;
};
constexpr StatusItem StatusList[] = {
    {"00", Needs::Any}, {"02", Needs::Any}, {"12", Needs::Any}, {"13", Needs::Any}, {"15", Needs::Any},
    {"23", Needs::Any}, {"42", Needs::Any}, {"44", Needs::Any}, {"45", Needs::Current}, {"47", Needs::Any},
    {"49", Needs::Any}, {"50", Needs::Any}, {"7F", Needs::Current}, {"4A", Needs::Any}, {"52", Needs::Current},
    {"71", Needs::Any}, {"73", Needs::Any}, {"75", Needs::Any}, {"77", Needs::Any}, {"79", Needs::Any},
    {"7B", Needs::Any}, {"7D", Needs::Any},
};

// Parallel to CorrectionReads and to CorrectionPair's index: entry i writes pair i, and the read
// at the same index is queued only after all seven writes.
const char *const CorrectionWrites[] = {"70", "72", "74", "76", "78", "7A", "7C"};
const char *const CorrectionReads[] = {"71", "73", "75", "77", "79", "7B", "7D"};

// Maps the correction loop's index to a pair: 0 to 4 are the five ACM pairs, 5 is humidity and any
// other index is temperature, so the loop's 6 gives temperature.
const Class_CV_One &CorrectionPair(const Class_CorrectionValue &cv, int i)
{
    switch (i) {
    case 0: return cv.CV_ACM1();
    case 1: return cv.CV_ACM2();
    case 2: return cv.CV_ACM3();
    case 3: return cv.CV_ACM4();
    case 4: return cv.CV_ACM5();
    case 5: return cv.CV_HUMI();
    default: return cv.CV_TEMP();
    }
}

bool IsRealTimeRead(const QString &code)
{
    // These are exactly the codes RealReadJob queues, so JobEnd can tell a failed real-time read
    // from other failures.
    return code == QLatin1String("31") || code == QLatin1String("32") || code == QLatin1String("33");
}

// The answer belongs to its command: the code followed by a space or by the carriage return.
bool AnswerHasCode(const Class_CommOneParameter &command)
{
    const QString &in = command.InCommand_STR;
    // Example: code "42" matches the answers "42 00\r" and "42\r" but not "420\r"; the code may
    // appear anywhere in the answer, not only at its start.
    return in.contains(command.OutComNumber + QLatin1Char(' ')) || in.contains(command.OutComNumber + QLatin1Char('\r'));
}

QString HexNumberOfAnswer(const QString &answer)
{
    // Example: " 31 01A4\r" trims to "31 01A4" and yields "01A4"; an answer without a space yields
    // an empty string, which the hex conversion in RealReadEnd rejects.
    const QStringList pieces = answer.trimmed().split(QLatin1Char(' '));
    return pieces.size() >= 2 ? pieces[1] : QString();
}

} // namespace

CommandZEB02001::CommandZEB02001(LoggerSession &session, Form_CommandControl &engine)
    : session_(session)
    , engine_(engine)
{
    // Every job's end reaches this object through the handler registered here; the lambda holds
    // this object's pointer.
    engine_.SetJobEndHandler([this] { JobEnd(); });
}

void CommandZEB02001::AddCommand(const QString &code, const QString &argument)
{
    // The code is stored beside the text so answers can be matched back by AnswerHasCode and
    // ParseResponse; the memo stays empty.
    CommandJob->Add_OutCommand(code, CommandText(code, argument), QString());
}

void CommandZEB02001::AddStatusList()
{
    // Starting from an empty record means a status job rebuilds BuildingStatus only from its own
    // answers, never from an earlier job's values.
    BuildingStatus = Class_HardStatus();
    const Class_HardModel &model = ModelReference.HARDSTAT_MODEL;
    // Entries go out in table order, and those needing temperature/humidity or current are skipped
    // when the model reference cannot measure them.
    for (const StatusItem &item : StatusList) {
        if (item.needs == Needs::TH && !model.CanMeasureTH())
            continue;
        if (item.needs == Needs::Current && !model.CanMeasureCurrent())
            continue;
        AddCommand(QString::fromLatin1(item.code), QString());
    }
}

void CommandZEB02001::AddNameCommand(Class_HardStatus &settings)
{
    QString padded;
    // NameField returns the wire field and gives back the padded name, which replaces the name in
    // the caller's record.
    const QString field = NameField(settings.HARDSTAT_RECOGNITION_NAME.value_or(QString()), &padded);
    settings.HARDSTAT_RECOGNITION_NAME = padded;
    AddCommand(QStringLiteral("46"), field);
}

void CommandZEB02001::AddModeCommand(const Class_HardStatus &settings)
{
    // The flag is set only for LOOP; any other mode, including an unset one, sends a cleared flag.
    AddCommand(QStringLiteral("43"), FlagField(settings.HARDSTAT_REC_MODE_NOW_SETTING == StatusCode::LOOP));
}

// The clamp sends a MeasureMode of 300 as 255 and -1 as 0; models without current measurement get
// no command.
void CommandZEB02001::AddMeasureRangeCommand(const Class_HardStatus &settings)
{
    // The range byte carries the user's choice (0 automatic, 1 and 2 the fixed ranges), the
    // same codes the logger reports back through "7F".
    if (ModelReference.HARDSTAT_MODEL.CanMeasureCurrent())
        AddCommand(QStringLiteral("7E"), ByteField(std::clamp(settings.MeasureMode, 0, 255)));
}

void CommandZEB02001::AddIntervalCommand(const QString &code, const Class_HardStatus &settings)
{
    // A missing unit falls back to seconds and a missing value to 0; the unit field precedes the
    // value byte.
    AddCommand(code, UnitField(settings.HARDSTAT_REC_INTERVAL_UNIT.value_or(StatusCode::SECOND))
                         + ByteField(settings.HARDSTAT_REC_INTERVAL_VAL.value_or(0)));
}

void CommandZEB02001::AddClockCommand()
{
    // The clock value is the PC's day number at the moment the job is built.
    AddCommand(QStringLiteral("01"), DateTimeField(NowDayNumber()));
}

void CommandZEB02001::StartJob(int number)
{
    // Nothing more goes to the logger once the program is ending or the set was replaced.
    if (session_.ShuttingDown() || retired_)
        return;
    // The panel stays disabled until a job's end, a connect's outcome or a hand-over enables it
    // again, so no second job can be started from the panel over this one.
    session_.UI().SetPanelEnabled(false);
    // A new list for each job keeps the last job's answers out of this one; JobEnd reads the same
    // shared pointer back.
    CommandJob = std::make_shared<Class_CommandParameter>();
    CommandJob->OutJobNumber = number;
    if (number == JobNumber::ConnectJob) {
        // Connecting builds no commands here: it pulses the bridge and later starts IdentifyJob on
        // the probed port.
        ConnectJob();
        return;
    }
    if (number == JobNumber::RealReadJob) {
        // The port of the last job is reused as it is.
        if (!BuildJob(number))
            return;
        engine_.ComStart(CommandJob);
        return;
    }
    // Closing first lets RunJob reopen the port with the current settings.
    engine_.Port_Close();
    if (!BuildJob(number)) {
        // Not a job of this command set: nothing runs, so the panel comes back at once.
        session_.UI().SetPanelEnabled(true);
        return;
    }
    if (number == JobNumber::DownloadJob) {
        // Only the download opens a progress display, after the engine has the job.
        RunJob();
        session_.BeginProgress(0);
        return;
    }
    RunJob();
}

void CommandZEB02001::RunJob()
{
    // The port of the session's bridge now: other bridges coming and going renumber ports.
    if (!session_.BridgeIdentity().SerialNumber.isEmpty()) {
        // The path and number are read again on every run, and PortNumber is updated to match.
        const QString path = session_.BridgePortPath();
        PortNumber = session_.BridgeComPort();
        engine_.Port_SettingPath(path, PortNumber);
    } else {
        // Without a bridge serial number, the port chosen by the connect walk is used.
        engine_.Port_Setting(PortNumber);
    }
    engine_.ComStart(CommandJob);
}

bool CommandZEB02001::BuildJob(int number)
{
    const Class_HardModel &model = ModelReference.HARDSTAT_MODEL;
    switch (number) {
    case JobNumber::IdentifyJob:
        AddCommand(QStringLiteral("00"), QString());
        return true;
    case JobNumber::StatusJob:
    case JobNumber::AlarmSetJob:
        AddStatusList();
        return true;
    case JobNumber::RecStartJob: {
        // The settings are a local copy, so the name padding below changes only this copy.
        Class_HardStatus settings = session_.GetSettingStatus();
        AddNameCommand(settings);
        AddModeCommand(settings);
        AddMeasureRangeCommand(settings);
        // Name, mode, range, clock and the interval through "11" are written before "42" and "13"
        // are read back; the reserve job instead sends the reserve start through "14" and the
        // interval through "16".
        AddClockCommand();
        AddIntervalCommand(QStringLiteral("11"), settings);
        AddCommand(QStringLiteral("42"), QString());
        AddCommand(QStringLiteral("13"), QString());
        return true;
    }
    case JobNumber::RecStopJob:
    case JobNumber::ReserveCancelJob:
        // "17" goes first, so the status list read after it reflects the logger after that
        // command.
        AddCommand(QStringLiteral("17"), QString());
        AddStatusList();
        return true;
    case JobNumber::DownloadJob:
        BuildDownloadJob();
        return true;
    case JobNumber::ReserveJob: {
        Class_HardStatus settings = session_.GetSettingStatus();
        AddNameCommand(settings);
        AddModeCommand(settings);
        AddMeasureRangeCommand(settings);
        AddClockCommand();
        AddCommand(QStringLiteral("14"), DayTimeField(settings.HARDSTAT_RESERVE_REC_START_DATE.value_or(0.0)));
        AddIntervalCommand(QStringLiteral("16"), settings);
        AddStatusList();
        return true;
    }
    case JobNumber::ClockSetJob:
        AddClockCommand();
        AddStatusList();
        return true;
    case JobNumber::RecoNameSetJob: {
        Class_HardStatus settings = session_.GetSettingStatus();
        AddNameCommand(settings);
        AddStatusList();
        return true;
    }
    case JobNumber::RecModeSetJob:
        AddModeCommand(session_.GetSettingStatus());
        AddStatusList();
        return true;
    case JobNumber::RealReadJob:
        // Only the readings the model supports are queued; a model with neither queues nothing
        // here.
        if (model.CanMeasureTH()) {
            AddCommand(QStringLiteral("31"), QString());
            AddCommand(QStringLiteral("32"), QString());
        }
        if (model.CanMeasureCurrent())
            AddCommand(QStringLiteral("33"), QString());
        return true;
    case JobNumber::DownloadedMarkJob:
        AddCommand(QStringLiteral("48"), FlagField(true));
        return true;
    case JobNumber::InitAllJob:
        AddCommand(QStringLiteral("INITALL"), QString());
        return true;
    case JobNumber::CorrectionSetJob:
        // On an early false, the commands already added stay in CommandJob, but StartJob then runs
        // nothing and gives the panel back.
        for (int i = 0; i < 7; ++i) {
            const Class_CV_One &pair = CorrectionPair(correctionToWrite_, i);
            const QString slope = FixedField(pair.CV_Slope, pair.CV_Slope_DecimalPlace());
            const QString intercept = FixedField(pair.CV_Intercept, pair.CV_Intercept_DecimalPlace());
            // A value that is not a number has no field: nothing of the set is written.
            if (slope.isEmpty() || intercept.isEmpty())
                return false;
            AddCommand(QString::fromLatin1(CorrectionWrites[i]), slope + intercept);
        }
        // The reads follow every write, so ParseAllResponses sees the values as stored after the
        // whole set has been written.
        for (const char *code : CorrectionReads)
            AddCommand(QString::fromLatin1(code), QString());
        return true;
    case JobNumber::IntervalSetJob:
        AddIntervalCommand(QStringLiteral("1C"), session_.GetSettingStatus());
        AddStatusList();
        return true;
    case JobNumber::MeasureModeSetJob:
        AddMeasureRangeCommand(session_.GetSettingStatus());
        AddStatusList();
        return true;
    case JobNumber::BatteryCountSetJob:
        AddCommand(QStringLiteral("51"),
                   WordField(session_.GetSettingStatus().INFOMATION_COUNT_OF_INTERNAL_BATTERY.value_or(0)));
        AddStatusList();
        return true;
    default:
        return false;
    }
}

void CommandZEB02001::BuildDownloadJob()
{
    // The buffers are created once and reused; they are emptied before each download so
    // DecodeDownload fills them only from this job's blocks.
    if (!SensorData_TH)
        SensorData_TH = std::make_shared<Class_SensorData>();
    if (!SensorData_ACM)
        SensorData_ACM = std::make_shared<Class_SensorData>();
    for (Class_SensorData *s : {SensorData_TH.get(), SensorData_ACM.get()}) {
        s->Data1->ValueReset();
        s->Data2->ValueReset();
    }
    // The point count comes from the status parsed by the job before the download.
    const int n = BuildingStatus.HARDSTAT_REC_POINT();
    const Class_HardModel &model = ModelReference.HARDSTAT_MODEL;
    auto addBlocks = [&](const QString &code) {
        // Example: 2500 points with DownloadBlockSize 1000 give the ranges 1-1000, 1001-2000 and
        // 2001-2500; zero points give no commands.
        for (int first = 1; first <= n; first += DownloadBlockSize) {
            const int last = std::min(first + DownloadBlockSize - 1, n);
            AddCommand(code, WordField(first) + WordField(last));
        }
    };
    // Temperature/humidity blocks are queued before current blocks, and DecodeDownload picks each
    // kind out by its code.
    if (model.CanMeasureTH())
        addBlocks(QStringLiteral("24"));
    if (model.CanMeasureCurrent())
        addBlocks(QStringLiteral("21"));
}

void CommandZEB02001::ConnectJob()
{
    // Any port number the driver reports has a device in the port table (/dev/ttyUSB16 is
    // number 17), so no number is refused here.
    ConnectTriesLeft = ConnectAttempts;
    // With ConnectAttempts at 3, the bridge is pulsed up to three times before the user is asked
    // whether to retry.
    ConnectAttempt();
}

void CommandZEB02001::ConnectAttempt()
{
    // The count drops before the pulse, so after the last attempt ProbeNextPort sees 0 and asks
    // instead of pulsing again.
    --ConnectTriesLeft;
    engine_.Port_Close();
    // The rest runs in the pulse's callback, which checks retired_ because the set may have been
    // replaced while the pulse ran.
    session_.PulseBridge([this] {
        if (retired_)
            return;
        // Unplugged during the pulse: the device watch has detached it; nothing to ask.
        if (session_.GetDeviceConnected() == 0) {
            session_.UI().SetPanelEnabled(true);
            return;
        }
        // Only the port of this session's own bridge: another logger's port belongs to its
        // own session, and other USB-serial equipment must never receive our bytes.
        probePorts_.clear();
        const int port = session_.BridgeComPort();
        // A port number of 0 or less adds nothing, so ProbeNextPort goes straight to its failure
        // handling.
        if (port > 0)
            probePorts_.push_back(port);
        ProbeNextPort();
    });
}

void CommandZEB02001::ProbeNextPort()
{
    if (!probePorts_.empty()) {
        // IdentifyEnd comes back here after a failed identify, so each listed port is tried once
        // per attempt.
        PortNumber = probePorts_.front();
        probePorts_.erase(probePorts_.begin());
        StartJob(JobNumber::IdentifyJob);
        return;
    }
    // Another program holds the logger: asking again would not help; the user is told why.
    if (engine_.PortInUse()) {
        session_.UI().ShowMessage(Lang().LANG_PortInUse(), AppName());
        session_.UI().SetPanelEnabled(true);
        return;
    }
    // Another attempt pulses the bridge again before probing.
    if (ConnectTriesLeft > 0) {
        ConnectAttempt();
        return;
    }
    // Answering yes restarts the whole connect with a full set of attempts; answering no gives the
    // panel back.
    if (session_.UI().AskYesNo(Lang().LANG_0107() + QStringLiteral("\r\n") + Lang().LANG_0087(), AppName()))
        StartJob(JobNumber::ConnectJob);
    else
        session_.UI().SetPanelEnabled(true);
}

bool CommandZEB02001::ParseResponse(const QString &code, const QString &answer)
{
    // Parsing writes into BuildingStatus, and ModelReference supplies the model; IdentifyEnd uses
    // the result to decide whether the logger answered.
    return ResponseParsers::ParseResponse(code, answer, BuildingStatus, ModelReference, session_.AllMemoryOption());
}

void CommandZEB02001::ParseAllResponses()
{
    engine_.Port_Close();
    if (CommandJob) {
        // Every answer is parsed in job order, whatever ParseResponse returns.
        for (int i = 0; i <= CommandJob->Count(); ++i) {
            const auto command = CommandJob->Items(i);
            ParseResponse(command->OutComNumber, command->InCommand_STR);
        }
    }
    // The session receives the record only after every answer has been applied to it.
    session_.SetCurrentStatus(BuildingStatus);
}

bool CommandZEB02001::CancelDownload()
{
    const int j = CommandJob ? CommandJob->OutJobNumber : -1;
    // Only the two jobs that end in a download can be cancelled, and only while the engine is
    // running.
    if (!engine_.Running() || (j != JobNumber::RecStopJob && j != JobNumber::DownloadJob))
        return false;
    // JobEnd checks this flag before anything else, so the job's answers are neither checked nor
    // parsed.
    downloadCancelled_ = true;
    // The engine finds the port closed at its next step and ends the job there.
    engine_.Port_Close();
    return true;
}

void CommandZEB02001::AbortJob(const QString &message)
{
    // An abandoned job takes its retries with it: the next job starts with all of them.
    JobRetryCount = 0;
    // Everything stops before the message: the progress window would cover it, and a running
    // measurement would start its next reading (and its next failure) under it.
    session_.EndProgress();
    engine_.ComEntryReset();
    session_.RealStop();
    if (!message.isEmpty())
        session_.UI().ShowMessage(message, AppName());
    session_.RealEnd();
}

void CommandZEB02001::JobEnd()
{
    // The local shared pointer keeps this job's list alive while the handlers below replace
    // CommandJob with a follow-up job.
    const auto job = CommandJob;
    const int j = job ? job->OutJobNumber : -1;
    // The flag is cleared here, where the cancel is consumed.
    if (downloadCancelled_ && (j == JobNumber::RecStopJob || j == JobNumber::DownloadJob)) {
        downloadCancelled_ = false;
        AbortJob(Lang().LANG_DownloadCancelled());
    } else if (!job || j == JobNumber::InitAllJob) {
        // Nothing to check.
    } else if (j == JobNumber::IdentifyJob) {
        IdentifyEnd();
    } else {
        std::shared_ptr<Class_CommOneParameter> failed;
        // The first answer carrying the engine's timeout or port-error marker decides the failure;
        // answers after it are not looked at.
        for (int i = 0; i <= job->Count(); ++i) {
            const auto command = job->Items(i);
            if (command->InCommand_STR.contains(Form_CommandControl::COMMAND_MESSAGE_TIMEOUT())
                || command->InCommand_STR.contains(Form_CommandControl::COMMAND_MESSAGE_COMPORT_ERROR())) {
                failed = command;
                break;
            }
        }
        if (failed) {
            // A real-time read that fails after measurement was ended is dropped silently.
            const bool silent = IsRealTimeRead(failed->OutComNumber) && session_.RealTimeStatus() == 0;
            // When the port is in use, that text replaces the raw marker because it tells the user
            // the cause.
            const QString reason = engine_.PortInUse() ? Lang().LANG_PortInUse() : failed->InCommand_STR;
            AbortJob(silent ? QString() : reason);
        } else {
            // Even without transport failures, each answer must contain its own code; one missing
            // code is enough for a retry.
            bool allAnswered = true;
            for (int i = 0; i <= job->Count(); ++i) {
                if (!AnswerHasCode(*job->Items(i))) {
                    allAnswered = false;
                    break;
                }
            }
            if (allAnswered) {
                JobRetryCount = 0;
                JobEnding(j);
            } else if (++JobRetryCount < JobRetryLimit) {
                StartJob(j);
            } else {
                AbortJob(Lang().LANG_0123());
            }
        }
    }
    // A follow-up job with a single command has none left after its first one either, so the
    // panel also waits until no job is running: it must not start a job over a running one.
    // Nor while the bridge pulse of a connect or the hand-over of a download is still to come.
    if (engine_.NumberOfRemainder() == 0 && !engine_.Running() && !session_.Pulsing() && !handOverPending_)
        session_.UI().SetPanelEnabled(true);
}

void CommandZEB02001::IdentifyEnd()
{
    engine_.Port_Close();
    const auto first = CommandJob->Items(0);
    // Only the first command is checked: a parsed answer leads to a full status read, and anything
    // else counts as no logger on that port.
    if (first && ParseResponse(first->OutComNumber, first->InCommand_STR)) {
        StartJob(JobNumber::StatusJob);
        return;
    }
    ProbeNextPort();
}

void CommandZEB02001::CloseAndMessage(const QString &text)
{
    engine_.Port_Close();
    // The port is closed before the message appears, so the logger is released while the user
    // reads it.
    session_.UI().ShowMessage(text, AppName());
}

void CommandZEB02001::JobEnding(int number)
{
    switch (number) {
    case JobNumber::StatusJob:
        ParseAllResponses();
        break;
    case JobNumber::RecStartJob: {
        engine_.Port_Close();
        // The settings that were written; "42" and "13" bring the new state and start date.
        BuildingStatus = session_.GetSettingStatus();
        BuildingStatus.HARDSTAT_REC_MEMORY_POINTER = 0;
        BuildingStatus.HARDSTAT_LOOP_COUNT = 0;
        BuildingStatus.HARDSTAT_DOWNLOAD_FLAG = StatusCode::UNDOWNLOAD;
        ParseAllResponses();
        break;
    }
    case JobNumber::RecStopJob:
        engine_.Port_Close();
        ParseAllResponses();
        // With no recorded points there is nothing to download, so only a message is shown;
        // otherwise the download uses the record just parsed.
        if (BuildingStatus.HARDSTAT_REC_POINT() <= 0)
            session_.UI().ShowMessage(Lang().LANG_0044(), AppName());
        else
            StartJob(JobNumber::DownloadJob);
        break;
    case JobNumber::DownloadJob:
        DownloadEnd();
        break;
    case JobNumber::ReserveJob:
    case JobNumber::ReserveCancelJob:
        engine_.Port_Close();
        ParseAllResponses();
        break;
    case JobNumber::ClockSetJob:
    case JobNumber::RecoNameSetJob:
    case JobNumber::RecModeSetJob:
    case JobNumber::AlarmSetJob:
    case JobNumber::IntervalSetJob:
    case JobNumber::MeasureModeSetJob:
    case JobNumber::BatteryCountSetJob:
        // These jobs send a setting followed by the status list; the success message comes first
        // and the new status is published after it.
        CloseAndMessage(Lang().LANG_0101());
        ParseAllResponses();
        break;
    case JobNumber::RealReadJob:
        RealReadEnd();
        break;
    case JobNumber::DownloadedMarkJob: {
        engine_.Port_Close();
        const auto first = CommandJob->Items(0);
        // The downloaded flag changes only when the answer contains "48"; otherwise neither the
        // record nor the session changes.
        if (first && first->InCommand_STR.contains(QLatin1String("48"))) {
            BuildingStatus.HARDSTAT_DOWNLOAD_FLAG = StatusCode::DOWNLOADED;
            session_.SetCurrentStatus(BuildingStatus);
        }
        break;
    }
    case JobNumber::CorrectionSetJob: {
        engine_.Port_Close();
        // Counts the answers that contain any write code, at most one per answer; success needs
        // more than six such answers.
        int echoed = 0;
        for (int i = 0; i <= CommandJob->Count(); ++i) {
            const QString &in = CommandJob->Items(i)->InCommand_STR;
            for (const char *code : CorrectionWrites) {
                if (in.contains(QLatin1String(code))) {
                    ++echoed;
                    break;
                }
            }
        }
        ParseAllResponses();
        session_.UI().ShowMessage(echoed > 6 ? Lang().LANG_0101() : Lang().LANG_0123(), AppName());
        break;
    }
    default:
        break;
    }
}

bool CommandZEB02001::DecodeDownload()
{
    if (!CommandJob || !SensorData_TH || !SensorData_ACM)
        return false;
    DownloadDecoder::MemoryLayout layout;
    // The decoder gets the layout from the record parsed before the download: recorded points,
    // loop count, memory pointer and the model's capacity.
    layout.recPoint = BuildingStatus.HARDSTAT_REC_POINT();
    layout.loopCount = BuildingStatus.HARDSTAT_LOOP_COUNT.value_or(0);
    layout.memoryPointer = BuildingStatus.HARDSTAT_REC_MEMORY_POINTER.value_or(0);
    layout.recMaxPoint = BuildingStatus.HARDSTAT_MODEL.REC_MAX_POINT();
    const Class_HardModel &model = ModelReference.HARDSTAT_MODEL;
    // Each kind is decoded only for a model that measures it, and the first failing kind ends
    // decoding with false.
    if (model.CanMeasureTH()
        && !DownloadDecoder::DecodeKind(*CommandJob, QStringLiteral("24"), layout, *SensorData_TH))
        return false;
    if (model.CanMeasureCurrent()
        && !DownloadDecoder::DecodeKind(*CommandJob, QStringLiteral("21"), layout, *SensorData_ACM))
        return false;
    return true;
}

double CommandZEB02001::DownloadConvertRatio() const
{
    if (!converting_)
        return 0;
    // Example: after 7 s the ratio is nearbyint(3.5) = 4 and after 5 s nearbyint(2.5) = 2; 0 s is
    // raised to 1, and after 300 s the 150 is held at 100. A clock reading earlier than the start
    // counts as 0 s.
    const int seconds = std::max(0, ElapsedMs(convertStartMs_, Clock().NowMs())) / 1000;
    // Ties to even, as the progress estimate rounds.
    const double ratio = std::nearbyint(seconds / 2.0);
    return std::clamp(ratio, 1.0, 100.0);
}

void CommandZEB02001::DownloadEnd()
{
    // converting_ and the start time let DownloadConvertRatio report progress while blocks are
    // decoded; fail resets them on failure and HandOverDownload on success.
    session_.UI().SetBusyCursor(true);
    convertStartMs_ = Clock().NowMs();
    converting_ = true;
    engine_.Port_Close();

    auto fail = [this] {
        converting_ = false;
        session_.UI().SetBusyCursor(false);
        session_.EndProgress();
        session_.UI().ShowMessage(Lang().LANG_0045(), AppName());
    };
    if (!DecodeDownload()) {
        fail();
        return;
    }
    // The data set is built from both buffers with the measure mode and correction values of the
    // parsed record.
    std::shared_ptr<Class_AllData> all = BuildingStatus.GetAllData(
        *SensorData_TH, *SensorData_ACM, BuildingStatus.MeasureMode, BuildingStatus.HARDSTAT_CORRECTION_VALUE);
    if (!all) {
        // The model gave no data set from the blocks: nothing to show, so nothing is marked.
        fail();
        return;
    }
    all->HardStatus = BuildingStatus.GetDeepCopy();
    BuildingStatus.AlarmCheck(*all);
    // The progress display shows the conversion's end before the receiver takes the set.
    handOverPending_ = true;
    // With engine_ as the context object, Qt drops the call if the engine is destroyed first. The
    // captured pointer keeps the set alive until the call runs, and handOverPending_ keeps JobEnd
    // from enabling the panel in the meantime.
    QTimer::singleShot(0, &engine_, [this, all] {
        handOverPending_ = false;
        if (retired_)
            return;
        HandOverDownload(all);
        // When the mark job has just started, the engine is running and the panel stays disabled.
        if (!engine_.Running())
            session_.UI().SetPanelEnabled(true);
    });
}

void CommandZEB02001::HandOverDownload(std::shared_ptr<Class_AllData> all)
{
    // The data window opens before the keep check, so the check is asked about the set already
    // handed over.
    session_.OpenDataWindow(all);
    converting_ = false;
    session_.UI().SetBusyCursor(false);
    session_.EndProgress();
    // Data that nothing holds must stay marked as not downloaded on the logger.
    if (downloadKept_ && !downloadKept_(*all))
        return;
    // JobEnding updates BuildingStatus only when this job's answer echoes "48".
    StartJob(JobNumber::DownloadedMarkJob);
}

void CommandZEB02001::RealReadEnd()
{
    // A reading that cannot be built is dropped without a message.
    std::optional<int> t, h, c;
    bool bad = false;
    // Each of "31", "32" and "33" fills its own value and other codes are ignored; one unreadable
    // or out-of-range answer drops the whole reading.
    for (int i = 0; i <= CommandJob->Count(); ++i) {
        const auto command = CommandJob->Items(i);
        std::optional<int> *target = nullptr;
        if (command->OutComNumber == QLatin1String("31"))
            target = &t;
        else if (command->OutComNumber == QLatin1String("32"))
            target = &h;
        else if (command->OutComNumber == QLatin1String("33"))
            target = &c;
        if (!target)
            continue;
        bool ok = false;
        const QString hex = HexNumberOfAnswer(command->InCommand_STR);
        const uint value = hex.toUInt(&ok, 16);
        // Example: "01A4" gives 420 and is kept; "1FFFF" exceeds 0xFFFF and marks the reading bad,
        // as does an empty or non-hex string.
        if (!ok || value > 0xFFFFu)
            bad = true;
        else
            *target = static_cast<int>(value);
    }
    if (bad)
        return;
    Class_SensorData th;
    Class_SensorData acm;
    // Readings the model does not take stay unset and enter as 0, and the second current channel
    // is always 0, so each channel gets exactly one point.
    th.Data1->AddOneData(t.value_or(0));
    th.Data2->AddOneData(h.value_or(0));
    acm.Data1->AddOneData(c.value_or(0));
    acm.Data2->AddOneData(0);
    // The set comes from the model of BuildingStatus and is stamped with the current day number
    // and data type 0.
    std::shared_ptr<Class_AllData> all = BuildingStatus.HARDSTAT_MODEL.GetAllData(
        th, acm, BuildingStatus.MeasureMode, BuildingStatus.HARDSTAT_CORRECTION_VALUE);
    if (!all)
        return;
    all->RecDate->AddOneData(NowDayNumber());
    all->DataType->AddOneData(0);
    all->HardStatus = BuildingStatus.GetDeepCopy();
    // A reading that arrives after real-time measurement has ended is built but not added.
    if (session_.RealTimeStatus() != 0)
        session_.RealTimeDataAdd(all);
}
