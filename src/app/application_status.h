#pragma once
// What the whole application shares: whether a logger is attached, the bridge that was found,
// the current and the settings status records, the progress display of long operations, the
// command engine with the logger's command set, and the device watch that attaches and
// detaches the logger. Everything runs on the one user-interface thread.

#include "device/hard_status.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Class_AllData;
class CommandZEB02001;
class Form_CommandControl;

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

namespace ApplicationStatus {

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

// Creates the command engine and the command set, clears the bridge identity, marks the logger
// as not connected, starts a fresh status record and redraws the panel. Calling it again
// starts over (a running job is dropped).
void Initialize();
// Drops the engine and the command set (the port closes). No command is sent.
void Shutdown();
// The program is ending: the port closes, the running job stops where it is and no further
// job starts (a download that is still converting does not mark the logger's memory).
void BeginShutdown();
bool ShuttingDown();

Form_CommandControl &CommandControl();
CommandZEB02001 &CommandZEB();

// Device watch, once per tick of the 100 ms watch timer.
void DeviceWatch();
// 0 no logger bridge (none whose serial number has the mark, or the attached one is gone),
// 1 the attached logger's bridge is still there (or a scan is already running),
// 2 found a logger's bridge and took it as the attached one.
int ScanBridges();
// The port numbers of every bridge whose serial number has the mark (those the driver could read).
std::vector<int> LoggerBridgePorts();
void Attach();
void Detach();
int GetDeviceConnected();
void SetDeviceConnected(int connected);
const Class_BridgeIdentity &BridgeIdentity();
int BridgeComPort();
// The bridge's wake-up pulse: 200 ms, CBUS pins high, 150 ms, pins low, 150 ms.
void PulseBridge();

// Status records; every exchange is a deep copy.
Class_HardStatus GetStatusCopy();
// True once a status job has ended in this run.
bool HasCurrentStatus();
void SetCurrentStatus(const Class_HardStatus &status);
void SetSettingStatus(const Class_HardStatus &status);
Class_HardStatus GetSettingStatus();

// Progress display: mode 0 download, 1 file open.
void BeginProgress(int mode);
// One tick of the progress display; the user interface calls it every 100 ms while a progress
// display is shown (from BeginProgress to EndProgress).
void ProgressTick();
void EndProgress();
int ProgressMode();
// The value (0-100) and text the progress display shows now.
double ProgressValue(QString *text = nullptr);
// Lets pending events run, then hands the set to a new data window.
void OpenDataWindow(std::shared_ptr<Class_AllData> all_data);
// The data window being filled reports its own progress (0-100) through this while it fills.
void SetFillingProgressSource(std::function<double()> source);

// The inspection build's all-memory download: while set, the recorded-mode answer counts at
// least one lap of the ring, so the download covers the whole memory. Off at start-up.
void SetAllMemoryOption(bool on);
bool AllMemoryOption();

// The real-time controller (none until one registers; then RealEnd, Status_, DataAdd_ reach it).
void SetRealTimeController(IRealTimeController *controller);
void RealEnd();
void RealStop();
int RealTimeStatus();
void RealTimeDataAdd(std::shared_ptr<Class_AllData> record);

} // namespace ApplicationStatus
