/*
 * Implements each ApplicationStatus free function by forwarding it to one LoggerSession kept in a
 * function-local static. Session() builds that session on its first call and hands it the
 * forwarder of the installed user interface. Whichever function runs first therefore creates the
 * session, which then lives until the program exits. The functions hold no state of their own:
 * values pass through unchanged, and shared pointers and callbacks are moved into the session.
 */
#include "app/application_status.h"

#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"

namespace ApplicationStatus {

LoggerSession &Session()
{
    // Built once, on the first call, and C++ makes this initialization thread-safe. The user
    // interface forwarder is fetched at that moment only, and the session is destroyed after main
    // returns.
    static LoggerSession session(InstalledUserInterfaceForwarder());
    return session;
}

void Initialize()
{
    // Building the session and initializing it are separate steps: any earlier call may already
    // have built it through Session().
    Session().Initialize();
}

void Shutdown()
{
    Session().Shutdown();
}

void BeginShutdown()
{
    Session().BeginShutdown();
}

bool ShuttingDown()
{
    return Session().ShuttingDown();
}

Form_CommandControl &CommandControl()
{
    return Session().CommandControl();
}

CommandZEB02001 &CommandZEB()
{
    return Session().CommandZEB();
}

void DeviceWatch()
{
    Session().DeviceWatch();
}

int ScanBridges()
{
    return Session().ScanBridges();
}

std::vector<int> LoggerBridgePorts()
{
    return Session().LoggerBridgePorts();
}

void Attach()
{
    Session().Attach();
}

void Detach()
{
    Session().Detach();
}

int GetDeviceConnected()
{
    return Session().GetDeviceConnected();
}

void SetDeviceConnected(int connected)
{
    Session().SetDeviceConnected(connected);
}

const Class_BridgeIdentity &BridgeIdentity()
{
    return Session().BridgeIdentity();
}

int BridgeComPort()
{
    return Session().BridgeComPort();
}

void PulseBridge()
{
    Session().PulseBridge();
}

Class_HardStatus GetStatusCopy()
{
    return Session().GetStatusCopy();
}

bool HasCurrentStatus()
{
    return Session().HasCurrentStatus();
}

void SetCurrentStatus(const Class_HardStatus &status)
{
    Session().SetCurrentStatus(status);
}

void SetSettingStatus(const Class_HardStatus &status)
{
    Session().SetSettingStatus(status);
}

Class_HardStatus GetSettingStatus()
{
    return Session().GetSettingStatus();
}

void BeginProgress(int mode)
{
    Session().BeginProgress(mode);
}

void ProgressTick()
{
    Session().ProgressTick();
}

void EndProgress()
{
    Session().EndProgress();
}

int ProgressMode()
{
    return Session().ProgressMode();
}

double ProgressValue(QString *text)
{
    // The text pointer is passed on as given; it is nullptr by default.
    return Session().ProgressValue(text);
}

void OpenDataWindow(std::shared_ptr<Class_AllData> all_data)
{
    // The shared pointer is moved on, so this function keeps no reference to the data set.
    Session().OpenDataWindow(std::move(all_data));
}

void SetFillingProgressSource(std::function<double()> source)
{
    Session().SetFillingProgressSource(std::move(source));
}

void SetAllMemoryOption(bool on)
{
    Session().SetAllMemoryOption(on);
}

bool AllMemoryOption()
{
    return Session().AllMemoryOption();
}

// The raw pointer is passed on as given; no ownership is taken here.
void SetRealTimeController(IRealTimeController *controller)
{
    Session().SetRealTimeController(controller);
}

void RealEnd()
{
    Session().RealEnd();
}

void RealStop()
{
    Session().RealStop();
}

int RealTimeStatus()
{
    return Session().RealTimeStatus();
}

void RealTimeDataAdd(std::shared_ptr<Class_AllData> record)
{
    // The record is moved into the session, so the caller's pointer is left empty.
    Session().RealTimeDataAdd(std::move(record));
}

} // namespace ApplicationStatus
