#include "app/application_status.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "app/wait.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"
#include "platform/bridge_driver.h"

#include <QCoreApplication>

#include <algorithm>

namespace ApplicationStatus {

namespace {

struct State
{
    int DeviceConnected = 0;
    Class_BridgeIdentity Bridge;
    std::optional<Class_HardStatus> CurrentStatus;
    Class_HardStatus SettingStatus;
    int ProgressMode = 0;
    bool ProgressShown = false;
    std::shared_ptr<Class_AllData> FillingDataForm;
    std::function<double()> FillingProgress;
    IRealTimeController *RealTime = nullptr;
    std::unique_ptr<Form_CommandControl> Engine;
    std::unique_ptr<CommandZEB02001> Commands;
    bool Scanning = false;
    bool ShuttingDown = false;
    bool AllMemory = false;
};

State &S()
{
    static State state;
    return state;
}

// Wait before reading each bridge, and the wake-up pulse timing.
constexpr int ScanWaitMs = 100;
constexpr int PulseLeadMs = 200;
constexpr int PulseHighMs = 150;
constexpr int PulseLowMs = 150;

} // namespace

void Initialize()
{
    State &s = S();
    s.Commands.reset();
    s.Engine.reset();
    s.Bridge = Class_BridgeIdentity();
    s.Engine = std::make_unique<Form_CommandControl>();
    s.Commands = std::make_unique<CommandZEB02001>(*s.Engine);
    s.DeviceConnected = 0;
    s.ProgressShown = false;
    s.CurrentStatus.reset();
    s.ShuttingDown = false;
    s.SettingStatus = Class_HardStatus();
    s.AllMemory = false;
    s.Commands->NewBuildingStatus();
    UI().RedrawPanel();
}

void Shutdown()
{
    State &s = S();
    s.Commands.reset();
    s.Engine.reset();
    s.Bridge = Class_BridgeIdentity();
    s.DeviceConnected = 0;
    s.ProgressShown = false;
    s.FillingDataForm.reset();
}

void BeginShutdown()
{
    State &s = S();
    s.ShuttingDown = true;
    if (s.Engine) {
        s.Engine->InputTimer().stop();
        s.Engine->ComEndTimer().stop();
        s.Engine->MousePointerTimer().stop();
        s.Engine->Port_Close();
    }
}

bool ShuttingDown()
{
    return S().ShuttingDown;
}

Form_CommandControl &CommandControl()
{
    if (!S().Engine)
        Initialize();
    return *S().Engine;
}

CommandZEB02001 &CommandZEB()
{
    if (!S().Commands)
        Initialize();
    return *S().Commands;
}

void DeviceWatch()
{
    const int r = ScanBridges();
    if (S().DeviceConnected == 0 && r == 2)
        Attach();
    else if (S().DeviceConnected == 1 && r == 0)
        Detach();
}

int ScanBridges()
{
    State &s = S();
    IBridgeDriver &driver = BridgeDriver();
    // Other USB-serial adapters may stay plugged in: only a logger's bridge counts, and the
    // attached one only while its own serial number is still listed.
    const QStringList serials = driver.BridgeSerialNumbers();
    if (!s.Bridge.SerialNumber.isEmpty())
        return serials.contains(s.Bridge.SerialNumber) ? 1 : 0;
    const bool anyLogger = std::any_of(serials.begin(), serials.end(), [](const QString &serial) {
        return serial.contains(QStringView(LoggerBridgeMark));
    });
    if (!anyLogger)
        return 0;
    // The waits below let further watch ticks run; they must not start a second scan.
    if (s.Scanning)
        return 1;
    const int count = driver.BridgeCount();
    s.Scanning = true;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        WaitMs(ScanWaitMs);
        const QString serial = driver.BridgeSerialNumber(i);
        const QString description = driver.BridgeDescription(i);
        const int port = driver.BridgeComPortNumber(i);
        if (serial.contains(QStringView(LoggerBridgeMark))) {
            s.Bridge.DeviceIndex = i;
            s.Bridge.ComPortNumber = port;
            s.Bridge.SerialNumber = serial;
            s.Bridge.Description = description;
            result = 2;
            break;
        }
    }
    s.Scanning = false;
    return result;
}

std::vector<int> LoggerBridgePorts()
{
    IBridgeDriver &driver = BridgeDriver();
    std::vector<int> ports;
    const int count = driver.BridgeCount();
    for (int i = 0; i < count; ++i) {
        if (!driver.BridgeSerialNumber(i).contains(QStringView(LoggerBridgeMark)))
            continue;
        const int port = driver.BridgeComPortNumber(i);
        if (port > 0)
            ports.push_back(port);
    }
    return ports;
}

