/*
 * Drives the numeric input box, the paired upper and lower range control and the conversion dialog
 * by simulated typing, clicks and focus loss, then checks the shown text, the stored values and
 * how often change signals fired. Dialog tests call SetData, which runs the dialog and returns
 * only once it closes; a zero-delay timer scripts the clicks from inside that run. Each dialog
 * test holds its own TempSettings, because an accepted dialog saves its scaling for later sets of
 * the same kind. The last test checks that Tab moves through this dialog and two others in reading
 * order.
 */
#include "app/lang.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "files/data_file.h"
#include "support/temp_settings.h"
#include "views/graph_export_dialog.h"
#include "views/form_scaling_file_type.h"
#include "support/reading_order.h"
#include "views/control_scaling_value.h"
#include "views/control_value_text.h"
#include "views/form_scaling.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Types a text into the input and leaves it (the box loses the focus).
void TypeAndLeave(Control_ValueText &input, const QString &text)
{
    // Clearing first makes the typed text replace the start value instead of being appended to it.
    input.Text1()->clear();
    QTest::keyClicks(input.Text1(), text);
    // Sending FocusOut by hand confirms the text just as leaving the box would, without another
    // widget having to take the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(input.Text1(), &out);
}

// Runs SetData with `act` applied to the open dialog.
bool RunDialog(Form_Scaling &form, Class_DataKind &kind, const std::function<void(Form_Scaling &)> &act)
{
    bool acted = false;
    // The timer fires only once SetData is running the dialog, so act sees it open. It is parented
    // to form, so it is dropped if form is destroyed first.
    QTimer::singleShot(0, &form, [&] {
        acted = true;
        act(form);
        if (form.isVisible())
            form.reject(); // a test that forgot to close it must not hang
    });
    // The result is true only when the kind's scaling was replaced; later tests compare the
    // ScalingValue pointer to confirm this.
    const bool changed = form.SetData(kind);
    // If the timer never fired, the dialog never ran, and the checks inside act were silently
    // skipped.
    EXPECT_TRUE(acted);
    return changed;
}

} // namespace

