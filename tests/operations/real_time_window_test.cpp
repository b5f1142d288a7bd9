// Real-time runs at 2 seconds from the panel's button into a data window, against the
// emulator: ended by the window's button, by closing the window and by pulling the logger
// out, the data kept each time; a recovered journal opens as an ended run.

#include "device_operations_fixture.h"

#include "app/daydate.h"
#include "files/real_time_journal.h"
#include "operations/real_time_window.h"
#include "views/control_data_graph.h"
#include "views/data_form.h"
#include "views/graph_axes.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPointer>

namespace {

class RealTimeWindowTest : public DeviceOperationsTest
{
protected:
    void SetUp() override
    {
        DeviceOperationsTest::SetUp();
        BindDataWindows(*ops, [this](std::shared_ptr<Class_AllData> set) {
            auto *form = new DataForm(ui);
            area->addSubWindow(form);
            form->AllDataSet(std::move(set));
            forms.push_back(form);
            return form;
        });
    }

    // Starts measuring through the panel's button and the interval dialog at 2秒.
    void StartRealTime()
    {
        WhenModal([](QWidget *w) {
            auto *dialog = qobject_cast<RealStartForm *>(w);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->IntervalCombo()->currentText(), QStringLiteral("2秒"));
            dialog->ActionCommand(0)->click();
        });
        ASSERT_TRUE(panel->RealCommand()->isEnabled());
        panel->RealCommand()->click();
        ASSERT_EQ(ops->RealTime().Status_(), 1);
    }

    int Records() const { return ops->RealTime().Data() ? ops->RealTime().Data()->size() : 0; }
    int Journals() const { return QDir(RealTimeJournal::Folder()).entryList({"realtime-*.csv"}, QDir::Files).size(); }

    std::vector<QPointer<DataForm>> forms;
};

TEST_F(RealTimeWindowTest, EndedByTheWindowsButtonTheDataStaysAndCanBeSaved)
{
    Connect();
    StartRealTime();
    ASSERT_TRUE(WaitFor([&] { return Records() >= 3; }, 60000)) << ui.messages.join(" | ").toStdString();
    ASSERT_EQ(forms.size(), 1u);
    DataForm *form = forms[0];
    EXPECT_TRUE(form->RealFrame()->isVisible());
    EXPECT_EQ(form->RealCommand()->text(), Lang().LANG_0093());
    EXPECT_FALSE(form->FileSaveCommand()->isEnabled());
    EXPECT_TRUE(form->RealAutoCheck()->isChecked());
    EXPECT_FALSE(form->Graph()->DispChangeEnableFrag());
    // The graph shows the controller's time window: from one tenth of it before the first reading.
    EXPECT_NEAR(form->Graph()->GraphDateTimeSub->SUB_DATE_DISP_LEFT, ops->RealTime().ViewStart(), 1e-9);
    EXPECT_NEAR(form->Graph()->GraphDateTimeSub->SUB_DATE_DISP_RIGHT(), ops->RealTime().ViewEnd(), 1e-9);
    EXPECT_EQ(form->BaseData()->HardStatus.INFOMATION_REC_INTERVAL(), QStringLiteral("2秒"));
    EXPECT_EQ(Journals(), 1);

    // Unticking auto-scroll hands the graph back to the operator.
    form->RealAutoCheck()->click();
    EXPECT_TRUE(form->Graph()->DispChangeEnableFrag());
    form->RealAutoCheck()->click();
    EXPECT_FALSE(form->Graph()->DispChangeEnableFrag());

    ui.answers = {false}; // not now
    form->RealCommand()->click();
    EXPECT_EQ(ops->RealTime().Status_(), 0);
    ASSERT_TRUE(forms[0]);
    EXPECT_FALSE(form->RealFrame()->isVisible());
    EXPECT_TRUE(form->FileSaveCommand()->isEnabled());
    EXPECT_GE(form->BaseData()->size(), 3);
    EXPECT_EQ(ui.questions.size(), 1);
    WaitForIdle(5000);
    panel->UpdateVarnelInfomation();
    EXPECT_EQ(panel->RealCommand()->text(), Lang().LANG_0103());

    // Dropping the set (the window closed, No) removes the journal.
    ui.answers = {false};
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WaitFor([&] { return Journals() == 0; }, 5000));
}

