#pragma once
// One attached logger: its command engine and command set, the bridge it was found on, the
// current and the settings status records, the device watch that attaches and detaches it,
// the progress display of its long jobs and the real-time controller that measures with it.
// Several sessions may run at the same time, each on its own bridge; all of them run on the
// one user-interface thread. What a session shows goes to the user interface it was given.

#include "device/hard_status.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Class_AllData;
class CommandZEB02001;
class Form_CommandControl;
class IUserInterface;

// The real-time controller as the device link sees it; the controller registers itself.
class IRealTimeController
{
public:
    virtual ~IRealTimeController() = default;
    // Ends real-time measurement (the logger is gone or a job was abandoned).
    virtual void RealEnd() = 0;
    // Stops measuring at once, before a message is shown; RealEnd asks about saving after it.
    virtual void RealStop() = 0;
    // 0 while real-time measurement is not running.
    virtual int Status_() const = 0;
    // One real-time record.
    virtual void DataAdd_(std::shared_ptr<Class_AllData> record) = 0;
};

struct Class_BridgeIdentity
{
    QString SerialNumber;
    QString Description;
    int DeviceIndex = 0;
    // The port number the driver reported: 0 when it could not be read, -1 when there is none.
    int ComPortNumber = 0;
};

// The serial number part that marks the logger's bridge.
inline constexpr char16_t LoggerBridgeMark[] = u"ZEB";

// What a serial number given by the user means, everywhere: a logger bridge whose serial
// number is exactly `pattern`, or matches it when it holds * or ?. Empty: every logger bridge.
bool LoggerSerialMatches(const QString &serial, const QString &pattern);

class LoggerSession
{
public:
    // `ui` receives this logger's messages, questions, panel and progress; it must outlive the
    // session. With `bridgeSerial` the session takes only a bridge that matches it
    // (LoggerSerialMatches); empty, it takes the first logger bridge it finds. Once it has
    // taken one, it is bound to that serial number until the bridge goes.
    // The bridges are read through the installed bridge driver.
    explicit LoggerSession(IUserInterface &ui, QString bridgeSerial = QString());
    ~LoggerSession();
    LoggerSession(const LoggerSession &) = delete;
    LoggerSession &operator=(const LoggerSession &) = delete;

    IUserInterface &UI() const { return *ui_; }
    // The serial number this session is bound to; empty when it takes the first logger bridge.
    const QString &BridgeSerialFilter() const { return serialFilter_; }

    // Creates the command engine and the command set, clears the bridge identity, marks the
    // logger as not connected, starts a fresh status record and redraws the panel. Calling it
    // again starts over (a running job is dropped).
    void Initialize();
    // Stops the engine and the command set for good (the port closes); no command is sent and
    // no job starts until Initialize. Nothing of the session runs afterwards.
    void Shutdown();
    // The program is ending: the port closes, the running job stops where it is and no further
    // job starts (a download that is still converting does not mark the logger's memory).
    void BeginShutdown();
    bool ShuttingDown() const { return shuttingDown_; }

    Form_CommandControl &CommandControl();
    CommandZEB02001 &CommandZEB();
    // Runs a job of the command set (JobNumber).
    void StartJob(int number);
    // True while a job is on the wire.
    bool JobRunning() const;