// Each case gives the start value, the typed text, the text shown afterwards, the stored value and
// whether one ChangeValue was emitted. Text is shown with two decimals while the value keeps full
// precision: 12.345 shows as "12.35". Input is clamped to ±10000, and a comma is read as the
// decimal point.
TEST(ControlValueText, TypedTextsAsATable)
{
    struct Case {
        const char *start;
        const char *typed;
        const char *shown;
        double value;
        bool event;
    };
    const Case cases[] = {
        {"0", "12.3", "12.30", 12.3, true},   // shown with two decimals, not rounded
        {"12.3", "12.345", "12.35", 12.345, true},
        {"5", "abc", "5.00", 5, false},        // not a number: the previous value again
        {"5", "", "0.00", 0, true},            // cleared: 0
        {"0", "20000", "10000.00", 10000, true},
        {"0", "-20000", "-10000.00", -10000, true},
        {"7", " 7 ", "7.00", 7, false},        // the same value raises nothing
        {"0", "1e2", "100.00", 100, true},
        {"3", "nan", "3.00", 3, false},
        {"3", "inf", "3.00", 3, false},
        {"0", "1,5", "1.50", 1.5, true},       // a decimal comma
        {"0", "-0,25", "-0.25", -0.25, true},
    };
    for (const Case &c : cases) {
        // A fresh box for each case keeps the previous value and signals of one case out of the
        // next.
        Control_ValueText input;
        input.SetValue_(QString::fromLatin1(c.start).toDouble());
        // The spy is attached after the start value is set, so only the typed edit is counted.
        QSignalSpy changes(&input, &Control_ValueText::ChangeValue);
        TypeAndLeave(input, QString::fromLatin1(c.typed));
        EXPECT_EQ(input.Text1()->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(input.GetValue_(), c.value) << c.typed;
        EXPECT_EQ(changes.count(), c.event ? 1 : 0) << c.typed;
    }
}

// SetValue_ changes the value without signalling. Each spin click moves it by 0.01 and signals
// once.
TEST(ControlValueText, SpinStepsAndQuietSetting)
{
    Control_ValueText input;
    input.resize(120, 20);
    QSignalSpy changes(&input, &Control_ValueText::ChangeValue);
    input.SetValue_(0);
    input.SetValue_(42);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(input.Text1()->text(), QStringLiteral("42.00"));
    input.SetValue_(0);
    for (int i = 0; i < 10; ++i)
        input.SpinUp()->click();
    // Ten steps of 0.01 from 0 reach 0.10.
    EXPECT_EQ(input.Text1()->text(), QStringLiteral("0.10"));
    EXPECT_EQ(input.Value(), 0.1); // exactly: the steps gather no rounding error
    EXPECT_EQ(changes.count(), 10);
    // Up then down gives back exactly the value it started from.
    for (const double start : {20.07, 0.123, -3.3, 9999.99}) {
        input.SetValue_(start);
        input.SpinUp()->click();
        input.SpinDown()->click();
        EXPECT_EQ(input.Value(), start);
        // The arrow keys in the text box step like the spin buttons, so down then up must also
        // return exactly.
        QTest::keyClick(input.Text1(), Qt::Key_Down);
        QTest::keyClick(input.Text1(), Qt::Key_Up);
        EXPECT_EQ(input.Value(), start);
    }
    input.SetValue_(0.1);
    changes.clear();
    input.SpinDown()->click();
    // One step down from 0.1 gives 0.09.
    EXPECT_EQ(input.Text1()->text(), QStringLiteral("0.09"));
    input.SetValue_(10000);
    input.SpinUp()->click(); // at the limit: nothing changes
    EXPECT_DOUBLE_EQ(input.GetValue_(), 10000);
    // Typed but not yet confirmed: GetValue_ takes it over.
    input.Text1()->setText(QStringLiteral("8.5"));
    EXPECT_DOUBLE_EQ(input.GetValue_(), 8.5);
    // Disabling the control disables the text box and both spin buttons together.
    input.Enabled(false);
    EXPECT_FALSE(input.Text1()->isEnabled());
    EXPECT_FALSE(input.SpinUp()->isEnabled());
    EXPECT_FALSE(input.SpinDown()->isEnabled());
}

// Editing one side pushes the other so that Top − Bottom stays at least 1. At the ±10000 limit the
// typed side itself is moved instead. For example, with 10 over 8, typing 5 into the top gives 5
// over 4, while typing −10000 into the top gives −9999 over −10000.
TEST(ControlScalingValue, KeepsUpperAndLowerAtLeastOneApart)
{
    struct Case {
        double top, bottom;
        bool typeTop;
        const char *typed;
        double expectTop, expectBottom;
    };
    const Case cases[] = {
        {10, 8, true, "5", 5, 4},            // the bottom moves down
        {5, 4, false, "9.5", 10.5, 9.5},     // the top moves up
        {10, 8, true, "8", 8, 7},            // top typed equal to the bottom
        {10, 8, false, "10", 11, 10},        // bottom typed equal to the top
        {10, 8, true, "9", 9, 8},            // already 1 apart: nothing moves
        {10, 8, true, "-10000", -9999, -10000}, // at the lower limit the top stays above
        {10, 8, false, "10000", 10000, 9999},
        {10, 8, true, "x", 10, 8},           // text: nothing changes
    };
    for (const Case &c : cases) {
        Control_ScalingValue range;
        Class_ScalingValueOne start;
        start.Top = c.top;
        start.Bottom = c.bottom;
        range.SetValue(start);
        TypeAndLeave(c.typeTop ? *range.Control_Top() : *range.Control_Bottom(), QString::fromLatin1(c.typed));
        const Class_ScalingValueOne got = range.GetValue();
        EXPECT_DOUBLE_EQ(got.Top, c.expectTop) << c.typed;
        EXPECT_DOUBLE_EQ(got.Bottom, c.expectBottom) << c.typed;
        // The range control never fills in a name.
        EXPECT_TRUE(got.Name.isEmpty());
    }
}

TEST(FormScaling, OkWithoutChangeStoresNothingAndAChangedUnitIsSaved)
{
    TempSettings settings;
    Class_DataKind kind(DataKindCode::CurrentMilliAmpere);
    // A deep copy gives a value to compare against the stored scaling later, while before keeps
    // only the pointer.
    const ClassScalingValue original = kind.ScalingValue->GetDeepCopy();
    // An unchanged pointer after the dialog means the kind's scaling object was not replaced.
    const auto before = kind.ScalingValue;

    Form_Scaling form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("データ変換"));
    EXPECT_FALSE(RunDialog(form, kind, [](Form_Scaling &f) {
        EXPECT_EQ(f.Label_M_Unit()->text(), QStringLiteral("mA"));
        EXPECT_EQ(f.Check_Enabled()->isChecked(), false);
        EXPECT_FALSE(f.Text_S_Unit()->isEnabled()); // switched off: the sides are disabled
        f.Command_OK()->click();
    }));
    EXPECT_EQ(kind.ScalingValue, before);
    // A newly built kind reads the saved scaling, so matching the original shows that nothing was
    // stored.
    Class_DataKind fresh(DataKindCode::CurrentMilliAmpere);
    EXPECT_TRUE(fresh.ScalingValue->Scaling == original.Scaling);

    // Cancel and the close box keep everything, even after edits.
    for (bool viaCancel : {true, false}) {
        EXPECT_FALSE(RunDialog(form, kind, [viaCancel](Form_Scaling &f) {
            f.Check_Enabled()->click();
            f.Text_S_Unit()->setText(QStringLiteral("%"));
            if (viaCancel)
                f.Command_Cancel()->click();
            else
                f.close();
        }));
        // Cancel and the close box both leave Outcome at 0.
        EXPECT_EQ(form.Outcome(), 0);
        EXPECT_EQ(kind.ScalingValue, before);
    }

    // A spin step up and back down on every value is no change either.
    EXPECT_FALSE(RunDialog(form, kind, [](Form_Scaling &f) {
        for (Control_ScalingValue *side : {f.Control_Measurements(), f.Control_Scaling()}) {
            for (Control_ValueText *value : {side->Control_Top(), side->Control_Bottom()}) {
                // Up then down returns exactly to the start value, so the dialog must see no
                // change.
                value->SpinUp()->click();
                value->SpinDown()->click();
            }
        }
        f.Command_OK()->click();
    }));
    EXPECT_EQ(kind.ScalingValue, before);

    // Only the scaled unit changed: accepted and saved for later sets of the kind.
    EXPECT_TRUE(RunDialog(form, kind, [](Form_Scaling &f) {
        f.Text_S_Unit()->setText(QStringLiteral("%"));
        f.Command_OK()->click();
    }));
    // Accepting a real change gives the kind a new scaling object.
    EXPECT_NE(kind.ScalingValue, before);
    EXPECT_EQ(kind.ScalingValue->Scaling.Unit, QStringLiteral("%"));
    Class_DataKind later(DataKindCode::CurrentMilliAmpere);
    EXPECT_EQ(later.ScalingValue->Scaling.Unit, QStringLiteral("%"));
    // The switch was never touched, so the saved scaling stays off and only the unit differs.
    EXPECT_EQ(later.ScalingValue->Enabled, false);

    // A kind without a scaling opens nothing.
    Class_DataKind temperature(DataKindCode::TempC);
    EXPECT_FALSE(form.SetData(temperature));
}

