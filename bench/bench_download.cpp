// The full 60,000-point download from the emulator at 115200 baud, and the decoding and
// conversion of its 60 blocks.
//
// BM_FullDownload: job 5 from its start to its end, against the bytes that crossed the line
// (both ways) at 10 bits a byte: ratio = time / (bytes x 10 / 115200 s). Counters also split
// the time that is not wire time: the 50 ms settle wait before each of the 60 commands.
// BM_DecodeAndConvert: the download ending's work after the last block (decode, ring order,
// conversion, dates), from the same answers, without the line.

#include "app/user_interface.h"
#include "support/event_wait.h"
#include "data/all_data.h"
#include "data/sensor_data.h"
#include "device/command_zeb02001.h"
#include "device/download_decoder.h"
#include "device/form_command_control.h"
#include "device/logger_session.h"
#include "logger_emulator.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times a full 60,000-point download through the logger session against the emulator, and
// separately the decoding and conversion from answers captured in advance. This UI stub keeps the
// messages shown, the panel's enabled state and the set it is handed. When the set arrives, it
// records how long the ending took since the job-end handler started sinceJobEnd. FullMemoryJob
// builds the 60 command and answer pairs by asking LoggerState directly, so the decode benchmarks
// need no line. BM_FullDownload must run in order: initialize the session, start and preload the
// emulator, finish job 4, reset the byte counters, then start job 5.
class BenchUi : public SilentUserInterface
{
public:
    void ShowMessage(const QString &text, const QString &) override { messages << text; }
    void SetPanelEnabled(bool enabled) override { panelEnabled = enabled; }
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override
    {
        // Zero if the job end was never timed.
        convertMs = sinceJobEnd.isValid() ? sinceJobEnd.nsecsElapsed() / 1e6 : 0;
        data = std::move(allData);
    }
    QStringList messages;
    bool panelEnabled = true;
    std::shared_ptr<Class_AllData> data;
    QElapsedTimer sinceJobEnd;
    double convertMs = 0;
};

// The answers of a full memory's job 5, as the emulator gives them.
std::shared_ptr<Class_CommandParameter> FullMemoryJob(LoggerState &state)
{
    auto job = std::make_shared<Class_CommandParameter>();
    job->OutJobNumber = JobNumber::DownloadJob;
    // Sixty blocks of 1000 points: 1 to 1000, 1001 to 2000, and so on up to 59001 to 60000.
    for (int first = 1; first <= 60000; first += 1000) {
        // Two four-digit upper-case hex numbers; the block from 1001 to 2000 gives "03E907D0",
        // sent as "24 03E907D0\r".
        const QString arg = QStringLiteral("%1%2").arg(first, 4, 16, QLatin1Char('0')).arg(first + 999, 4, 16, QLatin1Char('0')).toUpper();
        const QString text = QStringLiteral("24 ") + arg + QLatin1Char('\r');
        job->Add_OutCommand(QStringLiteral("24"), text, {});
        // The emulator's answer is stored on the item just added as its incoming text, where the
        // decoder reads it.
        job->Items(job->Count())->InCommand_STR = QString::fromLatin1(state.Handle(text.toLatin1()));
    }
    return job;
}

