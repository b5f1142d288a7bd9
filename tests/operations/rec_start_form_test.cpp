// The recording dialog and its single-setting variants against the emulator over a
// pseudo-terminal, driven through their controls; the real-time interval dialog.

#include "device/engine_fixture.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "device/recording_settings.h"
#include "operations/real_start_form.h"
#include "operations/rec_start_form.h"
#include "operations/reserve_date_picture.h"
#include "support/reading_order.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

namespace {

// Types any text as key presses (QTest's key clicks know only ASCII keys).
void TypeText(QWidget *widget, const QString &text)
{
    // Each character goes out as its own press and release with Key_unknown and the character as
    // the event's text, so the line edit acts on the text alone; "漢" arrives as one press carrying
    // "漢", which keyClicks could not send.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class RecStartFormTest : public LinkTest
{
protected:
    // The connect job must have ended with a status read before any dialog opens; messages from
    // connecting are cleared so later checks count only the test's own.
    void Connect()
    {
        StartEmulator(1);
        Session().DeviceWatch();
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(Session().HasCurrentStatus());
        ui.messages.clear();
    }

    // Sets the entry by its text and then emits activated by hand, since setCurrentIndex alone
    // does not emit activated and the dialog's reaction to a user's choice would not run; a
    // missing text fails the test and leaves the selection as it was.
    static void Choose(QComboBox *combo, const QString &text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    LoggerState &State() { return emulator->State(); }
};

TEST_F(RecStartFormTest, FullSetUpStartsTheLoggerWithTheChosenSettings)
{
    Connect();
    // The logger's clock starts far in the past, so a clock within 3 seconds of local now after
    // Confirm shows the start set it.
    State().SetClock(LoggerState::SecondsFromDate(2001, 1, 1, 0, 0, 0));
    RecStartForm form(Session());
    form.show();
    EXPECT_EQ(form.windowTitle(), Lang().LANG_0081());
    EXPECT_EQ(form.ActionCommand(0)->text(), Lang().LANG_0081());
    EXPECT_FALSE(form.AlarmFrame()->isVisible());
    EXPECT_FALSE(form.MeasureModeFrame()->isVisible());
    EXPECT_EQ(form.SettingMode(), RecStartForm::StartNow);
    // The clock runs (10 ms) and the end date follows it.
    const QString first = form.ClockSetLabel()->text();
    // The label changing within 5 seconds shows the clock display ticks; the end date label must
    // match RecEndDate in the dialog's date format.
    ASSERT_TRUE(WaitFor([&] { return form.ClockSetLabel()->text() != first; }, 5000));
    EXPECT_EQ(form.RecEndDateLabel()->text(), FormatDate(form.RecEndDate(), Lang().LANG_0025()));

    form.RecoNameText()->selectAll();
    QTest::keyClicks(form.RecoNameText(), "LAB2X"); // the fifth character cannot be typed
    EXPECT_EQ(form.RecoNameText()->text(), QStringLiteral("LAB2"));
    // Loop mode, minutes and 3分 must reach the logger as loopNext, unit 1 and value 3.
    form.RecModelLoopOption()->click();
    form.IntervalUnitMinOption()->click();
    Choose(form.IntervalCombo(), QStringLiteral("3分"));
    form.ActionCommand(0)->click();
    // An accepted Confirm hides the dialog; WaitForIdle then lets the start job finish.
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(State().operation, LoggerState::Operation::Recording);
    EXPECT_EQ(State().name, QByteArray("LAB2"));
    EXPECT_TRUE(State().loopNext);
    EXPECT_EQ(State().intervalUnit, 1);
    EXPECT_EQ(State().intervalValue, 3);
    EXPECT_LE(std::llabs(State().Clock() - LoggerState::SecondsFromLocalNow()), 3);
}

TEST_F(RecStartFormTest, ForbiddenNameCharactersAreRefusedAndThePreviousNameRestored)
{
    Connect();
    // The logger starts with a padded name; the field is emptied and typed anew as AB.
    State().name = "AB  ";
    RecStartForm form(Session());
    form.show();
    form.RecoNameText()->setFocus();
    form.RecoNameText()->clear();
    QTest::keyClicks(form.RecoNameText(), "AB");
    // A forbidden character gets the list of them; one the logger cannot store (kanji,
    // full-width letters) a message that says what can be used and names it.
    const QString forbidden = RecordingSettings::RecognitionNameMessage();
    // The wide-character message is this fixed text followed by the refused character, as each
    // case builds it.
    const QString wide = QStringLiteral("認識名称に使えるのは半角の英字・数字・記号・ｶﾀｶﾅだけです\r\r使えない文字: ");
    const std::pair<const char *, QString> cases[] = {
        {"?", forbidden}, {"＊", forbidden}, {"漢", wide + u'漢'}, {"é", wide + u'é'}};
    // For every refused character: exactly one message, titled with the application's name, and
    // the field still reads AB.
    for (const auto &[typed, expected] : cases) {
        ui.messages.clear();
        TypeText(form.RecoNameText(), QString::fromUtf8(typed));
        ASSERT_EQ(ui.messages.size(), 1) << typed;
        EXPECT_EQ(ui.messages[0], expected) << typed;
        EXPECT_EQ(ui.titles[0], AppName());
        EXPECT_EQ(form.RecoNameText()->text(), QStringLiteral("AB"));
    }
    form.RecoNameText()->clear();
    // Half-width katakana are accepted and reach the status copy.
    TypeText(form.RecoNameText(), QString::fromUtf8("ﾃｽﾄ"));
    EXPECT_EQ(form.StatusCopy().HARDSTAT_RECOGNITION_NAME, QString::fromUtf8("ﾃｽﾄ"));
}

TEST_F(RecStartFormTest, IntervalListsAndFallbacks)
{
    Connect();
    RecStartForm form(Session());
    form.show();
    // Seconds are only listed when the logger allows a second interval, so the test stops here
    // otherwise.
    ASSERT_TRUE(form.IntervalSecEnabled());
    form.IntervalUnitSecOption()->click();
    EXPECT_EQ(form.IntervalCombo()->itemText(0), QStringLiteral("2秒"));
    EXPECT_EQ(form.IntervalCombo()->itemText(form.IntervalCombo()->count() - 1), QStringLiteral("59秒"));
    form.IntervalUnitMinOption()->click();
    // Switching units keeps the number when the other list has it: 30分 turns into 30秒.
    Choose(form.IntervalCombo(), QStringLiteral("30分"));
    form.IntervalUnitSecOption()->click();
    EXPECT_EQ(form.IntervalCombo()->currentText(), QStringLiteral("30秒"));
    form.IntervalUnitMinOption()->click();
    // The second list ends at 59, so 120 has no entry and the choice falls back to 10秒; the status
    // copy follows with value 10.
    Choose(form.IntervalCombo(), QStringLiteral("120分"));
    form.IntervalUnitSecOption()->click();
    EXPECT_EQ(form.IntervalCombo()->currentText(), QStringLiteral("10秒"));
    EXPECT_EQ(form.StatusCopy().HARDSTAT_REC_INTERVAL_VAL, 10);
}

TEST_F(RecStartFormTest, ReservationPickerProposesClampsAndRefusesAPassedMinute)
{
    Connect();
    double now = DateSerial(2026, 5, 1, 10, 39, 30);
    RecStartForm form(Session());
    // The dialog reads its time from this lambda, so changing now later moves its clock at once;
    // at 10:39:30 the proposed reservation is 10:50.
    form.SetClockSource([&] { return now; });
    form.show();
    EXPECT_FALSE(form.ReserveCheckPicture()->isEnabled());
    form.ReserveCheck()->click();
    EXPECT_EQ(form.SettingMode(), RecStartForm::Reserve);
    EXPECT_EQ(FormatDate(form.ReserveDate(), u"hh:nn"), QStringLiteral("10:50"));
    // With a reservation the end date is the reserved minute plus 59,999 steps.
    EXPECT_NEAR(form.RecEndDate(), RecordingSettings::RecEndDate(form.StatusCopy(), true, form.ReserveDate(), now), 1e-9);

    // Selecting by a press inside a part; a press on an edge selects nothing.
    ReserveDatePicture *picture = form.ReserveCheckPicture();
    // Edges gives the x positions between the parts; the midpoint of the first two lies in the
    // day, that of the third and fourth in the hour.
    const auto edges = picture->Edges();
    const int y = picture->height() / 2;
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint((edges[0] + edges[1]) / 2, y));
    EXPECT_EQ(picture->Part(), RecordingSettings::PartDay);
    // Stepping the day back would pass the earliest allowed day, so the date stays 2026/05/01
    // 10:50.
    form.ReserveDateSpin(-1); // not before the earliest day
    EXPECT_EQ(FormatDate(form.ReserveDate(), u"yyyy/mm/dd hh:nn"), QStringLiteral("2026/05/01 10:50"));
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(edges[2], y));
    EXPECT_EQ(picture->Part(), RecordingSettings::PartNone);
    // With no part selected a step goes to the minute and selects it: 10:50 plus one is 10:51.
    form.ReserveDateSpin(+1); // nothing selected steps the minute
    EXPECT_EQ(picture->Part(), RecordingSettings::PartMinute);
    EXPECT_EQ(FormatDate(form.ReserveDate(), u"hh:nn"), QStringLiteral("10:51"));
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint((edges[2] + edges[3]) / 2, y));
    EXPECT_EQ(picture->Part(), RecordingSettings::PartHour);

