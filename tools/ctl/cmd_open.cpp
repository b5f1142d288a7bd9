// vn480ctl open: reads a data file as the main window's open does, prints a summary and
// can write the set back through the writer.

#include "ctl_command.h"
#include "terminal_ui.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "files/data_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

QJsonValue JsonNumber(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

void PrintSummary(const Class_AllData &set, bool json)
{
    const Class_HardStatus &status = set.HardStatus;
    const bool empty = set.size() == 0;
    if (json) {
        QJsonObject out;
        out.insert(QStringLiteral("caption"), set.GetDataFormCaption());
        out.insert(QStringLiteral("records"), set.size());
        out.insert(QStringLiteral("head"), set.INFOMATION_REC_HEAD_DATE());
        out.insert(QStringLiteral("end"), set.INFOMATION_REC_END_DATE());
        out.insert(QStringLiteral("status"),
                   QJsonObject{{QStringLiteral("name"), status.INFOMATION_RECOGNITION_NAME()},
                               {QStringLiteral("interval"), status.INFOMATION_REC_INTERVAL()},
                               {QStringLiteral("model"), status.HARDSTAT_MODEL.HARDSTAT_NAME()},
                               {QStringLiteral("version"), status.INFOMATION_VERSION()}});
        QJsonArray series;
        for (int i = 1; i <= set.DataValueCount(); ++i) {
            const auto s = set.DataValue(i);
            series.append(QJsonObject{
                {QStringLiteral("title"), s->SUB_DATA_KIND().title_()},
                {QStringLiteral("kind"), s->SUB_DATA_KIND().value_()},
                {QStringLiteral("minimumDigit"), s->MinimumDigit()},
                {QStringLiteral("min"), empty ? QJsonValue() : JsonNumber(s->ConvertedMinValue())},
                {QStringLiteral("max"), empty ? QJsonValue() : JsonNumber(s->ConvertedMaxValue())},
            });
        }
        out.insert(QStringLiteral("series"), series);
        const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }
    QTextStream out(stdout);
    out << "caption: " << set.GetDataFormCaption() << "\n"
        << "records: " << set.size() << "\n"
        << "head: " << set.INFOMATION_REC_HEAD_DATE() << "\n"
        << "end: " << set.INFOMATION_REC_END_DATE() << "\n"
        << "name: " << status.INFOMATION_RECOGNITION_NAME() << "\n"
        << "interval: " << status.INFOMATION_REC_INTERVAL() << "\n"
        << "model: " << status.HARDSTAT_MODEL.HARDSTAT_NAME() << "\n"
        << "version: " << status.INFOMATION_VERSION() << "\n";
    for (int i = 1; i <= set.DataValueCount(); ++i) {
        const auto s = set.DataValue(i);
        out << "series " << i << ": " << s->SUB_DATA_KIND().title_() << "  kind " << s->SUB_DATA_KIND().value_()
            << "  MinimumDigit " << s->MinimumDigit();
        if (!empty)
            out << "  min " << GeneralNumberText(s->ConvertedMinValue()) << "  max "
                << GeneralNumberText(s->ConvertedMaxValue());
        out << "\n";
    }
}

int RunOpen(const QStringList &arguments)
{
    QStringList args = arguments;
    TerminalUserInterface ui(args); // takes --yes / --no
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    QString savePath;
    const qsizetype save = args.indexOf(QStringLiteral("--save"));
    if (save >= 0) {
        if (save + 1 >= args.size()) {
            QTextStream(stderr) << "usage: vn480ctl open FILE.csv [--yes|--no] [--save OUT.csv] [--json]\n";
            return 2;
        }
        savePath = args[save + 1];
        args.remove(save, 2);
    }
    if (args.size() != 1 || args[0].startsWith(QStringLiteral("--"))) {
        QTextStream(stderr) << "usage: vn480ctl open FILE.csv [--yes|--no] [--save OUT.csv] [--json]\n";
        return 2;
    }

    std::shared_ptr<Class_AllData> set;
    ui.SetDataWindowHandler([&set](std::shared_ptr<Class_AllData> opened) { set = std::move(opened); });
    SetUserInterface(&ui);
    ui.BeginProgress(1);
    const bool opened = OpenDataFile(args[0]) && set;
    ui.EndProgress();
    SetUserInterface(nullptr);
    if (!opened) {
        QTextStream(stderr) << Lang().LANG_0057() << "\n";
        return 1;
    }
    PrintSummary(*set, json);
    if (!savePath.isEmpty() && !SaveDataFile(savePath, *set)) {
        QTextStream(stderr) << Lang().LANG_0058() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

VN480_CTL_COMMAND(open, "open", "open FILE.csv [--yes|--no] [--save OUT.csv] [--json]", RunOpen);
