/*
 * Runs a real-time measurement for one LoggerSession. RealStart resets the last run's state and
 * turns the interval text into a period; each 100 ms tick then starts a real-read job once the
 * engine is idle and the period has passed. Each reading comes back through DataAdd_: the first
 * one becomes the run's set and opens its window and journal, and later ones are appended to it.
 * Then the time window and the per-series value extremes are updated, and the window and observer
 * are told. StopMeasuring halts the timer and closes the port; RealEnd and the window's closing
 * also let go of the window and set.
 */
#include "device/real_time.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"
#include "device/logger_session.h"
#include "platform/clock.h"
#include "platform/memory_trim.h"

#include <algorithm>

namespace {
// The tick only checks; a reading is requested at the first tick at least readIntervalMs_ after
// the last request, so requests can come up to one poll late.
constexpr int kPollMs = 100;
// A short interval still gets a ten-minute axis: 1 s gives max(10 s, 10 min) = 10 min, while 5 min
// gives 50 min.
constexpr double kLeastViewSpan = 10 * kMinuteDays;
// Every so many readings the blocks left by the growing columns go back to the system.
constexpr int kReleaseEvery = 10000;
} // namespace

Class_RealTime::Class_RealTime(LoggerSession &session)
    : session_(session)
{
    // Only configured here; the timer runs from RealStart with polling until StopMeasuring.
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { RealTimerTick(); });
}

Class_RealTime::~Class_RealTime()
{
    // Stopped first so no tick reaches a controller being destroyed; a run still in progress
    // finishes its journal.
    timer_.stop();
    if (journal_)
        journal_->Finish();
}

void Class_RealTime::RealStart(const QString &RealInterval_str, bool poll)
{
    // Set before the reset so the panel, redrawn now, already shows measuring.
    status_ = 1;
    session_.UI().RedrawPanel();

    // Releases the previous run's window and the weak hold on its set; the journal pointer is only
    // dropped, since the journal belongs to that set.
    retired_.reset();
    window_.reset();
    data_.reset();
    ended_.reset();
    journal_ = nullptr;
    viewSet_ = false;
    viewStart_ = viewEnd_ = 0;
    viewMinIndex_.clear();
    viewMaxIndex_.clear();
    lastRequestMs_ = 0;
    requested_ = 0;

    // A text holding the language's minute word means minutes, anything else seconds. Example
    // "5分": value 5, readIntervalMs_ 300000, viewSpan_ max(50 min, 10 min) = 50 min. The value is
    // at least 1, so the period is never zero.
    intervalUnit_ = RealInterval_str.contains(Lang().Lang_MINUTE()) ? StatusCode::MINUTE : StatusCode::SECOND;
    intervalValue_ = std::max(1, static_cast<int>(LeadingNumber(QStringView(RealInterval_str))));
    readInterval_ = intervalValue_ * (intervalUnit_ == StatusCode::MINUTE ? kMinuteDays : kSecondDays);
    readIntervalMs_ = intervalValue_ * (intervalUnit_ == StatusCode::MINUTE ? 60000 : 1000);
    viewSpan_ = std::max(10 * readInterval_, kLeastViewSpan);

    if (!poll)
        return;
    // The first request goes out at once: requested_ is 0, so the tick skips the interval check.
    timer_.start();
    RealTimerTick();
}

bool Class_RealTime::ReadingUnderWay() const
{
    Form_CommandControl &engine = session_.CommandControl();
    // Also counts queued commands, so a read job is never queued behind another exchange.
    return engine.Running() || engine.NumberOfRemainder() > 0;
}

void Class_RealTime::RealTimerTick()
{
    if (status_ == 0) {
        timer_.stop();
        return;
    }
    if (ReadingUnderWay())
        return;
    const std::uint32_t now = Clock().NowMs();
    // Measured from request to request, not from the answer. Example: 2 s interval, request at 0
    // ms: ticks at 100 to 1900 ms pass, and the one at 2000 ms requests.
    if (requested_ > 0 && ElapsedMs(lastRequestMs_, now) < readIntervalMs_)
        return;
    lastRequestMs_ = now;
    ++requested_;
    session_.CommandZEB().StartJob(JobNumber::RealReadJob);
}

void Class_RealTime::DataAdd_(std::shared_ptr<Class_AllData> add_data)
{
    // adding_ rejects a reading delivered while one is still being added.
    if (status_ == 0 || adding_ || !add_data || add_data->size() < 1)
        return;
    // Nothing below lets events run until the limit's message, so the run cannot end under it.
    adding_ = true;
    // The first reading's own set becomes the run's set; later readings are copied into it.
    if (!data_) {
        if (add_data->DataType->size() >= 1)
            add_data->DataType->ChangeBaseValue(1, 1);
        OpenRealDataForm(std::move(add_data));
    } else {
        data_->DataAdd(*add_data);
        if (journal_ && !journal_->Append(data_->size())) {
            journal_ = nullptr; // the file was given up; the run goes on in memory
            TellJournalLost();
        }
    }
    data_->FileSaveFlag = false;

    // The view comes before the window is told, so ApplyView sees this reading's extremes.
    UpdateView();
    if (window_) {
        DispChangeEnable_Update();
        window_->InfoUpdate();
    }
    // The observer is told last, after the window has drawn. At every 10000th record (10000,
    // 20000, …) freed memory is released from a zero-delay timer tied to timer_, so it is dropped
    // if the controller goes first.
    if (observer_)
        observer_->Reading(*data_, data_->size());
    // After the window has drawn this reading, so its passing allocations go back too.
    if (data_->size() % kReleaseEvery == 0)
        QTimer::singleShot(0, &timer_, [] { ReleaseFreeHeapMemory(); });
    // Cleared before the limit handling: its message and the save question let events run, but
    // status_ is 0 by then, so any late reading is turned away at the top.
    adding_ = false;
    // With >= the run stops at exactly RecordLimit records (500000 unless lowered).
    if (data_->size() >= RecordLimit) {
        // Stopped before the message: the polling timer would go on reading under it.
        StopMeasuring();
        session_.UI().ShowMessage(Lang().LANG_0124(), AppName());
        RealEnd();
    }
}

