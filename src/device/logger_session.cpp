/*
 * Runs one logger connection: it binds to the first USB bridge whose serial matches the filter,
 * owns the command engine and the command set built on it, and relays status, progress and
 * real-time calls to the user interface. Initialize builds a fresh engine and command set, moving
 * the old pair into retired lists that a zero-delay timer empties, so they are freed from the
 * event loop rather than inside the call that retired them. The watch timer scans the bridges and
 * calls Attach or Detach when the result changes. PulseBridge drives a three-step pulse on a
 * single-shot timer. Shutdown and BeginShutdown set shuttingDown_, which turns watch, attach and
 * pulse calls into no-ops.
 */
#include "device/logger_session.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"
#include "platform/bridge_driver.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The wake-up pulse timing.
constexpr int PulseLeadMs = 200;
constexpr int PulseHighMs = 150;
constexpr int PulseLowMs = 150;

} // namespace

LoggerSession::LoggerSession(IUserInterface &ui, QString bridgeSerial)
    : ui_(&ui)
    , serialFilter_(std::move(bridgeSerial))
{
    QObject::connect(&watchTimer_, &QTimer::timeout, [this] { DeviceWatch(); });
    pulseTimer_.setSingleShot(true);
    // A precise timer keeps the 150 ms high and low phases close to their length, which a coarse
    // timer may stretch.
    pulseTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulseTimer_, &QTimer::timeout, [this] { PulseStep(); });
    reaper_.setSingleShot(true);
    QObject::connect(&reaper_, &QTimer::timeout, [this] {
        retiredCommands_.clear();
        retiredEngines_.clear();
    });
}

LoggerSession::~LoggerSession()
{
    watchTimer_.stop();
    pulseTimer_.stop();
    reaper_.stop();
    // The command set refers to the engine: it goes first.
    retiredCommands_.clear();
    retiredEngines_.clear();
    commands_.reset();
    engine_.reset();
}

void LoggerSession::RetireEngine()
{
    // Any pulse in flight is dropped with its callback, so it cannot finish against the new
    // engine.
    pulseTimer_.stop();
    pulseStep_ = 0;
    pulseDone_ = nullptr;
    if (commands_) {
        // Retired before it is moved, so the old command set refuses work while it waits to be
        // freed.
        commands_->Retire();
        retiredCommands_.push_back(std::move(commands_));
    }
    if (engine_) {
        engine_->StopTimers();
        engine_->Port_Close();
        // The handlers are cleared so a late job end or cursor change from the old engine does not
        // reach the interface.
        engine_->SetJobEndHandler({});
        engine_->SetBusyCursorHandler({});
        retiredEngines_.push_back(std::move(engine_));
    }
    // Zero delay: the lists are cleared on the next pass of the event loop.
    if (!retiredCommands_.empty() || !retiredEngines_.empty())
        reaper_.start(0);
}

bool LoggerSerialMatches(const QString &serial, const QString &pattern)
{
    if (!serial.contains(QStringView(LoggerBridgeMark)))
        return false;
    if (pattern.isEmpty())
        return true;
    if (pattern.contains(u'*') || pattern.contains(u'?'))
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(serial).hasMatch();
    return serial == pattern;
}

bool LoggerSession::TakesBridge(const QString &serial) const
{
    return LoggerSerialMatches(serial, serialFilter_);
}

void LoggerSession::Initialize()
{
    // The old pair is stopped, its port closed and retired before the new engine exists.
    RetireEngine();
    bridge_ = Class_BridgeIdentity();
    engine_ = std::make_unique<Form_CommandControl>();
    engine_->SetBusyCursorHandler([this](bool busy) { ui_->SetBusyCursor(busy); });
    // The command set holds the session and the engine, so the engine is built first and, in the
    // destructor, freed last.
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
    // The engine and the command set stay, stopped and refusing every job, so that nothing
    // (a late call of the accessors) makes a new one: only Initialize starts again.
    shuttingDown_ = true;
    watchTimer_.stop();
    pulseTimer_.stop();
    pulseStep_ = 0;
    pulseDone_ = nullptr;
    if (commands_)
        commands_->Retire();
    if (engine_) {
        engine_->StopTimers();
        engine_->Port_Close();
    }
    bridge_ = Class_BridgeIdentity();
    deviceConnected_ = 0;
    progressShown_ = false;
    // The window being filled is forgotten, so progress no longer reports a filling phase.
    fillingDataForm_.reset();
}