TEST(FormScaling, ScaledSetSavesBeforeAndAfterConversion)
{
    TempSettings settings;
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::Download);
    data->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("LINE4");
    auto current = std::make_shared<Class_OneData>(DataKindCode::CurrentMilliAmpere);
    current->MinimumDigit(-2);
    data->DataValueAdd(current);
    // Three records one minute apart hold 4, 12 and 20 mA. Only the first is marked 1 as the start
    // of a run.
    for (int i = 0; i < 3; ++i) {
        data->RecDate->AddOneData(45413.5 + i / 1440.0);
        data->DataType->AddOneData(i == 0 ? 1 : 0);
        current->AddOneData(4 + 8 * i); // 4, 12, 20 mA
    }

    Form_Scaling form;
    Class_DataKind &kind = current->SUB_DATA_KIND();
    ASSERT_TRUE(RunDialog(form, kind, [](Form_Scaling &f) {
        // Switching scaling on enables the scaled side's boxes.
        f.Check_Enabled()->click();
        EXPECT_TRUE(f.Text_S_Unit()->isEnabled());
        Class_ScalingValueOne measured;
        measured.Top = 20;
        measured.Bottom = 4;
        f.Control_Measurements()->SetValue(measured);
        Class_ScalingValueOne scaled;
        scaled.Top = 100;
        scaled.Bottom = 0;
        f.Control_Scaling()->SetValue(scaled);
        f.Text_S_Name()->setText(QStringLiteral("流量"));
        f.Text_S_Unit()->setText(QStringLiteral("%"));
        f.Command_OK()->click();
    }));
    // 4..20 mA maps to 0..100 %, so record 2 at 12 mA becomes (12−4)/(20−4)·100 = 50.
    EXPECT_DOUBLE_EQ(current->ConvertedValue(2), 50);
    // The title is built from the scaled name and unit.
    EXPECT_EQ(kind.title_(), QStringLiteral("流量[%]"));

    QTemporaryDir dir;
    const auto readBack = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()); // the ASCII part is all the checks need
    };
    // After conversion: converted values and the scaling note.
    const QString after = dir.filePath(QStringLiteral("after.csv"));
    ASSERT_TRUE(SaveDataFile(after, *data));
    const QString afterText = readBack(after);
    // Rows are written as index, date and value, ending in CR LF; the three scaled values are 0,
    // 50 and 100.
    EXPECT_TRUE(afterText.contains(QStringLiteral("\n1,2024/05/01 12:00:00,0\r"))) << afterText.toStdString();
    EXPECT_TRUE(afterText.contains(QStringLiteral("\n2,2024/05/01 12:01:00,50\r")));
    EXPECT_TRUE(afterText.contains(QStringLiteral("\n3,2024/05/01 12:02:00,100\r")));
    // This text appears only while scaling is on, as the before-conversion file confirms.
    EXPECT_TRUE(afterText.contains(QStringLiteral(" U 20.00")));
    // Before conversion: the scaling switched off for the save, the measured values.
    kind.ScalingValue->Enabled = false;
    const QString beforePath = dir.filePath(QStringLiteral("before.csv"));
    ASSERT_TRUE(SaveDataFile(beforePath, *data));
    // Scaling is turned back on so the rest of the test reads converted values again.
    kind.ScalingValue->Enabled = true;
    const QString beforeText = readBack(beforePath);
    EXPECT_TRUE(beforeText.contains(QStringLiteral("\n2,2024/05/01 12:01:00,12\r")));
    EXPECT_FALSE(beforeText.contains(QStringLiteral(",50\r")));
    EXPECT_FALSE(beforeText.contains(QStringLiteral(" U 20.00")));
    // Reading the converted file back gives the scaled values.
    const auto reread = ReadDataFile(after);
    ASSERT_TRUE(reread);
    EXPECT_DOUBLE_EQ(reread->DataValue(1)->ConvertedValue(2), 50);
}