void BM_FullDownload(benchmark::State &st)
{
    QTemporaryDir runtime;
    // Set before the session and emulator are created, so anything they make under the runtime
    // directory goes into a temporary one.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    BenchUi ui;
    LoggerSession session(ui);
    for (auto _ : st) {
        session.Initialize();
        EmulatorOptions options;
        options.number = 1;
        options.throttle = true;
        LoggerEmulator emulator(options);
        if (!emulator.Start()) {
            st.SkipWithError("emulator did not start");
            break;
        }
        RunProfile run;
        run.loop = true;
        // Uses the same 60000 + 1234 points as BM_DecodeAndConvert, whose status gives loop count
        // 1 and memory pointer 1234.
        run.points = 60000 + 1234;
        emulator.State().Preload(run);

        CommandZEB02001 &commands = session.CommandZEB();
        Form_CommandControl &engine = session.CommandControl();
        commands.PortNumber = 1;
        commands.ModelReference.HARDSTAT_MODEL.Model(0);
        // The status of job 4, read as the stop-and-download does before job 5.
        commands.StartJob(JobNumber::StatusJob);
        // Job 4 is done once the panel is enabled again and the engine is idle; the wait gives up
        // after 20 s.
        RunEventsUntil([&] { return ui.panelEnabled && !engine.Running(); }, 20000);

        QElapsedTimer job5;
        double jobMs = 0;
        // Records the time only when job 5 ends, then still calls JobEnd, so that the decoding,
        // the conversion and OpenDataWindow follow as usual.
        engine.SetJobEndHandler([&] {
            if (commands.CommandJob && commands.CommandJob->OutJobNumber == JobNumber::DownloadJob) {
                jobMs = job5.nsecsElapsed() / 1e6;
                ui.sinceJobEnd.start();
            }
            commands.JobEnd();
        });
        // Reset after job 4, so only job 5's bytes are counted.
        engine.ResetByteCounters();
        job5.start();
        commands.StartJob(JobNumber::DownloadJob);
        RunEventsUntil([&] { return jobMs > 0; }, 300000);
        // Read as soon as job 5 ends, before the ending's own work finishes.
        const qint64 bytes = engine.BytesWritten() + engine.BytesReceived();
        RunEventsUntil([&] { return ui.panelEnabled && !engine.Running(); }, 30000);

        // Ten bits a byte at 115200 baud; for example 700,000 bytes give 70,000,000 / 115200 ≈
        // 60.8 s.
        const double wireMs = bytes * 10.0 / 115200.0 * 1000.0;
        // With manual time, the reported time is job 5 alone, excluding the emulator start and job
        // 4.
        st.SetIterationTime(jobMs / 1000.0);
        st.counters["job5_ms"] = jobMs;
        st.counters["wire_ms"] = wireMs;
        st.counters["bytes"] = static_cast<double>(bytes);
        st.counters["ratio"] = wireMs > 0 ? jobMs / wireMs : 0;
        // Computed from 60 commands of 50 ms each, not measured.
        st.counters["settle_ms"] = 60 * 50.0;
        st.counters["records"] = ui.data ? ui.data->size() : 0;
        st.counters["end_to_window_ms"] = ui.convertMs;
        if (!ui.data || ui.data->size() != 60000)
            st.SkipWithError("the download did not deliver 60000 records");
        session.Shutdown();
    }
}
BENCHMARK(BM_FullDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeAndConvert(benchmark::State &st)
{
    LoggerState state;
    RunProfile run;
    run.loop = true;
    run.points = 60000 + 1234;
    state.Preload(run);
    const auto job = FullMemoryJob(state);
    Class_HardStatus status;
    status.HARDSTAT_MODEL.Model(0);
    status.HARDSTAT_REC_MEMORY_POINTER = 1234;
    status.HARDSTAT_LOOP_COUNT = 1;
    status.HARDSTAT_REC_START_DATE = 45000.0;
    status.HARDSTAT_REC_INTERVAL_VAL = 10;
    status.HARDSTAT_REC_INTERVAL_UNIT = 0;
    DownloadDecoder::MemoryLayout layout;
    // The record count comes from the status, so the layout and the status describe the same
    // memory.
    layout.recPoint = status.HARDSTAT_REC_POINT();
    layout.loopCount = 1;
    layout.memoryPointer = 1234;
    for (auto _ : st) {
        Class_SensorData th;
        Class_SensorData acm;
        if (!DownloadDecoder::DecodeKind(*job, QStringLiteral("24"), layout, th)) {
            st.SkipWithError("decode failed");
            break;
        }
        auto all = status.GetAllData(th, acm, status.MeasureMode, status.HARDSTAT_CORRECTION_VALUE);
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State &st)
{
    LoggerState state;
    RunProfile run;
    run.points = 60000;
    state.Preload(run);
    const auto job = FullMemoryJob(state);
    DownloadDecoder::MemoryLayout layout;
    // A memory that has not wrapped: 60,000 points with the pointer at its end.
    layout.recPoint = 60000;
    layout.memoryPointer = 60000;
    for (auto _ : st) {
        Class_SensorData th;
        benchmark::DoNotOptimize(DownloadDecoder::DecodeKind(*job, QStringLiteral("24"), layout, th));
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

} // namespace
