// Shows the graph control on a generated day of temperature, humidity and dew point,
// one reading a minute with a pause in the afternoon, for looking at it by eye.
//   vn480-graph-demo [records] [--readout] [--zoom]

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "views/control_data_graph.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace {

// Builds one day of temperature, humidity and dew point records with a single jump in time, so
// that one record opens a new run.
std::shared_ptr<Class_AllData> MakeDay(int records)
{
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::Download);
    auto temp = std::make_shared<Class_OneData>(DataKindCode::TempC);
    temp->MinimumDigit(-1);
    auto humi = std::make_shared<Class_OneData>(DataKindCode::Humidity);
    humi->MinimumDigit(-1);
    auto dew = std::make_shared<Class_OneData>(DataKindCode::DewPointC);
    dew->MinimumDigit(-1);
    data->DataValueAdd(temp);
    data->DataValueAdd(humi);
    data->DataValueAdd(dew);
    const double start = DateSerial(2024, 5, 1, 0, 0, 0);
    // Dates are in days, so 1440 records give one-minute steps.
    const double step = 1.0 / records; // one day in all
    double date = start;
    bool paused = false;
    for (int k = 0; k < records; ++k) {
        const double hour = (date - start) * 24;
        // A pause of an hour and a half after 14:00: the next run begins with a marker.
        const bool newRun = paused;
        paused = false;
        const double t = 21.0 + 4.0 * std::sin((hour - 9) / 24 * 2 * M_PI) + 0.3 * std::sin(k * 0.7);
        const double h = 55.0 - 12.0 * std::sin((hour - 9) / 24 * 2 * M_PI) + 1.5 * std::cos(k * 0.3);
        const double a = 17.27, b = 237.7;
        // Magnus dew point: t=21, h=55 gives g of about 0.804 and a dew point of about 11.6 degC.
        const double g = a * t / (b + t) + std::log(h / 100.0);
        data->RecDate->AddOneData(date);
        // A DataType of 1 marks the first record and the first record after the jump.
        data->DataType->AddOneData(k == 0 || newRun ? 1 : 0);
        temp->AddOneData(t);
        humi->AddOneData(h);
        dew->AddOneData(b * g / (a - g));
        date += step;
        // The jump happens only if some record falls in the 14:00 to 15:30 window. With 1440
        // records, the 14:00 record is followed by one at 15:30. A coarse step can skip the window
        // entirely, leaving no pause.
        if (hour >= 14.0 && hour < 15.5) {
            date = start + 15.5 / 24; // the pause
            paused = true;
        }
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int records = 1440;
    bool readout = false;
    bool zoom = false;
    // A non-numeric argument parses as 0 and is raised to the minimum of 2 records. If several
    // numbers are given, the last one wins.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--readout")
            readout = true;
        else if (a == u"--zoom")
            zoom = true;
        else
            records = std::max(2, a.toInt());
    }
    SilentUserInterface silent;
    Control_DataGraph graph(silent);
    graph.setWindowTitle(QStringLiteral("graph-demo"));
    graph.resize(1280, 900);
    graph.move(0, 0);
    graph.SetData(MakeDay(records));
    graph.DispChangeEnableFrag(true);
    graph.DataDispCheckValue(3, 1);
    graph.show();
    if (zoom) {
        const double start = DateSerial(2024, 5, 1, 13, 0, 0);
        // The window runs four hours from 13:00 and spans the pause, then the graph is drawn again
        // with it.
        graph.GraphDateTimeSub->Set_DispDate(start, start + 4.0 / 24);
        graph.AllGraphDraw();
    }
    if (readout) {
        // This runs once the event loop is going, after show(), and the graph serves as context so
        // the callback is dropped if the graph is destroyed.
        QTimer::singleShot(300, &graph, [&graph] {
            QWidget *strip = graph.GraphPicture(1);
            const QPointF pos(strip->width() * 0.6, strip->height() * 0.5);
            // The move carries no buttons and is delivered synchronously to strip 1 at 60% of its
            // width and half its height.
            QMouseEvent move(QEvent::MouseMove, pos, strip->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(strip, &move);
        });
    }
    return app.exec();
}