// Unlike Shutdown, this leaves the command set unretired and keeps the bridge binding, the
// connected flag and the progress state; only the timers and the port stop.
void LoggerSession::BeginShutdown()
{
    shuttingDown_ = true;
    watchTimer_.stop();
    pulseTimer_.stop();
    pulseStep_ = 0;
    pulseDone_ = nullptr;
    if (engine_) {
        engine_->StopTimers();
        engine_->Port_Close();
    }
}

Form_CommandControl &LoggerSession::CommandControl()
{
    // A session used before Initialize starts itself; one that was shut down is started again
    // only by Initialize (its command set refuses every job).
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
    DeviceWatch(BridgeDriver().BridgeSerialNumbers());
}

void LoggerSession::DeviceWatch(const QStringList &serials)
{
    if (shuttingDown_)
        return;
    // ScanBridges gives 0 when no bridge is present, 1 when the bound bridge is still listed, and
    // 2 when it has just bound one. Only 2 attaches a disconnected session and only 0 detaches a
    // connected one; 1 while disconnected does nothing.
    const int r = ScanBridges(serials);
    if (deviceConnected_ == 0 && r == 2)
        Attach();
    else if (deviceConnected_ == 1 && r == 0)
        Detach();
}

void LoggerSession::StartDeviceWatch(int intervalMs)
{
    // Scans once at once rather than waiting a full interval.
    watchTimer_.start(intervalMs);
    DeviceWatch();
}

void LoggerSession::StopDeviceWatch()
{
    watchTimer_.stop();
}

int LoggerSession::ScanBridges()
{
    return ScanBridges(BridgeDriver().BridgeSerialNumbers());
}

int LoggerSession::ScanBridges(const QStringList &serials)
{
    // Other USB-serial adapters may stay plugged in: only a logger's bridge counts, and the
    // attached one only while its own serial number is still listed.
    if (!bridge_.SerialNumber.isEmpty())
        return serials.contains(bridge_.SerialNumber) ? 1 : 0;
    const auto taken =
        std::find_if(serials.begin(), serials.end(), [this](const QString &serial) { return TakesBridge(serial); });
    if (taken == serials.end())
        return 0;
    // From here on the session is bound to this serial number; where its bridge is (index,
    // port) is looked up again at every use.
    const auto where = BridgeDriver().LocateBridge(*taken);
    // A serial that is listed but cannot be located leaves the session unbound and reports nothing
    // found.
    if (!where)
        return 0;
    bridge_.SerialNumber = *taken;
    bridge_.DeviceIndex = where->index;
    bridge_.ComPortNumber = where->number;
    bridge_.Description = where->description;
    return 2;
}

int LoggerSession::BridgeComPort() const
{
    // Looked up on every call because the bridge's port may change; 0 when unbound or not found.
    if (bridge_.SerialNumber.isEmpty())
        return 0;
    const auto where = BridgeDriver().LocateBridge(bridge_.SerialNumber);
    return where ? where->number : 0;
}

QString LoggerSession::BridgePortPath() const
{
    if (bridge_.SerialNumber.isEmpty())
        return {};
    const auto where = BridgeDriver().LocateBridge(bridge_.SerialNumber);
    return where ? where->path : QString();
}

