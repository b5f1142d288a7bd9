#pragma once
// The window's logger session reached from anywhere, while callers still use the free
// functions. Each call forwards to the session; its user interface is the installed one.

#include "device/logger_session.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ApplicationStatus {

// The session every function below forwards to.
LoggerSession &Session();

using ::Class_BridgeIdentity;
using ::LoggerBridgeMark;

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