void Class_RealTime::TellJournalLost()
{
    // Once a run, after the reading that found it is in: a message box here would let events
    // run inside DataAdd_.
    QTimer::singleShot(0, &timer_, [this] { session_.UI().ShowMessage(Lang().LANG_RealTimeJournalFailed(), AppName()); });
}

// data_ is set before either factory runs, so the journal and the window both get a set holding
// the first reading. A null journal is reported; a null window leaves the set without one.
void Class_RealTime::OpenRealDataForm(std::shared_ptr<Class_AllData> add_data)
{
    add_data->DataFormType(DataFormTypeCode::RealTime);
    // The set carries the interval of the measurement, not the logger's own recording interval.
    add_data->HardStatus.HARDSTAT_REC_INTERVAL_VAL = intervalValue_;
    add_data->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = intervalUnit_;
    add_data->FileSaveFlag = false;
    data_ = add_data;
    if (journalFactory_) {
        journal_ = journalFactory_(*data_);
        if (!journal_)
            TellJournalLost();
    }
    if (factory_)
        window_ = factory_(data_);
    if (window_)
        window_->ShowRealControls();
}

void Class_RealTime::UpdateView()
{
    const int n = data_->size();
    const double newest = data_->RecDate->ConvertedValue(n);
    const int count = data_->DataValueCount();
    // Paging: the first reading, or one that reaches viewEnd_, starts a new page with the newest
    // reading a tenth of the way in. Example: span 10 min, newest T gives T−1 min..T+9 min. Every
    // series' extremes restart at this record.
    if (!viewSet_ || viewEnd_ <= newest) {
        viewStart_ = newest - viewSpan_ / 10;
        viewEnd_ = viewStart_ + viewSpan_;
        viewSet_ = true;
        viewMinIndex_.assign(count, n);
        viewMaxIndex_.assign(count, n);
        return;
    }
    // Resizing keeps the tracked indices; a series added mid-run starts at the newest record.
    viewMinIndex_.resize(count, n);
    viewMaxIndex_.resize(count, n);
    // Indices are 1-based records. A series shorter than n is skipped. Ties keep the older index,
    // and an index past a shorter series is not compared.
    for (int i = 0; i < count; ++i) {
        const auto series = data_->DataValue(i + 1);
        if (n > series->size())
            continue;
        const double v = series->ConvertedValue(n);
        if (viewMinIndex_[i] <= series->size() && v < series->ConvertedValue(viewMinIndex_[i]))
            viewMinIndex_[i] = n;
        if (viewMaxIndex_[i] <= series->size() && v > series->ConvertedValue(viewMaxIndex_[i]))
            viewMaxIndex_[i] = n;
    }
}

void Class_RealTime::DispChangeEnable_Update()
{
    if (!window_ || !data_)
        return;
    // Ranges are built only with auto-scroll on, from the values at the tracked extremes. Off, the
    // list stays empty and the window unlocks.
    const bool autoScroll = window_->AutoScroll();
    std::vector<std::pair<double, double>> ranges;
    if (autoScroll) {
        for (int i = 0; i < data_->DataValueCount() && i < static_cast<int>(viewMinIndex_.size()); ++i) {
            const auto series = data_->DataValue(i + 1);
            const int lo = std::min(viewMinIndex_[i], series->size());
            const int hi = std::min(viewMaxIndex_[i], series->size());
            // An index clamped below 1 (an empty series) gives the range 0..0.
            if (lo < 1 || hi < 1) {
                ranges.emplace_back(0.0, 0.0);
                continue;
            }
            ranges.emplace_back(series->ConvertedValue(lo), series->ConvertedValue(hi));
        }
    }
    window_->ApplyView(autoScroll, viewStart_, viewEnd_, ranges);
}

void Class_RealTime::StopMeasuring()
{
    // The timer goes first so no new read starts while the port closes. The journal is finished
    // but kept, since the set still owns it.
    timer_.stop();
    status_ = 0;
    session_.CommandControl().Port_Close();
    session_.UI().RedrawPanel();
    if (journal_)
        journal_->Finish();
    if (window_)
        window_->HideRealControls();
    if (observer_)
        observer_->Stopped();
}

void Class_RealTime::ClearControls()
{
    // The window is kept, not destroyed, because it may be the caller. ended_ lets Data() still
    // return the set while that window holds it.
    retired_ = std::move(window_);
    ended_ = data_;
    data_.reset();
    journal_ = nullptr;
}

void Class_RealTime::RealEnd()
{
    // Nothing to end: the device watch and the error path call this whenever a logger goes.
    if (status_ == 0 && !window_)
        return;
    // RealStop and ClearControls run before the save question, so a second RealEnd arriving while
    // it is open returns at once. ClearControls nulls retired_, which then takes the window.
    RealStop();
    std::unique_ptr<IRealTimeWindow> window = std::move(window_);
    ClearControls();
    if (window)
        window->FileSaveCheck();
    retired_ = std::move(window);
}

void Class_RealTime::RealStop()
{
    if (status_ != 0)
        StopMeasuring();
}

void Class_RealTime::RealDataForm_FormQueryUnload(IRealTimeWindow *from)
{
    // A null `from` counts as the bound window. No save question is asked here.
    if (!window_ || (from && from != window_.get()))
        return;
    StopMeasuring();
    ClearControls();
}