    // Device watch, once per tick of the 100 ms watch timer.
    void DeviceWatch();
    // The same on a list of serial numbers read once for several sessions (a station's tick).
    void DeviceWatch(const QStringList &serials);
    // Runs DeviceWatch from the session's own timer every `intervalMs` (the first tick at once).
    void StartDeviceWatch(int intervalMs = 100);
    void StopDeviceWatch();
    // 0 no logger bridge (none whose serial number has the mark, or the attached one is gone),
    // 1 the attached logger's bridge is still there (or a scan is already running),
    // 2 found a logger's bridge and took it as the attached one.
    int ScanBridges();
    int ScanBridges(const QStringList &serials);
    // The port numbers of every bridge this session may take (those the driver could read).
    std::vector<int> LoggerBridgePorts() const;
    void Attach();
    void Detach();
    int GetDeviceConnected() const { return deviceConnected_; }
    void SetDeviceConnected(int connected) { deviceConnected_ = connected; }
    const Class_BridgeIdentity &BridgeIdentity() const { return bridge_; }
    // The attached bridge's port number now (looked up by its serial number; 0 when gone).
    int BridgeComPort() const;
    // The attached bridge's port device now; empty when it is gone.
    QString BridgePortPath() const;
    // The bridge's wake-up pulse: 200 ms, CBUS pins high, 150 ms, pins low, 150 ms, as timer
    // steps; then `done` runs (not when the session is shut down or started over meanwhile).
    // The pins are those of the bridge with this session's serial number at that moment.
    void PulseBridge(std::function<void()> done);
    bool Pulsing() const { return pulseStep_ > 0; }
    // True once the last port open found the logger held by another program.
    bool PortInUse() const;

    // Status records; every exchange is a deep copy.
    Class_HardStatus GetStatusCopy() const;
    // True once a status job has ended in this session.
    bool HasCurrentStatus() const { return currentStatus_.has_value(); }
    void SetCurrentStatus(const Class_HardStatus &status);
    void SetSettingStatus(const Class_HardStatus &status);
    Class_HardStatus GetSettingStatus() const;

    // Progress display: mode 0 download, 1 file open.
    void BeginProgress(int mode);
    // One tick of the progress display; the user interface calls it every 100 ms while a
    // progress display is shown (from BeginProgress to EndProgress).
    void ProgressTick();
    void EndProgress();
    int ProgressMode() const { return progressMode_; }
    // The value (0-100) and text the progress display shows now.
    double ProgressValue(QString *text = nullptr) const;
    // Hands the set to a new data window.
    void OpenDataWindow(std::shared_ptr<Class_AllData> all_data);
    // The data window being filled reports its own progress (0-100) through this while it fills.
    void SetFillingProgressSource(std::function<double()> source) { fillingProgress_ = std::move(source); }

    // The inspection build's all-memory download: while set, the recorded-mode answer counts
    // at least one lap of the ring, so the download covers the whole memory. Off at start-up.
    void SetAllMemoryOption(bool on) { allMemory_ = on; }
    bool AllMemoryOption() const { return allMemory_; }

    // The real-time controller (none until one registers; then RealEnd, Status_, DataAdd_
    // reach it).
    void SetRealTimeController(IRealTimeController *controller) { realTime_ = controller; }
    void RealEnd();
    void RealStop();
    int RealTimeStatus() const;
    void RealTimeDataAdd(std::shared_ptr<Class_AllData> record);

private:
    bool TakesBridge(const QString &serial) const;
    // Takes the engine and the command set out of use. Their code may be on the stack (a job's
    // end that led here), so they are destroyed from the next turn of the event loop.
    void RetireEngine();
    void PulseStep();

    IUserInterface *ui_;
    QString serialFilter_;
    int deviceConnected_ = 0;
    Class_BridgeIdentity bridge_;
    std::optional<Class_HardStatus> currentStatus_;
    Class_HardStatus settingStatus_;
    int progressMode_ = 0;
    bool progressShown_ = false;
    std::shared_ptr<Class_AllData> fillingDataForm_;
    std::function<double()> fillingProgress_;
    IRealTimeController *realTime_ = nullptr;
    std::unique_ptr<Form_CommandControl> engine_;
    std::unique_ptr<CommandZEB02001> commands_;
    std::vector<std::unique_ptr<Form_CommandControl>> retiredEngines_;
    std::vector<std::unique_ptr<CommandZEB02001>> retiredCommands_;
    QTimer reaper_;
    QTimer watchTimer_;
    QTimer pulseTimer_;
    int pulseStep_ = 0;
    std::function<void()> pulseDone_;
    bool shuttingDown_ = false;
    bool allMemory_ = false;
};
