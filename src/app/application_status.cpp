#include "app/application_status.h"

#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"

namespace ApplicationStatus {

namespace {

// Hands every call to the user interface installed at the time of the call.
class InstalledUi : public IUserInterface
{
public:
    void ShowMessage(const QString &text, const QString &title) override { UI().ShowMessage(text, title); }
    bool AskYesNo(const QString &text, const QString &title) override { return UI().AskYesNo(text, title); }
    Answer AskYesNoCancel(const QString &text, const QString &title) override { return UI().AskYesNoCancel(text, title); }
    QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) override
    {
        return UI().AskOpenFileName(title, filter, folder);
    }
    QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                            const QString &fileName) override
    {
        return UI().AskSaveFileName(title, filter, folder, fileName);
    }
    void SetPanelEnabled(bool enabled) override { UI().SetPanelEnabled(enabled); }
    void RedrawPanel() override { UI().RedrawPanel(); }
    void SetMainWindowEnabled(bool enabled) override { UI().SetMainWindowEnabled(enabled); }
    void BeginProgress(int mode) override { UI().BeginProgress(mode); }
    void EndProgress() override { UI().EndProgress(); }
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override { UI().OpenDataWindow(std::move(allData)); }
    void ShowProgressRatio(double value, const QString &text, const QString &title) override
    {
        UI().ShowProgressRatio(value, text, title);
    }
    void SetBusyCursor(bool busy) override { UI().SetBusyCursor(busy); }
};

} // namespace

LoggerSession &Session()
{
    static InstalledUi ui;
    static LoggerSession session(ui);
    return session;
}

void Initialize()
{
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
    return Session().ProgressValue(text);
}

void OpenDataWindow(std::shared_ptr<Class_AllData> all_data)
{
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
    Session().RealTimeDataAdd(std::move(record));
}

} // namespace ApplicationStatus
