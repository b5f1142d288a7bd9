#pragma once
// The data window as the real-time controller's window: its real-time frame, graph and
// information panel driven by the controller, and its end button, auto-scroll box and
// closing reported back.

#include "device/real_time.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Class_AllData;
class DataForm;
class DeviceOperations;

class DataFormRealTimeWindow : public QObject, public IRealTimeWindow
{
    Q_OBJECT
public:
    DataFormRealTimeWindow(DataForm *form, Class_RealTime &controller);
    ~DataFormRealTimeWindow() override;

    DataForm *Form() const { return form_; }
    // The controls of a window whose run has ended (saving and printing on, frame hidden).
    static void ShowEnded(DataForm *form);

    void ShowRealControls() override;
    void HideRealControls() override;
    bool AutoScroll() const override;
    void InfoUpdate() override;
    void ApplyView(bool autoScroll, double start, double end,
                   const std::vector<std::pair<double, double>> &ranges) override;
    bool FileSaveCheck() override;
    void ShowAlarms(const QStringList &active) override;

private:
    QPointer<DataForm> form_;
    Class_RealTime &controller_;
    // What the graph shows now: a reading that changes none of it is already drawn by the
    // graph's own following of the set, so it is not drawn a second time.
    struct View {
        bool applied = false, autoScroll = false;
        double start = 0, end = 0;
        std::vector<std::pair<double, double>> ranges;
    } shown_;
};

// Shows the real-time runs of `ops` and the journals it recovers in data windows made by
// `opener` (which adds a new window to the main window's area and gives it the set; null when
// none can be made).
void BindDataWindows(DeviceOperations &ops, std::function<DataForm *(std::shared_ptr<Class_AllData>)> opener);
