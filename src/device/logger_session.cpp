#include "device/logger_session.h"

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

namespace {

// Wait before reading each bridge, and the wake-up pulse timing.
constexpr int ScanWaitMs = 100;
constexpr int PulseLeadMs = 200;
constexpr int PulseHighMs = 150;
constexpr int PulseLowMs = 150;

} // namespace

LoggerSession::LoggerSession(IUserInterface &ui, QString bridgeSerial)
    : ui_(&ui)
    , serialFilter_(std::move(bridgeSerial))
{
    QObject::connect(&watchTimer_, &QTimer::timeout, [this] { DeviceWatch(); });
}

LoggerSession::~LoggerSession()
{
    watchTimer_.stop();
    // The command set refers to the engine: it goes first.
    commands_.reset();
    engine_.reset();
}

bool LoggerSession::TakesBridge(const QString &serial) const
{
    if (!serialFilter_.isEmpty())
        return serial == serialFilter_;
    return serial.contains(QStringView(LoggerBridgeMark));
}

void LoggerSession::Initialize()
{
    commands_.reset();
    engine_.reset();
    bridge_ = Class_BridgeIdentity();
    engine_ = std::make_unique<Form_CommandControl>();
    engine_->SetBusyCursorHandler([this](bool busy) { ui_->SetBusyCursor(busy); });
    commands_ = std::make_unique<CommandZEB02001>(*this, *engine_);
    deviceConnected_ = 0;
    progressShown_ = false;
    currentStatus_.reset();
    shuttingDown_ = false;
    settingStatus_ = Class_HardStatus();
    allMemory_ = false;
    commands_->NewBuildingStatus();
    ui_->RedrawPanel();
}

void LoggerSession::Shutdown()
{
    commands_.reset();
    engine_.reset();
    bridge_ = Class_BridgeIdentity();
    deviceConnected_ = 0;
    progressShown_ = false;
    fillingDataForm_.reset();
}

void LoggerSession::BeginShutdown()
{
    shuttingDown_ = true;
    watchTimer_.stop();
    if (engine_) {
        engine_->InputTimer().stop();
        engine_->ComEndTimer().stop();
        engine_->MousePointerTimer().stop();
        engine_->Port_Close();
    }
}

Form_CommandControl &LoggerSession::CommandControl()
{
    if (!engine_)
        Initialize();
    return *engine_;
}

CommandZEB02001 &LoggerSession::CommandZEB()
{
    if (!commands_)
        Initialize();
    return *commands_;
}

void LoggerSession::StartJob(int number)
{
    CommandZEB().StartJob(number);
}

bool LoggerSession::JobRunning() const
{
    return engine_ && engine_->Running();
}

void LoggerSession::DeviceWatch()
{
    const int r = ScanBridges();
    if (deviceConnected_ == 0 && r == 2)
        Attach();
    else if (deviceConnected_ == 1 && r == 0)
        Detach();
}

void LoggerSession::StartDeviceWatch(int intervalMs)
{
    watchTimer_.start(intervalMs);
    DeviceWatch();
}

void LoggerSession::StopDeviceWatch()
{
    watchTimer_.stop();
}

int LoggerSession::ScanBridges()
{
    IBridgeDriver &driver = BridgeDriver();
    // Other USB-serial adapters may stay plugged in: only a logger's bridge counts, and the
    // attached one only while its own serial number is still listed.
    const QStringList serials = driver.BridgeSerialNumbers();
    if (!bridge_.SerialNumber.isEmpty())
        return serials.contains(bridge_.SerialNumber) ? 1 : 0;
    const bool anyLogger =
        std::any_of(serials.begin(), serials.end(), [this](const QString &serial) { return TakesBridge(serial); });
    if (!anyLogger)
        return 0;
    // The waits below let further watch ticks run; they must not start a second scan.
    if (scanning_)
        return 1;
    const int count = driver.BridgeCount();
    scanning_ = true;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        WaitMs(ScanWaitMs);
        const QString serial = driver.BridgeSerialNumber(i);
        const QString description = driver.BridgeDescription(i);
        const int port = driver.BridgeComPortNumber(i);
        if (TakesBridge(serial)) {
            bridge_.DeviceIndex = i;
            bridge_.ComPortNumber = port;
            bridge_.SerialNumber = serial;
            bridge_.Description = description;
            result = 2;
            break;
        }
    }
    scanning_ = false;
    return result;
}