// Lists the ports of every matching bridge, not only the bound one; a port of 0 or less is left
// out.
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
    if (shuttingDown_)
        return;
    ui_->SetMainWindowEnabled(true);
    deviceConnected_ = 1;
    // Going through CommandZEB builds the engine and command set if the session has none yet.
    CommandZEB().StartJob(JobNumber::ConnectJob);
}

void LoggerSession::Detach()
{
    // The panel is reset and redrawn before any real-time run is stopped or ended.
    CommandZEB().NewBuildingStatus();
    deviceConnected_ = 0;
    bridge_ = Class_BridgeIdentity();
    ui_->RedrawPanel();
    if (RealTimeStatus() != 0) {
        // Said before the question about saving, and with the readings stopped under it.
        RealStop();
        ui_->ShowMessage(Lang().LANG_LoggerUnpluggedInRealTime(), AppName());
    }
    // RealEnd runs whether or not a run is active; without realTime_ it does nothing.
    RealEnd();
    ui_->SetMainWindowEnabled(true);
}

void LoggerSession::PulseBridge(std::function<void()> done)
{
    if (shuttingDown_)
        return;
    // A second call replaces the pending callback and starts again from step 1.
    pulseDone_ = std::move(done);
    pulseStep_ = 1;
    pulseTimer_.start(PulseLeadMs);
}

void LoggerSession::PulseStep()
{
    // The timeline is 200 ms lead, then all four CBUS arguments at 1 for 150 ms, then at 0 for 150
    // ms, so done runs about 500 ms after PulseBridge.
    const QString &serial = bridge_.SerialNumber;
    switch (pulseStep_) {
    case 1:
        BridgeDriver().SetBridgeCbusOf(serial, 1, 1, 1, 1);
        pulseStep_ = 2;
        pulseTimer_.start(PulseHighMs);
        return;
    case 2:
        BridgeDriver().SetBridgeCbusOf(serial, 0, 0, 0, 0);
        pulseStep_ = 3;
        pulseTimer_.start(PulseLowMs);
        return;
    case 3: {
        pulseStep_ = 0;
        // Moved out and cleared before the call, so done may start another pulse without its own
        // callback being overwritten while it runs.
        const std::function<void()> done = std::move(pulseDone_);
        pulseDone_ = nullptr;
        if (done && !shuttingDown_)
            done();
        return;
    }
    // Step 0, after a retire or shutdown, ignores a stray timeout.
    default:
        return;
    }
}

bool LoggerSession::PortInUse() const
{
    return engine_ && engine_->PortInUse();
}

Class_HardStatus LoggerSession::GetStatusCopy() const
{
    // Gives an empty default record when no status has been received yet.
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
    // The first value is shown straight away instead of waiting for the next tick.
    ProgressTick();
}

// In mode 0 three phases share 0 to 100: reading 0 to 50 (the engine's ratio / 2), converting 50
// to 90 (50 + ratio × 0.4), filling the window 90 to 100 (90 + filling / 10). A conversion at 25
// gives 60 and filling at 30 gives 93. In any other mode only filling counts, on its own 0 to 100;
// with nothing filling the value is 0 and the text is empty.
double LoggerSession::ProgressValue(QString *text) const
{
    QString t;
    double value = 0;
    const double filling = fillingProgress_ ? std::clamp(fillingProgress_(), 0.0, 100.0) : 0.0;
    if (fillingDataForm_) {
        t = Lang().LANG_0050() + QStringLiteral("\r\n") + fillingDataForm_->GetDataFormCaption();
        value = progressMode_ == 0 ? 90 + filling / 10 : filling;
    } else if (progressMode_ == 0) {
        // A positive conversion ratio means reading is over, so the conversion phase is shown.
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
    // Set only for the length of the interface call, so ProgressValue reports the filling phase
    // while the window is built.
    fillingDataForm_ = all_data;
    ui_->OpenDataWindow(std::move(all_data));
    fillingDataForm_.reset();
}

void LoggerSession::RealEnd()
{
    // The real-time calls all forward to realTime_ and do nothing without it, in which case the
    // status reads 0.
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
