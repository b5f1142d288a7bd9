#pragma once
// Data sets and a scripted user interface for the data window and list tests.

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "support/temp_settings.h"
#include "views/data_form.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace data_view_test {

// A download of `count` records, one a minute from 2024/05/01 10:00, one series per kind
// with values value(k, series) (k from 0).
inline std::shared_ptr<Class_AllData> MakeSet(int formType, const std::vector<int> &kinds, int count,
                                              const std::function<double(int, int)> &value)
{
    auto set = std::make_shared<Class_AllData>();
    set->DataFormType(formType);
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM1");
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = 60;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = 0;
    set->HardStatus.HARDSTAT_REC_MEMORY_POINTER = count;
    set->HardStatus.HARDSTAT_LOOP_COUNT = 0;
    set->HardStatus.HARDSTAT_MODEL.Model(0);
    set->HardStatus.HARDSTAT_VERSION_VAL = 1.05;
    for (int kind : kinds) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        set->DataValueAdd(s);
    }
    const double t0 = DateSerial(2024, 5, 1, 10, 0, 0);
    for (int k = 0; k < count; ++k) {
        set->RecDate->AddOneData(t0 + k / 1440.0);
        set->DataType->AddOneData(k == 0 ? 1 : 0);
        for (std::size_t i = 0; i < kinds.size(); ++i)
            set->DataValue(static_cast<int>(i) + 1)->AddOneData(value(k, static_cast<int>(i)));
    }
    return set;
}

inline std::shared_ptr<Class_AllData> MakeDownload(int count)
{
    return MakeSet(DataFormTypeCode::Download, {11, 13}, count,
                   [](int k, int s) { return s == 0 ? 20 + (k % 50) / 10.0 : 50 + (k % 30) / 3.0; });
}

// Answers the questions and the save dialog from scripts and records what was shown.
class ScriptedUi : public SilentUserInterface
{
public:
    std::deque<bool> answers;      // AskYesNo, in order; No when exhausted
    int cancels = 0;               // AskYesNoCancel answers Cancel this many times, then as AskYesNo
    std::deque<QString> savePaths; // AskSaveFileName, in order; cancelled when exhausted
    QStringList questions, messages, titles;
    int saveDialogs = 0;

    void ShowMessage(const QString &text, const QString &title) override
    {
        messages << text;
        titles << title;
    }
    bool AskYesNo(const QString &text, const QString &title) override
    {
        questions << text;
        titles << title;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    Answer AskYesNoCancel(const QString &text, const QString &title) override
    {
        if (cancels == 0)
            return AskYesNo(text, title) ? Answer::Yes : Answer::No;
        --cancels;
        questions << text;
        titles << title;
        return Answer::Cancel;
    }
    QString AskSaveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        ++saveDialogs;
        if (savePaths.empty())
            return {};
        const QString p = savePaths.front();
        savePaths.pop_front();
        return p;
    }
};

// Runs events until the condition holds or the (generous) deadline passes.
inline bool RunUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Windows closed with WA_DeleteOnClose go away on deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Data windows in a shown area, with their own settings store and the scripted interface.
class DataWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area.resize(1300, 950);
        area.show();
    }

    // A bound window in the area.
    DataForm *Open(std::shared_ptr<Class_AllData> set)
    {
        auto *form = new DataForm(ui);
        area.addSubWindow(form);
        form->AllDataSet(std::move(set));
        return form;
    }

    TempSettings settings;
    ScriptedUi ui;
    QMdiArea area;
};

} // namespace data_view_test