TEST(FormScaling, TabFollowsReadingOrderInTheConversionDialogs)
{
    TempSettings settings;
    Class_DataKind kind(DataKindCode::CurrentMilliAmpere);
    Form_Scaling form;
    // Starting with non-empty text makes the final check fail if the callback never ran, instead
    // of passing on an empty string.
    QString faults = QStringLiteral("not shown");
    std::size_t reachable = 0;
    RunDialog(form, kind, [&](Form_Scaling &f) {
        f.Check_Enabled()->click(); // the sides reachable too
        // The number of widgets Tab reaches must exceed 4, counted with both sides enabled.
        reachable = TabChain(&f).size();
        // Faults are joined with commas, so an empty string means every step of the Tab chain was
        // in reading order.
        faults = ReadingOrderFaults(&f).join(u',');

        f.Command_Cancel()->click();
    });
    EXPECT_GT(reachable, 4u);
    EXPECT_EQ(faults.toStdString(), "");

    Form_ScalingFileType chooser;
    GraphExportDialog export_(QSize(800, 600));
    // The file-type chooser and the graph export dialog are shown modelessly and checked the same
    // way.
    for (QDialog *d : {static_cast<QDialog *>(&chooser), static_cast<QDialog *>(&export_)}) {
        d->show();
        // The checks wait until the window is exposed, so its widgets have their shown positions
        // before reading order is judged.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_FALSE(TabChain(d).empty()) << d->objectName().toStdString();
        EXPECT_EQ(ReadingOrderFaults(d).join(u',').toStdString(), "") << d->objectName().toStdString();
        d->hide();
    }
}
