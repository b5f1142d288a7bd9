/*
 * Builds inputs for the data file tests and records what the code under test asks of the user.
 * Cp932 and Cp932Lines turn text into the byte form the files hold, and WriteBytes and ReadBytes
 * move those bytes through a temporary folder. RecordingUi keeps every message, question, dialog
 * request, progress step and opened window in lists a test inspects afterwards. MakeDownloadedSet
 * assembles a set whose three records line up with three series of three values each.
 */
#pragma once
// Helpers of the data file tests: code page 932 text, files in a temporary folder, a
// user interface that records what it was asked, and a small downloaded set.

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

inline QByteArray Cp932(const QString &text)
{
    // A new encoder is built on each call, so no state carries over from one text to the next.
    QStringEncoder encoder("windows-31j");
    return encoder.encode(text);
}

// Lines joined with CR LF, each one ended, in code page 932.
inline QByteArray Cp932Lines(const QStringList &lines)
{
    // For {"a","b"} this gives "a\r\nb\r\n"; an empty list still gives one "\r\n".
    return Cp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Returns the written file's path, or an empty string when the file cannot be opened or fewer
// bytes than given were written, so a test can check for empty before reading.
inline QString WriteBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shows nothing: questions and file dialogs get the preset answer or dialogAnswer, and each call
// is appended to a list, messages and questions as title|text.
class RecordingUi : public SilentUserInterface
{
public:
    struct Dialog {
        QString title, filter, folder, fileName;
    };

    void ShowMessage(const QString &text, const QString &title) override { messages << title + u'|' + text; }
    bool AskYesNo(const QString &text, const QString &title) override
    {
        questions << title + u'|' + text;
        return answer;
    }
    QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) override
    {
        // An open dialog has no file name, which tells it apart from a save dialog in dialogs.
        dialogs.push_back({title, filter, folder, QString()});
        return dialogAnswer;
    }
    QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                            const QString &fileName) override
    {
        dialogs.push_back({title, filter, folder, fileName});
        return dialogAnswer;
    }
    // Kept in call order, for example "begin 0" then "end", so a test can check they pair up.
    void BeginProgress(int mode) override { progress << QStringLiteral("begin %1").arg(mode); }
    void EndProgress() override { progress << QStringLiteral("end"); }
    // The shared pointer is kept, so the set outlives the caller's own reference.
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override { windows.push_back(std::move(allData)); }

    // Returned by every AskYesNo; false unless a test sets it.
    bool answer = false;
    QString dialogAnswer;
    QStringList messages, questions, progress;
    std::vector<Dialog> dialogs;
    std::vector<std::shared_ptr<Class_AllData>> windows;
};

inline std::shared_ptr<Class_OneData> MakeSeries(int kind, const std::vector<double> &values)
{
    auto s = std::make_shared<Class_OneData>(kind);
    for (double v : values)
        s->AddOneData(v);
    return s;
}

// A downloaded set: ROOM1, 10 s interval, three records of temperature, humidity, dew point.
inline std::shared_ptr<Class_AllData> MakeDownloadedSet()
{
    auto set = std::make_shared<Class_AllData>();
    set->DataFormType(0);
    auto &st = set->HardStatus;
    st.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM1");
    st.HARDSTAT_REC_INTERVAL_VAL = 10;
    st.HARDSTAT_REC_INTERVAL_UNIT = 0;
    // Three points in memory and no laps, matching the three records added below.
    st.HARDSTAT_REC_MEMORY_POINTER = 3;
    st.HARDSTAT_LOOP_COUNT = 0;
    st.HARDSTAT_MODEL.Model(0);
    st.HARDSTAT_VERSION_VAL = 1.05;
    const double t0 = DateSerial(2024, 5, 1, 10, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Ten seconds apart in day units: t0, then t0 + 10 * kSecondDays, then t0 + 20 *
        // kSecondDays.
        set->RecDate->AddOneData(t0 + i * 10 * kSecondDays);
        // Only the first record gets data type 1.
        set->DataType->AddOneData(i == 0 ? 1 : 0);
    }
    set->DataValueAdd(MakeSeries(11, {23.46, 23.5, 23.47}));
    set->DataValueAdd(MakeSeries(13, {45.66, 45.6, 45.69}));
    set->DataValueAdd(MakeSeries(14, {11.06, 11.08, 11.08}));
    return set;
}
