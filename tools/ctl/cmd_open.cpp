// vn480ctl open: reads a data file as the main window's open does, prints a summary and
// can write the set back through the writer.

#include "ctl_command.h"
#include "ctl_files.h"
#include "ctl_options.h"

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

// NaN and infinities are not valid JSON numbers, so they become null.
QJsonValue JsonNumber(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

// Writes either one compact JSON object or a text listing to stdout. The JSON trims the
// recognition name and always includes the unreadable-value and dropped-line figures, while the
// text prints them only when above zero.
void PrintSummary(const Class_AllData &set, const DataFileNotes &notes, bool json)
{
    const Class_HardStatus &status = set.HardStatus;
    if (json) {
        QJsonObject out;
        out.insert(QStringLiteral("caption"), set.GetDataFormCaption());
        out.insert(QStringLiteral("records"), set.size());
        out.insert(QStringLiteral("head"), set.INFOMATION_REC_HEAD_DATE());
        out.insert(QStringLiteral("end"), set.INFOMATION_REC_END_DATE());
        out.insert(QStringLiteral("status"),
                   QJsonObject{{QStringLiteral("name"), status.INFOMATION_RECOGNITION_NAME().trimmed()},
                               {QStringLiteral("interval"), status.INFOMATION_REC_INTERVAL()},
                               {QStringLiteral("model"), status.HARDSTAT_MODEL.HARDSTAT_NAME()},
                               {QStringLiteral("version"), status.INFOMATION_VERSION()}});
        QJsonArray series;
        // Series are addressed from 1 to DataValueCount inclusive.
        for (int i = 1; i <= set.DataValueCount(); ++i) {
            const auto s = set.DataValue(i);
            // No extremes when every value is missing (or there are none).
            const bool empty = s->MaxIndex() == 0;
            series.append(QJsonObject{
                {QStringLiteral("title"), s->SUB_DATA_KIND().title_()},
                {QStringLiteral("kind"), s->SUB_DATA_KIND().value_()},
                {QStringLiteral("minimumDigit"), s->MinimumDigit()},
                {QStringLiteral("min"), empty ? QJsonValue() : JsonNumber(s->ConvertedMinValue())},
                {QStringLiteral("max"), empty ? QJsonValue() : JsonNumber(s->ConvertedMaxValue())},
            });
        }
        out.insert(QStringLiteral("series"), series);
        out.insert(QStringLiteral("unreadableValues"), notes.unreadableValues);
        out.insert(QStringLiteral("firstUnreadableLine"), notes.firstUnreadableLine);
        out.insert(QStringLiteral("droppedLastLine"), notes.droppedLastLine);
        // The missingRecords key is present only when the notes report missing records.
        if (notes.MissesRecords())
            out.insert(QStringLiteral("missingRecords"), MissingRecordsJson(notes));
        const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
        // Stdout is flushed before returning, so the summary is out before the save that may
        // follow in RunOpen.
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
        // Min and max are printed only when MaxIndex is nonzero, the same test the JSON form uses
        // for its nulls.
        if (s->MaxIndex() != 0)
            out << "  min " << GeneralNumberText(s->ConvertedMinValue()) << "  max "
                << GeneralNumberText(s->ConvertedMaxValue());
        out << "\n";
    }
    if (notes.unreadableValues > 0)
        out << "unreadable values: " << notes.unreadableValues << " (first on line " << notes.firstUnreadableLine
            << ")\n";
    if (notes.droppedLastLine > 0)
        out << "dropped last line: " << notes.droppedLastLine << " (cut short)\n";
    out << MissingRecordsLines(notes);
}

// Checks the options and refuses an existing save target unless --force, all before reading. It
// then reads the file, prints the summary and only then writes the copy. It returns 1 when reading
// or saving fails and 2 when a replace is refused.
int RunOpen(const QStringList &arguments)
{
    CtlArgs args;
    QString why;
    if (!args.Parse(arguments,
                    {{QStringLiteral("--json")}, {QStringLiteral("--save"), true}, {QStringLiteral("--yes")},
                     {QStringLiteral("--no")}, {QStringLiteral("--force")}},
                    &why))
        return CtlUsageError("open", why);
    if (args.Positional().size() != 1)
        return CtlUsageError("open", args.Positional().isEmpty()
                                         ? QStringLiteral("no file given")
                                         : QStringLiteral("one file at a time (got %1)").arg(args.Positional().size()));
    // The answer stays empty when neither --yes nor --no is given, and it is passed to the open as
    // the reply to the scaling question.
    std::optional<bool> answer;
    if (!ReadAnswerOptions(args, &answer, &why))
        return CtlUsageError("open", why);
    if (args.Has(QStringLiteral("--save")) && args.Value(QStringLiteral("--save")).isEmpty())
        return CtlUsageError("open", QStringLiteral("--save needs a file name"));
    const bool json = args.Has(QStringLiteral("--json"));
    // The save dialog's rule: a name without the extension gets it.
    const QString savePath =
        args.Has(QStringLiteral("--save")) ? WithDataFileExtension(args.Value(QStringLiteral("--save"))) : QString();
    const QString path = args.Positional().first();
    // Also refuses writing the set back over the file it was read from.
    if (!MayWriteOver("open", savePath, args.Has(QStringLiteral("--force"))))
        return RefusedReplaceExitCode;

    DataFileError error = DataFileError::None;
    qint64 line = 0;
    DataFileNotes notes;
    const std::shared_ptr<Class_AllData> set = OpenDataFileAsWindowDoes(path, answer, &error, &line, &notes);
    if (!set) {
        QTextStream(stderr) << OpenFailureText(path, error, line) << "\n";
        return 1;
    }
    PrintSummary(*set, notes, json);
    QString reason;
    // The summary is already printed when the save runs, so a failed save still leaves it on
    // stdout and then returns 1.
    if (!savePath.isEmpty() && !SaveDataFile(savePath, *set, &reason)) {
        QTextStream(stderr) << SaveFailureText(savePath, reason) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// Registers open with its usage line, RunOpen as its entry and the long help.
VN480_CTL_COMMAND_DETAILS(open, "open", "open FILE.csv [--yes|--no] [--save OUT.csv [--force]] [--json]   read a data file", RunOpen,
                          "Reads a CSV data file as the main window's open does and prints a summary: caption,\n"
                          "records, first and last date, the status lines and each value series.\n"
                          "\n"
                          "  --json           the summary as one JSON object\n"
                          "  --save OUT.csv   write the set back through the writer (\".csv\" appended when lacking);\n"
                          "                   an existing file (also FILE.csv itself) is left as it is (exit 2)\n"
                          "                   unless --force\n"
                          "  --force          replace an existing --save file\n"
                          "  --yes, --no      answer the question whether to convert with the saved scaling\n");
