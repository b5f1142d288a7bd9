// The correction values dialog of the inspection build: boxes, defaults, batch input and
// the correction job against the emulator.

#include "device/engine_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"

#if VN480_INSPECTION_BUILD

#include "operations/form_correction_set.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CorrectionFormTest : public LinkTest
{
protected:
    // Starts one emulated logger and waits until its status is read; messages from connecting are
    // cleared so each test sees only its own.
    void Connect()
    {
        StartEmulator(1);
        Session().DeviceWatch();
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(Session().HasCurrentStatus());
        ui.messages.clear();
    }
    static void Enter(QLineEdit *box, const QString &text)
    {
        // Pressing Return with the box focused runs the form's handling of a finished entry, not
        // just a text change.
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(CorrectionFormTest, BoxesClampRoundKeepAndShowTheStoredValue)
{
    Connect();
    FormCorrectionSet form(Session());
    form.show();
    EXPECT_EQ(form.Box(FormCorrectionSet::ACM1, 0)->text(), QStringLiteral("1.000"));
    EXPECT_EQ(form.Box(FormCorrectionSet::TEMP, 1)->text(), QStringLiteral("0.00"));
    struct Case {
        int row, index;
        const char *typed, *shown;
    };
    // 40 is clamped to 32.767 and -400 to -327.67; 1.23456 is rounded to three places; "abc" and
    // "*" leave the box at the value it already showed.
    const Case cases[] = {
        {FormCorrectionSet::ACM1, 0, "40", "32.767"},
        {FormCorrectionSet::TEMP, 1, "-400", "-327.67"},
        {FormCorrectionSet::ACM2, 0, "1.23456", "1.235"},
        {FormCorrectionSet::HUMI, 1, "1.23456", "1.24"}, // stored 1.235, shown with two decimals
        {FormCorrectionSet::ACM3, 0, "abc", "1.000"},
        {FormCorrectionSet::ACM4, 1, "*", "0.000"},
    };
    for (const Case &c : cases) {
        Enter(form.Box(c.row, c.index), QString::fromUtf8(c.typed));
        EXPECT_EQ(form.Box(c.row, c.index)->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    // The stored intercept keeps three decimals although the box shows two.
    EXPECT_DOUBLE_EQ(form.GetCorrectionValue().CV_HUMI().CV_Intercept, 1.235);
    EXPECT_TRUE(ui.messages.isEmpty());

    // Defaults change nothing in the logger until "設定".
    const int commands = emulator->CommandsReceived();
    form.Command_Default()->click();
    EXPECT_EQ(form.Box(FormCorrectionSet::ACM1, 0)->text(), QStringLiteral("1.000"));
    form.Command_close()->click();
    // The count taken before Default shows that neither Default nor close sent a command.
    EXPECT_EQ(emulator->CommandsReceived(), commands);
}

TEST_F(CorrectionFormTest, BatchInputNeedsTwelveReadablePartsThenSettingWritesThem)
{
    Connect();
    FormCorrectionSet form(Session());
    form.show();
    // Each run fills a new dialog, clicks OK, then passes the dialog to the form to apply.
    auto batch = [&](const QString &text) {
        Form_CorrectionValueBatchInput dialog(&form);
        dialog.Text1()->setPlainText(text);
        dialog.Command_ok()->click();
        form.RunBatchInput(&dialog);
    };
    // Eleven parts, one short, give one input error with an empty title.
    batch(QStringLiteral("1 2 3 4 5 6 7 8 9 10 11"));
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("入力エラー")});
    EXPECT_EQ(ui.titles, QStringList{QString()});
    // Parts may be split by newlines, tabs, runs of spaces or CR LF; the six pairs fill ACM1 to
    // ACM4, TEMP and HUMI in order, and "* *" leaves HUMI at its default 1.000.
    batch(QStringLiteral("1.1\n0.1\n1.2\t0.2\n1.3  0.3\r\n1.4 0.4\n1.5 0.5\n*  *"));
    // Still one message, so the valid batch raised no error.
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(form.Box(FormCorrectionSet::ACM3, 1)->text(), QStringLiteral("0.300"));
    EXPECT_EQ(form.Box(FormCorrectionSet::TEMP, 1)->text(), QStringLiteral("0.50"));
    EXPECT_EQ(form.Box(FormCorrectionSet::HUMI, 0)->text(), QStringLiteral("1.000"));

    // Closing the batch dialog changes nothing.
    Form_CorrectionValueBatchInput closed(&form);
    closed.Text1()->setPlainText(QStringLiteral("9 9 9 9 9 9 9 9 9 9 9 9"));
    closed.Command_close()->click();
    form.RunBatchInput(&closed);
    // The first batch's 1.1 is still there.
    EXPECT_EQ(form.Box(FormCorrectionSet::ACM1, 0)->text(), QStringLiteral("1.100"));

    // Sends the boxes' values to the logger.
    form.Command2()->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ui.messages.last(), Lang().LANG_0101());
    // Read back from the logger by the job itself.
    form.DispRefresh();
    // Both values survive the trip through the logger.
    EXPECT_EQ(form.Box(FormCorrectionSet::ACM1, 0)->text(), QStringLiteral("1.100"));
    EXPECT_EQ(form.Box(FormCorrectionSet::TEMP, 1)->text(), QStringLiteral("0.50"));
}

} // namespace

#endif // VN480_INSPECTION_BUILD
