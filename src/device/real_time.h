#pragma once
// Real-time measurement: reads the attached logger's current values once per chosen interval
// and appends each reading to one data set shown live in a data window, journalled to disk as
// it grows. One controller for the whole run of the program; it reaches its window only
// through IRealTimeWindow (the data window's adapter in the program, the terminal in vn480ctl).

#include "device/logger_session.h"
#include "app/real_time_journal_interface.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Class_AllData;

// What the controller needs of the window of a running measurement.
class IRealTimeWindow
{
public:
    virtual ~IRealTimeWindow() = default;
    // Running: the end button "終了" enabled, saving and printing off, auto-scroll on and ticked.
    virtual void ShowRealControls() = 0;
    // Ended: saving and printing on, the real-time frame hidden, auto-scroll unticked.
    virtual void HideRealControls() = 0;
    virtual bool AutoScroll() const = 0;
    // After each reading: the information panel, with the newest record already in the set.
    virtual void InfoUpdate() = 0;
    // Auto-scroll on: the time axis from `start` to `end` and each value axis i (0-based) from
    // ranges[i].first to ranges[i].second, zooming and scrolling locked. Off: unlocked, axes
    // left alone. Then the window redraws.
    virtual void ApplyView(bool autoScroll, double start, double end,
                           const std::vector<std::pair<double, double>> &ranges) = 0;
    // The window's question whether to save the unsaved set.
    virtual bool FileSaveCheck() = 0;
    // The alarms active now, one text each (empty when none): shown in the title and on the graph.
    virtual void ShowAlarms(const QStringList &active) { (void)active; }
};

// What else follows a run's readings (alarms, publishing): told after each reading is in the
// set and drawn, and when the run stops. It must not let events run.
class IRealTimeObserver
{
public:
    virtual ~IRealTimeObserver() = default;
    // `index` is the reading's 1-based record in `data`; 1 starts a run.
    virtual void Reading(const Class_AllData &data, int index) = 0;
    virtual void Stopped() = 0;
};

class Class_RealTime : public IRealTimeController
{
public:
    // Creates the window for the first reading of a run (the set holds that reading) and
    // shows it; null when none can be made (the reading is then kept in the set alone).
    using WindowFactory = std::function<std::unique_ptr<IRealTimeWindow>(std::shared_ptr<Class_AllData>)>;

    // The most records of one measurement.
    static constexpr int kMaxRecords = 500000;

    // Measures with the logger of `session` and tells its user interface.
    explicit Class_RealTime(LoggerSession &session);
    ~Class_RealTime() override;
    Class_RealTime(const Class_RealTime &) = delete;
    Class_RealTime &operator=(const Class_RealTime &) = delete;

    void SetWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }
    // Begins the journal of a run whose set holds its first reading; null when none can be
    // written. The journal belongs to the set (it goes when the set goes).
    using JournalFactory = std::function<IRealTimeJournal *(Class_AllData &)>;
    // Where the readings are journalled; without one they are kept in memory only.
    void SetJournalFactory(JournalFactory factory) { journalFactory_ = std::move(factory); }
    // Who follows the readings; null for nobody. Not owned.
    void SetObserver(IRealTimeObserver *observer) { observer_ = observer; }

    // IRealTimeController. RealEnd lets go of the run's window before it asks about saving,
    // so an end that comes again while the question is open finds nothing to end.
    void RealEnd() override;
    void RealStop() override;
    int Status_() const override { return status_; }
    void DataAdd_(std::shared_ptr<Class_AllData> add_data) override;

    // Starts measuring at the interval text as the lists write it ("2秒", "5分"). With `poll`
    // false no reading is requested: the caller feeds DataAdd_ itself (a replay, a benchmark).
    void RealStart(const QString &RealInterval_str, bool poll = true);
    // The window's closing while measuring: stops without asking (the window asks itself).
    // A window other than the bound one (of an earlier run) is ignored.
    void RealDataForm_FormQueryUnload(IRealTimeWindow *from = nullptr);
    // The window's auto-scroll box was clicked.
    void DispChangeEnable_Update();
    // The window's end button.
    void RealCommand_Click() { RealEnd(); }
    // Polls for the next reading (the timer's tick, and at once when measuring starts).
    void RealTimerTick();

    // The set of the measurement; after it ended, while its window still holds it.
    std::shared_ptr<Class_AllData> Data() const { return data_ ? data_ : ended_.lock(); }
    IRealTimeWindow *Window() const { return window_.get(); }
    IRealTimeJournal *Journal() const { return journal_; }

    // The private state, for the window and the tests.
    double ReadInterval() const { return readInterval_; }
    double ViewSpan() const { return viewSpan_; }
    double ViewStart() const { return viewStart_; }
    double ViewEnd() const { return viewEnd_; }
    int IntervalValue() const { return intervalValue_; }
    int IntervalUnit() const { return intervalUnit_; }
    const std::vector<int> &ViewMinIndex() const { return viewMinIndex_; }
    const std::vector<int> &ViewMaxIndex() const { return viewMaxIndex_; }
    // Readings requested since the measurement started.
    int ReadingsRequested() const { return requested_; }

    // The record limit (kMaxRecords; a test may lower it).
    int RecordLimit = kMaxRecords;

private:
    void OpenRealDataForm(std::shared_ptr<Class_AllData> add_data);
    void UpdateView();
    void StopMeasuring();
    void ClearControls();
    // Tells the user that the run is no longer journalled (it goes on in memory).
    void TellJournalLost();
    bool ReadingUnderWay() const;

    LoggerSession &session_;
    int status_ = 0;
    WindowFactory factory_;
    std::unique_ptr<IRealTimeWindow> window_;
    // The window of the last run, kept until the next one starts: it may be the caller of the
    // controller when it is let go.
    std::unique_ptr<IRealTimeWindow> retired_;
    // Polls every 100 ms while measuring. It keeps running during a reading (which is never
    // started while the engine is busy), so a reading the logger answered with garbage does not
    // stall the run.
    QTimer timer_;
    std::shared_ptr<Class_AllData> data_;
    // The set of the last run: its window owns it, and dropping it removes its journal.
    std::weak_ptr<Class_AllData> ended_;
    IRealTimeJournal *journal_ = nullptr; // belongs to data_
    JournalFactory journalFactory_;
    IRealTimeObserver *observer_ = nullptr;

    double readInterval_ = 0;
    // Readings are timed on the monotonic millisecond clock: a wall clock stepped back (the end
    // of daylight saving time, a time server) must not hold them up.
    std::int32_t readIntervalMs_ = 0;
    std::uint32_t lastRequestMs_ = 0;
    bool adding_ = false;
    int intervalValue_ = 0;
    int intervalUnit_ = 0;
    double viewSpan_ = 0;
    double viewStart_ = 0;
    double viewEnd_ = 0;
    bool viewSet_ = false;
    std::vector<int> viewMinIndex_;
    std::vector<int> viewMaxIndex_;
    int requested_ = 0;
};