void Attach()
{
    UI().SetMainWindowEnabled(true);
    S().DeviceConnected = 1;
    CommandZEB().StartJob(JobNumber::ConnectJob);
}

void Detach()
{
    State &s = S();
    CommandZEB().NewBuildingStatus();
    s.DeviceConnected = 0;
    s.Bridge = Class_BridgeIdentity();
    UI().RedrawPanel();
    RealEnd();
    UI().SetMainWindowEnabled(true);
}

int GetDeviceConnected()
{
    return S().DeviceConnected;
}

void SetDeviceConnected(int connected)
{
    S().DeviceConnected = connected;
}

const Class_BridgeIdentity &BridgeIdentity()
{
    return S().Bridge;
}

int BridgeComPort()
{
    return S().Bridge.ComPortNumber;
}

void PulseBridge()
{
    const int index = S().Bridge.DeviceIndex;
    WaitMs(PulseLeadMs);
    BridgeDriver().SetBridgeCbus(index, 1, 1, 1, 1);
    WaitMs(PulseHighMs);
    BridgeDriver().SetBridgeCbus(index, 0, 0, 0, 0);
    WaitMs(PulseLowMs);
}

Class_HardStatus GetStatusCopy()
{
    const auto &current = S().CurrentStatus;
    return current ? current->GetDeepCopy() : Class_HardStatus();
}

bool HasCurrentStatus()
{
    return S().CurrentStatus.has_value();
}

void SetCurrentStatus(const Class_HardStatus &status)
{
    S().CurrentStatus = status.GetDeepCopy();
    UI().RedrawPanel();
}

void SetSettingStatus(const Class_HardStatus &status)
{
    S().SettingStatus = status.GetDeepCopy();
}

Class_HardStatus GetSettingStatus()
{
    return S().SettingStatus.GetDeepCopy();
}

void BeginProgress(int mode)
{
    UI().SetMainWindowEnabled(false);
    S().ProgressMode = mode;
    // A job run again (a whole-job retry) keeps the display that is already shown; its
    // value starts over from the new run.
    if (!S().ProgressShown) {
        S().ProgressShown = true;
        UI().BeginProgress(mode);
    }
    ProgressTick();
}

double ProgressValue(QString *text)
{
    State &s = S();
    QString t;
    double value = 0;
    const double filling = s.FillingProgress ? std::clamp(s.FillingProgress(), 0.0, 100.0) : 0.0;
    if (s.FillingDataForm) {
        t = Lang().LANG_0050() + QStringLiteral("\r\n") + s.FillingDataForm->GetDataFormCaption();
        value = s.ProgressMode == 0 ? 90 + filling / 10 : filling;
    } else if (s.ProgressMode == 0) {
        const double ratio = s.Commands ? s.Commands->DownloadConvertRatio() : 0;
        if (ratio > 0) {
            t = QStringLiteral("データ準備中");
            value = 50 + ratio * 40 / 100;
        } else {
            t = Lang().LANG_0046();
            value = s.Engine ? s.Engine->Input_ProgressRatio() / 2 : 0;
        }
    }
    if (text)
        *text = t;
    return value;
}

void ProgressTick()
{
    State &s = S();
    // The file-open display shows only the filling phase.
    if (s.ProgressMode == 1 && !s.FillingDataForm)
        return;
    QString text;
    const double value = ProgressValue(&text);
    UI().ShowProgressRatio(value, text, AppName());
}

void EndProgress()
{
    S().ProgressShown = false;
    UI().EndProgress();
    UI().SetMainWindowEnabled(true);
}

int ProgressMode()
{
    return S().ProgressMode;
}

void OpenDataWindow(std::shared_ptr<Class_AllData> all_data)
{
    QCoreApplication::processEvents();
    S().FillingDataForm = all_data;
    UI().OpenDataWindow(std::move(all_data));
    S().FillingDataForm.reset();
}

void SetFillingProgressSource(std::function<double()> source)
{
    S().FillingProgress = std::move(source);
}

void SetRealTimeController(IRealTimeController *controller)
{
    S().RealTime = controller;
}

void RealEnd()
{
    if (S().RealTime)
        S().RealTime->RealEnd();
}

void RealStop()
{
    if (S().RealTime)
        S().RealTime->RealStop();
}

void SetAllMemoryOption(bool on)
{
    S().AllMemory = on;
}

bool AllMemoryOption()
{
    return S().AllMemory;
}

int RealTimeStatus()
{
    return S().RealTime ? S().RealTime->Status_() : 0;
}

void RealTimeDataAdd(std::shared_ptr<Class_AllData> record)
{
    if (S().RealTime)
        S().RealTime->DataAdd_(std::move(record));
}

} // namespace ApplicationStatus
