#pragma once
// The logger's command set: builds every numbered job in the logger's wire format, hands it
// to the command engine, and on the job's end checks the answers, parses them into a fresh
// status record, reports the outcome and starts the follow-up jobs.

#include "data/sensor_data.h"
#include "device/command_parameter.h"
#include "device/correction_value.h"
#include "device/hard_status.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Form_CommandControl;
class LoggerSession;

// The job numbers.
namespace JobNumber {
enum : int {
    ConnectJob = 0,
    IdentifyJob = 1,
    StatusJob = 2,
    RecStartJob = 3,
    RecStopJob = 4,
    DownloadJob = 5,
    ReserveJob = 7,
    ReserveCancelJob = 8,
    ClockSetJob = 9,
    RecoNameSetJob = 10,
    RecModeSetJob = 11,
    AlarmSetJob = 12,
    RealReadJob = 13,
    DownloadedMarkJob = 15,
    InitAllJob = 16,
    CorrectionSetJob = 18,
    IntervalSetJob = 19,
    MeasureModeSetJob = 20,
    BatteryCountSetJob = 21,
};
}

class CommandZEB02001
{
public:
    // The set of one session: its status records, bridge and user interface are the session's.
    CommandZEB02001(LoggerSession &session, Form_CommandControl &engine);

    // The only way to run a job.
    void StartJob(int number);
    // Called by the engine when a job has ended.
    void JobEnd();
    void AddCommand(const QString &code, const QString &argument);

    bool ParseResponse(const QString &code, const QString &answer);
    void ParseAllResponses();
    // Gives up the running job: the progress display closes, the engine drops its commands
    // and a measurement stops; then `message` (when not empty) is shown and the measurement's
    // end asks about saving.
    void AbortJob(const QString &message = QString());

    // The operator's cancel of a stop-and-download still on the wire: the port closes, the job
    // ends without data, nothing is marked and LANG_DownloadCancelled is shown. False (and
    // nothing done) when no such job is running, e.g. once the conversion has begun.
    bool CancelDownload();
    bool DownloadCancelled() const { return downloadCancelled_; }

    // 0 when not converting; else the whole seconds of the conversion / 2, clamped to 1..100.
    double DownloadConvertRatio() const;
    // Decodes the download job's blocks into SensorData_TH / SensorData_ACM.
    bool DecodeDownload();

    // The correction values job 18 writes (the correction dialog hands them over).
    void SetCorrectionValueToWrite(const Class_CorrectionValue &values) { correctionToWrite_ = values; }
    // A receiver of downloaded sets that can fail to keep one (a tool that saves it to a file,
    // the windows that write a recovery copy) says so here: the memory is marked as downloaded
    // only when `kept` returns true for the set just handed over. Unset, every set is kept.
    void SetDownloadKeptCheck(std::function<bool(Class_AllData &)> kept) { downloadKept_ = std::move(kept); }
    // The session took this set out of use (started over or shut down): steps still pending
    // from its timers do nothing.
    void Retire() { retired_ = true; }
    // A fresh status record for the jobs (start-up, detach).
    void NewBuildingStatus() { BuildingStatus = Class_HardStatus(); }

    // Module state.
    std::shared_ptr<Class_CommandParameter> CommandJob;
    Class_HardStatus BuildingStatus;
    Class_HardStatus ModelReference;
    int PortNumber = 0;
    int ConnectTriesLeft = 0;
    std::shared_ptr<Class_SensorData> SensorData_TH;
    std::shared_ptr<Class_SensorData> SensorData_ACM;
    int JobRetryCount = 0;
    static constexpr int DownloadBlockSize = 1000;
    // Connect attempts (each with a bridge pulse) before the retry question.
    static constexpr int ConnectAttempts = 3;
    // Whole-job runs before "通信エラー".
    static constexpr int JobRetryLimit = 3;

private:
    void ConnectJob();
    void ConnectAttempt();
    // Identifies on the next port of the connect walk; after the last, the next attempt or
    // the retry question.
    void ProbeNextPort();
    void AddStatusList();
    void AddNameCommand(Class_HardStatus &settings);
    void AddModeCommand(const Class_HardStatus &settings);
    void AddMeasureRangeCommand(const Class_HardStatus &settings);
    void AddIntervalCommand(const QString &code, const Class_HardStatus &settings);
    void AddClockCommand();
    void BuildDownloadJob();
    bool BuildJob(int number);
    void RunJob();

    void IdentifyEnd();
    void JobEnding(int number);
    void DownloadEnd();
    // The second step of a download's end, from the next turn of the event loop: the set goes
    // to its receiver, then the memory is marked.
    void HandOverDownload(std::shared_ptr<Class_AllData> all);
    void RealReadEnd();
    void CloseAndMessage(const QString &text);

    LoggerSession &session_;
    Form_CommandControl &engine_;
    std::vector<int> probePorts_; // ports of the connect walk still to try, in order
    Class_CorrectionValue correctionToWrite_;
    std::function<bool(Class_AllData &)> downloadKept_;
    bool retired_ = false;
    bool handOverPending_ = false;
    bool downloadCancelled_ = false;
    bool converting_ = false;
    std::uint32_t convertStartMs_ = 0;
};