TEST_F(RealTimeWindowTest, ClosingTheWindowStopsAndAsksOnce)
{
    Connect();
    StartRealTime();
    ASSERT_TRUE(WaitFor([&] { return Records() >= 2; }, 60000));
    const auto set = forms[0]->BaseData();
    ui.questions.clear();
    ui.answers = {false};
    forms[0]->close();
    EXPECT_EQ(ops->RealTime().Status_(), 0);
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_GE(set->size(), 2);
    WaitForIdle(5000);
}

// The question comes before the stop: Cancel leaves the run measuring into the same window.
TEST_F(RealTimeWindowTest, CancelOnClosingKeepsTheRunMeasuring)
{
    Connect();
    StartRealTime();
    ASSERT_TRUE(WaitFor([&] { return Records() >= 2; }, 60000));
    ui.questions.clear();
    ui.choices = {IUserInterface::Answer::Cancel};
    EXPECT_FALSE(forms[0]->close());
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ops->RealTime().Status_(), 1);
    ASSERT_TRUE(forms[0]);
    EXPECT_TRUE(forms[0]->RealFrame()->isVisible());
    const int before = Records();
    ASSERT_TRUE(WaitFor([&] { return Records() > before; }, 60000)) << "readings go on";
    EXPECT_EQ(forms[0]->BaseData()->size(), Records());
    ui.answers = {false};
    forms[0]->close();
    EXPECT_EQ(ops->RealTime().Status_(), 0);
    WaitForIdle(5000);
}

TEST_F(RealTimeWindowTest, PullingTheLoggerOutEndsTheRunAndKeepsTheWindow)
{
    Connect();
    StartRealTime();
    ASSERT_TRUE(WaitFor([&] { return Records() >= 2; }, 60000));
    ui.answers = {false};
    ui.messages.clear();
    ui.questions.clear();
    // The message comes first, with no question asked yet and the readings already stopped.
    int questionsUnderMessage = -1;
    int statusUnderMessage = -1;
    ui.onMessage = [&](const QString &) {
        questionsUnderMessage = static_cast<int>(ui.questions.size());
        statusUnderMessage = ops->RealTime().Status_();
    };
    emulator->Stop();
    Session().DeviceWatch();
    ui.onMessage = nullptr;
    EXPECT_EQ(ops->RealTime().Status_(), 0);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.front(), QStringLiteral("ロガーが取り外されたため、リアルタイム測定を終了しました。"));
    EXPECT_EQ(questionsUnderMessage, 0);
    EXPECT_EQ(statusUnderMessage, 0);
    EXPECT_EQ(ui.questions.size(), 1); // then whether to save
    ASSERT_TRUE(forms[0]);
    EXPECT_GE(forms[0]->BaseData()->size(), 2);
    EXPECT_FALSE(forms[0]->RealFrame()->isVisible());
    EXPECT_EQ(Journals(), 1); // kept until the set is saved or dropped
}

TEST_F(RealTimeWindowTest, ARecoveredJournalOpensAsAnEndedUnsavedRun)
{
    // A journal as a run cut off would leave it.
    {
        Class_RealTime writer(Session());
        writer.SetJournalFactory(&RealTimeJournal::Begin);
        writer.RealStart(QStringLiteral("2秒"), false);
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_shared<Class_AllData>();
            r->RecDate->AddOneData(NowDayNumber() + i * 2 * kSecondDays);
            r->DataType->AddOneData(0);
            auto t = std::make_shared<Class_OneData>(DataKindCode::TempC);
            t->AddOneData(20 + i);
            r->DataValueAdd(t);
            writer.DataAdd_(r);
        }
        ASSERT_TRUE(writer.Journal());
        const QString path = writer.Journal()->Path();
        QFile::copy(path, RealTimeJournal::Folder() + "/realtime-cut-off.csv");
    }
    ASSERT_EQ(Journals(), 1);
    ui.answers = {true};
    EXPECT_EQ(ops->OfferJournals(), 1);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->BaseData()->size(), 3);
    EXPECT_FALSE(forms[0]->BaseData()->FileSaveFlag);
    EXPECT_FALSE(forms[0]->RealFrame()->isVisible());
    EXPECT_TRUE(forms[0]->FileSaveCommand()->isEnabled());
}

} // namespace
