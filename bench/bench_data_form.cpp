// The data window on a large file, offscreen: opening a 500,000-record, three-series CSV
// file through OpenDataFile until the window is shown with its graph drawn and its list
// bound; the memory that window holds; the list's order reversal.

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/logger_session.h"
#include "files/data_file.h"
#include "views/control_data_graph.h"
#include "views/control_data_list.h"
#include "views/data_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>

namespace {

// Writes a 500,000-record, three-series file once into a temporary directory, then drives the real
// open path: OpenDataFile through a LoggerSession, whose window requests BenchUi places in an MDI
// area. The benchmarks time four things: opening until first paint, rebinding and repainting the
// list alone, reversing the list's order, and the heap a window adds beyond its data set, measured
// with glibc's mallinfo2 and malloc_trim. CloseForm deletes each window after it is measured, so
// the next open starts from a comparable heap. Painting is forced with repaint so that drawing
// falls inside the measurement.
constexpr int kRecords = 500000;
const double kStart = DateSerial(2024, 5, 1);

std::shared_ptr<Class_AllData> MakeData(int records)
{
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::Download);
    data->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM1");
    data->HardStatus.HARDSTAT_MODEL.Model(0);
    for (int kind : {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::CurrentMicroAmpere}) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        data->DataValueAdd(s);
    }
    for (int k = 0; k < records; ++k) {
        // One record a second, since dates are in days.
        data->RecDate->AddOneData(kStart + k / 86400.0);
        data->DataType->AddOneData(k == 0 ? 1 : 0);
        // Series are numbered from 1 in the order they were added, so 1 is temperature, 2 humidity
        // and 3 the current; each value is rounded to hundredths.
        data->DataValue(1)->AddOneData(std::round((21.0 + 4.0 * std::sin(k * 2e-4) + 0.3 * std::sin(k * 0.7)) * 100) / 100);
        data->DataValue(2)->AddOneData(std::round((55.0 - 12.0 * std::sin(k * 2e-4) + 1.5 * std::cos(k * 0.3)) * 100) / 100);
        data->DataValue(3)->AddOneData(std::round((40.0 + 30.0 * std::sin(k * 1e-3) + std::sin(k * 0.9)) * 100) / 100);
    }
    return data;
}

// The file, written once per run.
const QString &BigFile()
{
    // Static, so the file lives until the process exits. The path lambda runs once, so the first
    // benchmark that asks for it pays for writing it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("big.csv"));
        SaveDataFile(p, *MakeData(kRecords));
        return p;
    }();
    return path;
}

// Opens data windows in an MDI area, as the shell does, and measures the list's binding.
class BenchUi : public SilentUserInterface
{
public:
    QMdiArea area;
    // Points at the most recently opened window and is null after CloseForm. CloseForm has to run
    // before the next open, or the earlier window can no longer be reached through it.
    DataForm *form = nullptr;

    BenchUi()
    {
        area.resize(1400, 1000);
        area.show();
    }
    // Called back by the session when OpenDataFile succeeds, which is how each benchmark gets hold
    // of the new window.
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override
    {
        form = new DataForm(*this);
        area.addSubWindow(form);
        form->AllDataSet(std::move(allData));
    }
    void CloseForm()
    {
        delete form;
        form = nullptr;
        // Lets the MDI area process the removal before the next measurement begins.
        QCoreApplication::processEvents();
    }
};

// Until the window is painted on screen with its graph and list.
void ShowAndPaint(DataForm *form)
{
    QCoreApplication::processEvents();
    // repaint paints at once, unlike update, so drawing the graph and the list is part of the
    // timed work.
    form->repaint();
}

std::size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    // Bytes in ordinary heap chunks plus bytes in separately mapped blocks; both are needed
    // because large arrays may be mapped outside the main heap.
    return m.uordblks + m.hblkhd;
}

// The heap a freshly read set of the file holds, on its own.
double SetBytes(const QString &path)
{
    // Returning free memory first and afterwards keeps earlier runs from blurring the difference;
    // the difference of in-use bytes around the read is the set's share alone.
    malloc_trim(0);
    const std::size_t before = HeapInUse();
    auto set = ReadDataFile(path);
    const double bytes = static_cast<double>(HeapInUse() - before);
    set.reset();
    malloc_trim(0);
    return bytes;
}

void BM_OpenFileToShownWindow(benchmark::State &state)
{
    const QString path = BigFile();
    BenchUi ui;
    LoggerSession session(ui);
    double listSeconds = 0;
    for (auto _ : state) {
        if (!OpenDataFile(session, path) || !ui.form) {
            state.SkipWithError("the file did not open");
            break;
        }
        ShowAndPaint(ui.form);
        // The completeness check and the separate list timing are kept out of the main figure.
        state.PauseTiming();
        // Complete means three series drawn and one list row per record.
        const bool complete =
            ui.form->Graph()->ShownGraphCount() == 3 && ui.form->List()->Model()->rowCount() == kRecords;
        // The list's share: the same binding and first paint again, timed alone.
        QElapsedTimer t;
        t.start();
        ui.form->List()->SetData(ui.form->BaseData());
        ui.form->List()->DataListView()->viewport()->repaint();
        // Accumulated in seconds and averaged per iteration below.
        listSeconds += t.nsecsElapsed() / 1e9;
        ui.CloseForm();
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the window is not complete");
            break;
        }
    }
    // The std::max keeps the division defined when the loop was left before any iteration was
    // counted.
    state.counters["list_ms"] = benchmark::Counter(listSeconds * 1000 / std::max<double>(1, state.iterations()));
}
BENCHMARK(BM_OpenFileToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListBindAndPaint(benchmark::State &state)
{
    auto data = MakeData(kRecords);
    Control_DataList list;
    list.resize(900, 600);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.SetData(data);
        list.DataListView()->viewport()->repaint();
    }
}
BENCHMARK(BM_ListBindAndPaint)->Unit(benchmark::kMillisecond);

void BM_OpenWindowMemory(benchmark::State &state)
{
    const QString path = BigFile();
    BenchUi ui;
    LoggerSession session(ui);
    // Fonts, styles and caches that the first window of the program loads once.
    ui.OpenDataWindow(MakeData(10));
    ShowAndPaint(ui.form);
    ui.CloseForm();
    const double set = SetBytes(path);
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        if (!OpenDataFile(session, path) || !ui.form) {
            state.SkipWithError("the file did not open");
            break;
        }
        ShowAndPaint(ui.form);
        // Shows tab 2 and then returns to tab 1, so whatever each tab builds on first display is
        // counted.
        ui.form->SelectTab(2);
        ShowAndPaint(ui.form);
        ui.form->SelectTab(1);
        ShowAndPaint(ui.form);
        const double window = static_cast<double>(HeapInUse() - before);
        state.counters["set_MB"] = set / 1e6;
        state.counters["set_and_window_MB"] = window / 1e6;
        // How many times the set's own size the set and window take together; for example a 60 MB
        // set and 90 MB in all give 1.5.
        state.counters["ratio"] = window / set;
        ui.CloseForm();
    }
}
BENCHMARK(BM_OpenWindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReverseListOrder(benchmark::State &state)
{
    auto data = MakeData(kRecords);
    Control_DataList list;
    list.resize(900, 600);
    list.show();
    list.SetData(data);
    // Gives the reversal a selected row to carry across.
    list.DataListView()->selectRow(1000);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // Each iteration reverses the order again, so the iterations alternate between the two
        // orders.
        list.ReverseOrder();
        list.DataListView()->viewport()->repaint();
    }
}
BENCHMARK(BM_ReverseListOrder)->Unit(benchmark::kMillisecond);

} // namespace
