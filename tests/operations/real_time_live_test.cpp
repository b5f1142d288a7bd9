// A real-time run in the windows with alarms and the broker setting on: the alarm in the
// title and over the graph, and the readings and alarms on a real Mosquitto broker.

#include "device_operations_fixture.h"

#include "data/data_kind.h"
#include "data/series_alarm.h"
#include "device/live_publisher.h"
#include "operations/real_time_window.h"
#include "support/mqtt_probe.h"
#include "views/data_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

class RealTimeLiveTest : public DeviceOperationsTest
{
protected:
    void SetUp() override
    {
        DeviceOperationsTest::SetUp();
        // Each data set the operations hand over becomes a DataForm in the MDI area and is kept in
        // forms; held as a QPointer, a form that has been deleted reads as null instead of
        // dangling.
        BindDataWindows(*ops, [this](std::shared_ptr<Class_AllData> set) {
            auto *form = new DataForm(ui);
            area->addSubWindow(form);
            form->AllDataSet(std::move(set));
            forms.push_back(form);
            return form;
        });
    }

    void StartRealTime()
    {
        // The handler is registered before the click because the interval dialog is modal; it
        // confirms with whatever interval the dialog proposes.
        WhenModal([](QWidget *w) {
            auto *dialog = qobject_cast<RealStartForm *>(w);
            ASSERT_TRUE(dialog);
            dialog->ActionCommand(0)->click();
        });
        panel->RealCommand()->click();
        // A Status_ of 1 is the measuring state; ending the run brings it back to 0.
        ASSERT_EQ(ops->RealTime().Status_(), 1);
    }
    // Zero until the controller has a data set, so waits can poll this from the moment the run
    // starts.
    int Records() const { return ops->RealTime().Data() ? ops->RealTime().Data()->size() : 0; }

    std::vector<QPointer<DataForm>> forms;
};

TEST_F(RealTimeLiveTest, AnAlarmShowsInTheTitleAndOnTheGraphAndGoesToTheBroker)
{
    // Every room is above this: the alarm starts with the first reading.
    SaveSeriesLimits(Class_DataKind(DataKindCode::TempC), {std::nullopt, -40.0});
    // The broker checks run only when a test broker port is given; otherwise only the window is
    // checked.
    const bool broker = TestBrokerPort() != 0;
    // The process id in the topic prefix keeps runs in different processes apart on a shared
    // broker.
    const QString prefix = QStringLiteral("vn480win%1").arg(QCoreApplication::applicationPid());
    if (broker)
        SaveMqttSetting({true, QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(TestBrokerPort()).arg(prefix), QString()});
    std::unique_ptr<MqttProbe> probe;
    if (broker) {
        probe = std::make_unique<MqttProbe>(TestBrokerPort(), prefix + QStringLiteral("/#"));
        // The probe must be subscribed before connecting, or the first messages of the run could
        // pass unseen.
        ASSERT_TRUE(WaitFor([&] { return probe->Subscribed(); }, 10000));
    }
    Connect();
    StartRealTime();
    ASSERT_TRUE(WaitFor([&] { return Records() >= 2; }, 60000)) << ui.messages.join(" | ").toStdString();
    ASSERT_EQ(forms.size(), 1u);
    DataForm *form = forms[0];
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("【アラーム】"))) << form->windowTitle().toStdString();
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("上限超過"))) << form->windowTitle().toStdString();
    ASSERT_TRUE(form->AlarmBanner());
    EXPECT_TRUE(form->AlarmBanner()->isVisible());
    EXPECT_FALSE(form->AlarmBanner()->accessibleName().isEmpty());
    // No message at all: neither the alarm nor publishing raised an error.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();

    if (broker) {
        // Topics are the prefix, the logger's serial number, then the subject.
        const QString base = prefix + u'/' + Session().BridgeIdentity().SerialNumber + u'/';
        ASSERT_TRUE(WaitFor([&] { return probe->On(base + "state").size() >= 2; }, 10000));
        // The alarm topic carries exactly OFF and then ON, in that order.
        EXPECT_EQ(probe->On(base + "alarm/temperature"), (std::vector<QByteArray>{"OFF", "ON"}));
    }

    // Answers No to the save question that ending the run asks.
    ui.answers = {false};
    form->RealCommand()->click();
    EXPECT_EQ(ops->RealTime().Status_(), 0);
    // An ended run has no active alarm.
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("【アラーム】")));
    EXPECT_FALSE(form->AlarmBanner()->isVisible());
    if (broker) {
        const QString base = prefix + u'/' + Session().BridgeIdentity().SerialNumber + u'/';
        // After the end, availability has two messages, the last of them offline.
        EXPECT_TRUE(WaitFor([&] { return probe->On(base + "availability").size() == 2; }, 10000));
        EXPECT_EQ(probe->On(base + "availability").back(), "offline");
    }
    // Lets the jobs that follow the end finish before teardown.
    WaitForIdle(5000);
}

TEST_F(RealTimeLiveTest, ABrokerSettingThatCannotBeReachedIsToldOnceAndTheRunGoesOn)
{
    PrivateBroker nobody; // a free port nobody listens on
    SaveMqttSetting({true, QStringLiteral("mqtt://127.0.0.1:%1").arg(nobody.Port()), QString()});
    Connect();
    StartRealTime();
    // Three readings show the run goes on with the broker unreachable, and only one message is
    // shown, not one per reading.
    ASSERT_TRUE(WaitFor([&] { return Records() >= 3; }, 60000));
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(ui.messages.join("").contains(QStringLiteral("接続できません")));
    ui.answers = {false};
    forms[0]->RealCommand()->click();
    WaitForIdle(5000);
}

} // namespace