std::vector<int> LoggerSession::LoggerBridgePorts() const
{
    IBridgeDriver &driver = BridgeDriver();
    std::vector<int> ports;
    const int count = driver.BridgeCount();
    for (int i = 0; i < count; ++i) {
        if (!TakesBridge(driver.BridgeSerialNumber(i)))
            continue;
        const int port = driver.BridgeComPortNumber(i);
        if (port > 0)
            ports.push_back(port);
    }
    return ports;
}

void LoggerSession::Attach()
{
    ui_->SetMainWindowEnabled(true);
    deviceConnected_ = 1;
    CommandZEB().StartJob(JobNumber::ConnectJob);
}

void LoggerSession::Detach()
{
    CommandZEB().NewBuildingStatus();
    deviceConnected_ = 0;
    bridge_ = Class_BridgeIdentity();
    ui_->RedrawPanel();
    if (RealTimeStatus() != 0) {
        // Said before the question about saving, and with the readings stopped under it.
        RealStop();
        ui_->ShowMessage(Lang().LANG_LoggerUnpluggedInRealTime(), AppName());
    }
    RealEnd();
    ui_->SetMainWindowEnabled(true);
}

void LoggerSession::PulseBridge()
{
    const int index = bridge_.DeviceIndex;
    WaitMs(PulseLeadMs);
    BridgeDriver().SetBridgeCbus(index, 1, 1, 1, 1);
    WaitMs(PulseHighMs);
    BridgeDriver().SetBridgeCbus(index, 0, 0, 0, 0);
    WaitMs(PulseLowMs);
}

Class_HardStatus LoggerSession::GetStatusCopy() const
{
    return currentStatus_ ? currentStatus_->GetDeepCopy() : Class_HardStatus();
}

void LoggerSession::SetCurrentStatus(const Class_HardStatus &status)
{
    currentStatus_ = status.GetDeepCopy();
    ui_->RedrawPanel();
}

void LoggerSession::SetSettingStatus(const Class_HardStatus &status)
{
    settingStatus_ = status.GetDeepCopy();
}

Class_HardStatus LoggerSession::GetSettingStatus() const
{
    return settingStatus_.GetDeepCopy();
}

void LoggerSession::BeginProgress(int mode)
{
    ui_->SetMainWindowEnabled(false);
    progressMode_ = mode;
    // A job run again (a whole-job retry) keeps the display that is already shown; its
    // value starts over from the new run.
    if (!progressShown_) {
        progressShown_ = true;
        ui_->BeginProgress(mode);
    }
    ProgressTick();
}

double LoggerSession::ProgressValue(QString *text) const
{
    QString t;
    double value = 0;
    const double filling = fillingProgress_ ? std::clamp(fillingProgress_(), 0.0, 100.0) : 0.0;
    if (fillingDataForm_) {
        t = Lang().LANG_0050() + QStringLiteral("\r\n") + fillingDataForm_->GetDataFormCaption();
        value = progressMode_ == 0 ? 90 + filling / 10 : filling;
    } else if (progressMode_ == 0) {
        const double ratio = commands_ ? commands_->DownloadConvertRatio() : 0;
        if (ratio > 0) {
            t = QStringLiteral("データ準備中");
            value = 50 + ratio * 40 / 100;
        } else {
            t = Lang().LANG_0046();
            value = engine_ ? engine_->Input_ProgressRatio() / 2 : 0;
        }
    }
    if (text)
        *text = t;
    return value;
}

void LoggerSession::ProgressTick()
{
    // The file-open display shows only the filling phase.
    if (progressMode_ == 1 && !fillingDataForm_)
        return;
    QString text;
    const double value = ProgressValue(&text);
    ui_->ShowProgressRatio(value, text, AppName());
}

void LoggerSession::EndProgress()
{
    progressShown_ = false;
    ui_->EndProgress();
    ui_->SetMainWindowEnabled(true);
}

void LoggerSession::OpenDataWindow(std::shared_ptr<Class_AllData> all_data)
{
    QCoreApplication::processEvents();
    fillingDataForm_ = all_data;
    ui_->OpenDataWindow(std::move(all_data));
    fillingDataForm_.reset();
}

void LoggerSession::RealEnd()
{
    if (realTime_)
        realTime_->RealEnd();
}

void LoggerSession::RealStop()
{
    if (realTime_)
        realTime_->RealStop();
}

int LoggerSession::RealTimeStatus() const
{
    return realTime_ ? realTime_->Status_() : 0;
}

void LoggerSession::RealTimeDataAdd(std::shared_ptr<Class_AllData> record)
{
    if (realTime_)
        realTime_->DataAdd_(std::move(record));
}