    // The clock passes the chosen minute: refused with the message giving the allowed range,
    // no job, and the entry kept for the user to correct.
    now = DateSerial(2026, 5, 1, 11, 0, 5); // 10:51 is now in the past
    // The count before Confirm; the same count afterwards proves nothing was sent to the logger.
    const int commands = emulator->CommandsReceived();
    form.ActionCommand(0)->click();
    ASSERT_EQ(ui.messages.size(), 1);
    // The refusal message is built from the current clock, so it gives the range allowed at
    // 11:00:05.
    EXPECT_EQ(ui.messages[0], RecordingSettings::ReserveFailureMessage(now));
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("予約登録可能な日時は")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(emulator->CommandsReceived(), commands);
    // The entry stays at 10:51; refusing does not propose a new minute.
    EXPECT_EQ(FormatDate(form.ReserveDate(), u"yyyy/mm/dd hh:nn"), QStringLiteral("2026/05/01 10:51"));

    // From the keyboard: digits typed into the selected part, Left/Right between the parts,
    // Up/Down stepping the part.
    struct Key {
        QString keys; // digits typed, or one of < > ^ v
        // The date shown after the row's keys, as yyyy/mm/dd hh:nn.
        QString expected;
        int part;
    } keys[] = {
        {QStringLiteral("<"), QStringLiteral("2026/05/01 10:51"), RecordingSettings::PartDay},
        {QStringLiteral(">"), QStringLiteral("2026/05/01 10:51"), RecordingSettings::PartHour},
        {QStringLiteral("13"), QStringLiteral("2026/05/01 13:51"), RecordingSettings::PartHour},
        {QStringLiteral(">"), QStringLiteral("2026/05/01 13:51"), RecordingSettings::PartMinute},
        {QStringLiteral("^"), QStringLiteral("2026/05/01 13:52"), RecordingSettings::PartMinute},
        {QStringLiteral("v"), QStringLiteral("2026/05/01 13:51"), RecordingSettings::PartMinute},
        {QStringLiteral("v"), QStringLiteral("2026/05/01 13:50"), RecordingSettings::PartMinute},
        {QStringLiteral("05"), QStringLiteral("2026/05/01 13:05"), RecordingSettings::PartMinute},
        {QStringLiteral("99"), QStringLiteral("2026/05/01 13:59"), RecordingSettings::PartMinute},
        {QStringLiteral("<<"), QStringLiteral("2026/05/01 13:59"), RecordingSettings::PartDay},
        {QStringLiteral("3"), QStringLiteral("2026/05/03 13:59"), RecordingSettings::PartDay},
        {QStringLiteral("^"), QStringLiteral("2026/05/04 13:59"), RecordingSettings::PartDay},
    };
    // The picture needs focus for the key clicks; the hour is selected from the last press, so the
    // first "<" goes to the day. Further down, "99" in the minute gives 59, and "<<" walks back
    // from the minute through the hour to the day.
    picture->setFocus();
    for (const Key &k : keys) {
        for (const QChar c : k.keys) {
            // The symbols < > ^ v become the arrow keys; anything else is a digit, sent as Key_0
            // plus its value.
            const auto key = c == u'<' ? Qt::Key_Left : c == u'>' ? Qt::Key_Right : c == u'^' ? Qt::Key_Up
                             : c == u'v' ? Qt::Key_Down : Qt::Key(Qt::Key_0 + c.digitValue());
            QTest::keyClick(picture, key);
        }
        // Both checks run after each row and carry the row's keys in a failure.
        EXPECT_EQ(FormatDate(form.ReserveDate(), u"yyyy/mm/dd hh:nn"), k.expected) << k.keys.toStdString();
        EXPECT_EQ(picture->Part(), k.part) << k.keys.toStdString();
    }

    // Unticking starts now again.
    form.ReserveCheck()->click();
    EXPECT_EQ(form.SettingMode(), RecStartForm::StartNow);
}

TEST_F(RecStartFormTest, NameTypedInFullWidthBecomesHalfWidth)
{
    Connect();
    RecStartForm form(Session());
    form.show();
    form.RecoNameText()->setText(QString());
    ui.messages.clear();
    // As an input method hands over the word typed.
    QInputMethodEvent commit;
    // Full-width katakana committed as an input method does it must become half-width ﾃｽﾄ with no
    // message shown.
    commit.setCommitString(QStringLiteral("テスト"));
    QApplication::sendEvent(form.RecoNameText(), &commit);
    EXPECT_EQ(form.RecoNameText()->text(), QStringLiteral("ﾃｽﾄ"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u'|').toStdString();
    EXPECT_EQ(form.StatusCopy().INFOMATION_RECOGNITION_NAME(), QStringLiteral("ﾃｽﾄ"));
}

TEST_F(RecStartFormTest, TabFollowsReadingOrderLeftColumnFirst)
{
    Connect();
    RecStartForm form(Session());
    form.show();
    form.ReserveCheck()->click();
    // Focus and the focus chain are only checked once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The Tab chain from the name: the mode (left column) before the reservation and the
    // interval (right column), the buttons last.
    std::vector<QWidget *> order;
    QWidget *w = form.RecoNameText();
    // The focus chain is circular: the walk stops on coming back to the name, or after 60 steps so
    // a broken chain cannot loop forever.
    for (int i = 0; i < 60 && w; ++i) {
        order.push_back(w);
        w = w->nextInFocusChain();
        if (w == form.RecoNameText())
            break;
    }
    // The position in the walk, or the list's size for a widget never reached, so an unreached
    // widget orders last; the final check then requires Confirm to have been reached.
    auto at = [&](QWidget *x) { return std::find(order.begin(), order.end(), x) - order.begin(); };
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    EXPECT_LT(at(form.RecModeOneTimeOption()), at(form.ReserveCheck()));
    EXPECT_LT(at(form.ReserveCheck()), at(form.ReserveCheckPicture()));
    EXPECT_LT(at(form.ReserveCheckPicture()), at(form.IntervalCombo()));
    EXPECT_LT(at(form.IntervalCombo()), at(form.ActionCommand(0)));
    EXPECT_LT(at(form.ActionCommand(0)), n);
    // Tab reaches the reservation picture, which then takes the day.
    form.ReserveCheck()->setFocus();
    // Tab from the reservation box lands on the picture, which selects the day on entering.
    QTest::keyClick(form.ReserveCheck(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.ReserveCheckPicture());
    EXPECT_EQ(form.ReserveCheckPicture()->Part(), RecordingSettings::PartDay);
}

TEST_F(RecStartFormTest, ReservationAtTheProposedMinuteIsRegistered)
{
    Connect();
    RecStartForm form(Session());
    form.show();
    form.ReserveCheck()->click();
    // The proposed minute is read before Confirm so the reservation on the logger can be compared
    // with it.
    const double at = form.ReserveDate();
    form.ActionCommand(0)->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    EXPECT_TRUE(State().reservationPending);
    EXPECT_EQ(State().reserveHour, DateParts(at).hour);
    EXPECT_EQ(State().reserveMinute, DateParts(at).minute);
}

TEST_F(RecStartFormTest, EachSingleSettingShowsItsFrameAndReportsDone)
{
    Connect();
    // The clock is set far in the past so the clock case's check shows the clock was written.
    State().SetClock(LoggerState::SecondsFromDate(2001, 1, 1, 0, 0, 0));
    // One row per single-setting mode: the mode, the expected title, the frame that must show, an
    // edit made in it and a check on the logger after Confirm.
    struct Case {
        int mode;
        QString caption;
        std::function<QGroupBox *(RecStartForm &)> frame;
        std::function<void(RecStartForm &)> edit;
        std::function<bool(LoggerState &)> done;
    };
    const auto &lang = Lang();
    const Case cases[] = {
        {RecStartForm::ClockMode, lang.LANG_0091(), [](RecStartForm &f) { return f.ClockSetFrame(); },
         [](RecStartForm &) {},
         [](LoggerState &s) { return std::llabs(s.Clock() - LoggerState::SecondsFromLocalNow()) <= 3; }},
        {RecStartForm::RecoNameMode, lang.LANG_0111(), [](RecStartForm &f) { return f.RecoNameFrame(); },
         [](RecStartForm &f) {
             f.RecoNameText()->selectAll();
             // The three-letter name reaches the logger padded with one space, as "NEW ".
             QTest::keyClicks(f.RecoNameText(), "NEW");
         },
         [](LoggerState &s) { return s.name == "NEW "; }},
        {RecStartForm::RecModeMode, lang.LANG_0078(), [](RecStartForm &f) { return f.RecModeFrame(); },
         [](RecStartForm &f) { f.RecModelLoopOption()->click(); }, [](LoggerState &s) { return s.loopNext; }},
        {RecStartForm::IntervalMode, lang.LANG_0126(), [](RecStartForm &f) { return f.IntervalFrame(); },
         [](RecStartForm &f) {
             // Seconds and 45秒 must reach the logger as unit 0 and value 45.
             f.IntervalUnitSecOption()->click();
             const int i = f.IntervalCombo()->findText(QStringLiteral("45秒"));
             f.IntervalCombo()->setCurrentIndex(i);
             emit f.IntervalCombo()->activated(i);
         },
         [](LoggerState &s) { return s.intervalUnit == 0 && s.intervalValue == 45; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ui.messages.clear();
        // A new dialog for each case, set to its mode before it is shown.
        RecStartForm form(Session());
        form.ShowSingleSetting(c.mode);
        form.show();
        EXPECT_EQ(form.windowTitle(), c.caption);
        // A single-setting dialog has its own button text, hides the reservation frame and reports
        // success with exactly one message.
        EXPECT_EQ(form.ActionCommand(0)->text(), lang.LANG_0099());
        EXPECT_TRUE(c.frame(form)->isVisible());
        EXPECT_FALSE(form.ReserveFrame()->isVisible());
        c.edit(form);
        form.ActionCommand(0)->click();
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(ui.messages, QStringList{lang.LANG_0101()});
        EXPECT_TRUE(c.done(State()));
    }
}

// The logger swapped, or a job running, while the dialog is open: Confirm writes nothing and
// the dialog shows what is attached now; a second Confirm then sets the logger it shows.
TEST_F(RecStartFormTest, ConfirmWritesOnlyToTheLoggerShownWhenIdle)
{
    Connect();
    RecStartForm form(Session());
    form.show();
    // The emulator's name is blank, so the field shows nothing once trimmed.
    EXPECT_EQ(form.RecoNameText()->text().trimmed(), QString());

    // A job under way: nothing is started over it.
    Session().CommandZEB().StartJob(JobNumber::StatusJob);
    form.ActionCommand(0)->click();
    // Confirm over a running job leaves the dialog open and starts nothing: once idle, the logger
    // is still stopped.
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(State().operation, LoggerState::Operation::Stopped);

    // Another logger in its place.
    emulator->Stop();
    Session().DeviceWatch();
    ASSERT_EQ(Session().GetDeviceConnected(), 0);
    StartEmulator(2, QStringLiteral("ZEB0E002"));
    State().name = "NEW2";
    Session().DeviceWatch();
    ASSERT_TRUE(WaitFor([this] { return Session().HasCurrentStatus() && Session().BridgeIdentity().SerialNumber == QStringLiteral("ZEB0E002"); }));
    ASSERT_TRUE(WaitForIdle());
    // This Confirm finds a logger other than the one shown, so it redraws the dialog with NEW2 and
    // stays open instead of writing.
    form.ActionCommand(0)->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.RecoNameText()->text(), QStringLiteral("NEW2"));
    // Events run for 300 ms with nothing awaited, so a stray write would reach the emulator before
    // the check.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(State().operation, LoggerState::Operation::Stopped);

    // The second Confirm writes to the logger now shown, closing the dialog and starting a
    // recording named NEW2.
    form.ActionCommand(0)->click();
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(State().operation, LoggerState::Operation::Recording);
    EXPECT_EQ(State().name, QByteArray("NEW2"));
}

TEST_F(RecStartFormTest, RefusedSettingShowsTheErrorAndEnablesThePanelAgain)
{
    Connect();
    // With the emulator refusing the codes listed, the record-mode Confirm must end with some
    // message other than the done message.
    emulator->Faults().refuseCodes = {"43"};
    RecStartForm form(Session());
    form.ShowSingleSetting(RecStartForm::RecModeMode);
    form.show();
    form.RecModelLoopOption()->click();
    form.ActionCommand(0)->click();
    // Allows up to 120 seconds for the refused job to end.
    ASSERT_TRUE(WaitForIdle(120000));
    EXPECT_FALSE(ui.messages.contains(Lang().LANG_0101()));
    EXPECT_FALSE(ui.messages.isEmpty());
    // The panel is enabled again after the failure.
    EXPECT_TRUE(ui.panelEnabled);
}

TEST_F(RecStartFormTest, RealTimeDialogProposes2SecondsAndKeepsTheNumberAcrossUnits)
{
    Connect();
    RealStartForm form(Session());
    form.show();
    EXPECT_EQ(form.windowTitle(), Lang().LANG_0064());
    EXPECT_EQ(form.IntervalCombo()->currentText(), QStringLiteral("2秒"));
    form.IntervalUnitMinOption()->click();
    // Switching units keeps the number: the proposed 2秒 becomes 2分.
    EXPECT_EQ(form.IntervalCombo()->currentText(), QStringLiteral("2分"));
    form.ActionCommand(0)->click();
    EXPECT_TRUE(form.Started());
    EXPECT_EQ(form.IntervalText(), QStringLiteral("2分"));

    RealStartForm cancelled(Session());
    cancelled.show();
    // The second action button closes the dialog without starting.
    cancelled.ActionCommand(1)->click();
    EXPECT_FALSE(cancelled.Started());
}

} // namespace

TEST_F(RecStartFormTest, TabFollowsReadingOrderInTheRealTimeDialog)
{
    Connect();
    RealStartForm form(Session());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(TabChain(&form).empty());
    // The faults are joined into one string so that a failure lists them all.
    EXPECT_EQ(ReadingOrderFaults(&form).join(u',').toStdString(), "");
}
