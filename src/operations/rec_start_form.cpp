/*
 * A dialog that edits a copy of the attached logger's status and then starts a logger job with it,
 * either a whole recording start or, through ShowSingleSetting, one setting. The constructor
 * builds every control in BuildUi and then fills them in DispHardStatus from a fresh copy of the
 * session status held in status_. Each control handler writes straight into status_, and the
 * Refresh helpers redraw from it. Nothing reaches the session until Confirm or StartJobWith stores
 * status_ with SetSettingStatus and starts a job on CommandZEB. A 10 ms timer redraws the clock
 * and the computed end date from now_, which SetClockSource can replace.
 */
#include "operations/rec_start_form.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"
#include "device/logger_session.h"
#include "device/recording_settings.h"
#include "operations/form_correction_set.h"
#include "operations/reserve_date_picture.h"
#include "views/ui_metrics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace RecordingSettings;

namespace {

// Auto-repeat turns a held arrow into repeated clicked signals, so each repeat steps the value
// once. The accessible name doubles as the tooltip.
QToolButton *SpinButton(QWidget *parent, bool up, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRepeat(true);
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setFixedSize(TwipsX(parent, 255), TwipsY(parent, 165));
    return b;
}

// The two arrows of a spin stacked.
QWidget *Spin(QWidget *parent, QToolButton **up, QToolButton **down, const QString &name)
{
    // Zero margins and spacing keep the two arrows touching. The buttons come back through up and
    // down so that the caller can connect them, and their names end in " +1" and " -1".
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    *up = SpinButton(w, true, name + QStringLiteral(" +1"));
    *down = SpinButton(w, false, name + QStringLiteral(" -1"));
    v->addWidget(*up);
    v->addWidget(*down);
    return w;
}

// Mode 1 is the mode in which the alarm code reads and writes the _F bounds, so the caption
// follows the unit those numbers are in.
QString UnitText()
{
    return GetTempMode() == 1 ? Lang().LANG_0010() : Lang().LANG_0015();
}

} // namespace

// now_ defaults to NowDayNumber. BuildUi must come before DispHardStatus, because DispHardStatus
// writes into the widgets it creates.
RecStartForm::RecStartForm(LoggerSession &session, QWidget *parent)
    : QDialog(parent), session_(session), now_([] { return NowDayNumber(); })
{
    setObjectName(QStringLiteral("RecStartForm"));
    // The single-setting dialogs are stack objects run by exec in OpenSingle, so deleting on close
    // would destroy an object the stack still owns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(UiFont(9));
    BuildUi();

    // Loading: start now, the clock running, every caption, the status shown.
    settingMode_ = StartNow;
    setWindowTitle(Lang().LANG_0081());
    clockTimer_ = new QTimer(this);
    // The end date shown under the interval is derived from now_ unless a reservation is set, so
    // it is redrawn along with the clock. The first ClockTick fills both labels before the first
    // timeout.
    clockTimer_->setInterval(10);
    connect(clockTimer_, &QTimer::timeout, this, &RecStartForm::ClockTick);
    ClockTick();
    clockTimer_->start();
    DispHardStatus();
}

RecStartForm::~RecStartForm() = default;

// The deferred selectAll runs after the mouse press that gave the focus has placed the cursor,
// which would otherwise clear the selection. The event is still passed on to the base filter.
bool RecStartForm::eventFilter(QObject *watched, QEvent *event)
{
    // The whole name is selected when the box takes the focus (after the click that gave it).
    if (watched == nameText_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, nameText_, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

// The new source is used at once and on every later tick. The reserve limits are taken from the
// clock only when reservation is switched on or Confirm fails, so limits already computed stay as
// they are.
void RecStartForm::SetClockSource(std::function<double()> now)
{
    now_ = std::move(now);
    ClockTick();
}

// Creates and wires the controls only. Their values come from DispHardStatus.
void RecStartForm::BuildUi()
{
    const auto &lang = Lang();
    auto frame = [this](const QString &title) {
        auto *g = new QGroupBox(title, this);
        g->setAccessibleName(title);
        return g;
    };

    clockFrame_ = frame(lang.INFOMATION_CLOCK());
    clockLabel_ = new QLabel(clockFrame_);
    clockLabel_->setAlignment(Qt::AlignCenter);
    clockLabel_->setAccessibleName(lang.INFOMATION_CLOCK());
    (new QVBoxLayout(clockFrame_))->addWidget(clockLabel_);

    nameFrame_ = frame(lang.INFOMATION_RECOGNITION_NAME());
    nameText_ = new QLineEdit(nameFrame_);
    // The length cap only limits typing. Content rules are checked in RecognitionNameChanged.
    nameText_->setMaxLength(kNameMaxChars);
    nameText_->setFont(UiFont(9.75));
    nameText_->setAccessibleName(lang.INFOMATION_RECOGNITION_NAME());
    nameText_->setMinimumWidth(TwipsX(this, 1200));
    (new QVBoxLayout(nameFrame_))->addWidget(nameText_);
    // textEdited fires only for user edits, so the setText calls in RecognitionNameChanged and
    // DispHardStatus do not call it again.
    connect(nameText_, &QLineEdit::textEdited, this, &RecStartForm::RecognitionNameChanged);
    nameText_->installEventFilter(this);

    modeFrame_ = frame(lang.INFOMATION_REC_MODE_NOW_SETTING());
    oneTimeOption_ = new QRadioButton(lang.Lang_ONE_TIME(), modeFrame_);
    loopOption_ = new QRadioButton(lang.Lang_LOOP(), modeFrame_);
    oneTimeOption_->setAccessibleName(lang.Lang_ONE_TIME());
    loopOption_->setAccessibleName(lang.Lang_LOOP());
    auto *modeLayout = new QHBoxLayout(modeFrame_);
    modeLayout->addWidget(oneTimeOption_);
    modeLayout->addWidget(loopOption_);
    // The mode radios only change the copy in status_. The logger sees the change only when a job
    // starts.
    connect(oneTimeOption_, &QRadioButton::clicked, this, [this] { status_.HARDSTAT_REC_MODE_NOW_SETTING = StatusCode::ONE_TIME; });
    connect(loopOption_, &QRadioButton::clicked, this, [this] { status_.HARDSTAT_REC_MODE_NOW_SETTING = StatusCode::LOOP; });

    reserveFrame_ = frame(lang.INFOMATION_RESERVE());
    reserveCheck_ = new QCheckBox(lang.LANG_0083(), reserveFrame_);
    reserveCheck_->setAccessibleName(lang.LANG_0083());
    reservePicture_ = new ReserveDatePicture(reserveFrame_);
    auto *spin = Spin(reserveFrame_, &reserveUp_, &reserveDown_, lang.INFOMATION_RESERVE());
    auto *reserveLayout = new QGridLayout(reserveFrame_);
    reserveLayout->addWidget(reserveCheck_, 0, 0, 1, 2);
    reserveLayout->addWidget(reservePicture_, 1, 0);
    reserveLayout->addWidget(spin, 1, 1);
    reserveLayout->setColumnStretch(0, 1);
    connect(reserveCheck_, &QCheckBox::clicked, this, &RecStartForm::ApplyReserveCheck);
    connect(reserveUp_, &QToolButton::clicked, this, [this] { ReserveDateSpin(+1); });
    connect(reserveDown_, &QToolButton::clicked, this, [this] { ReserveDateSpin(-1); });
    // The picture asks for a step of any size. ReserveDateSpin ignores zero, and ignores any step
    // while reservation is off.
    connect(reservePicture_, &ReserveDatePicture::StepRequested, this, [this](int value) { ReserveDateSpin(value); });
    // A typed digit replaces one part of the date. The result is kept between the earliest date
    // allowed from now and reserveDateMax_.
    connect(reservePicture_, &ReserveDatePicture::PartTyped, this, [this](int part, int value) {
        if (!reserveCheck_->isChecked())
            return;
        reserveDate_ = ReserveTypedPart(reserveDate_, part, value, EarliestReserveDate(now_()), reserveDateMax_);
        DrawReserveDate();
    });

    intervalFrame_ = frame(lang.INFOMATION_REC_INTERVAL());
    intervalCombo_ = new QComboBox(intervalFrame_);
    intervalCombo_->setAccessibleName(lang.INFOMATION_REC_INTERVAL());
    intervalCombo_->setMaxVisibleItems(20);
    secOption_ = new QRadioButton(lang.Lang_SECOND(), intervalFrame_);
    minOption_ = new QRadioButton(lang.Lang_MINUTE(), intervalFrame_);
    secOption_->setAccessibleName(lang.Lang_SECOND());
    minOption_->setAccessibleName(lang.Lang_MINUTE());
    endDateFrame_ = new QGroupBox(intervalFrame_);
    endDateLabel_ = new QLabel(endDateFrame_);
    endDateLabel_->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(endDateFrame_))->addWidget(endDateLabel_);
    auto *intervalLayout = new QGridLayout(intervalFrame_);
    intervalLayout->addWidget(intervalCombo_, 0, 0);
    intervalLayout->addWidget(secOption_, 0, 1);
    intervalLayout->addWidget(minOption_, 0, 2);
    intervalLayout->addWidget(endDateFrame_, 1, 0, 1, 3);
    intervalLayout->setColumnStretch(0, 1);
    // activated fires only on the user's choice. The value is the number at the start of the item
    // text, so an item beginning with 10 stores 10, and the unit stays as the radios set it.
    connect(intervalCombo_, &QComboBox::activated, this, [this](int index) {
        const QString item = intervalCombo_->itemText(index);
        status_.HARDSTAT_REC_INTERVAL_VAL = static_cast<int>(LeadingNumber(QStringView(item)));
    });
    // The list entries depend on the unit, so changing the unit rebuilds the list.
    connect(secOption_, &QRadioButton::clicked, this, [this] {
        status_.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
        RefreshInterval();
    });
    connect(minOption_, &QRadioButton::clicked, this, [this] {
        status_.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::MINUTE;
        RefreshInterval();
    });

    alarmFrame_ = frame(lang.INFOMATION_ALARM());
    // Builds one bound's box and returns its controls through the pointer arguments. It is called
    // once for the upper bound and once for the lower.
    auto boundFrame = [&](const QString &title, QRadioButton **off, QRadioButton **on, QLabel **label,
                          QToolButton **up, QToolButton **down) {
        auto *g = new QGroupBox(title, alarmFrame_);
        g->setAccessibleName(title);
        *off = new QRadioButton(lang.Lang_OFF(), g);
        *on = new QRadioButton(QStringLiteral("ＯＮ"), g);
        (*off)->setAccessibleName(title + u' ' + lang.Lang_OFF());
        (*on)->setAccessibleName(title + QStringLiteral(" ＯＮ"));
        *label = new QLabel(g);
        (*label)->setAccessibleName(title);
        (*label)->setMinimumWidth(TwipsX(this, 700));
        (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *layout = new QHBoxLayout(g);
        layout->addWidget(*off);
        layout->addWidget(*on);
        layout->addWidget(*label);
        layout->addWidget(Spin(g, up, down, title));
        // Separate groups so that each bound keeps its own choice.
        auto *group = new QButtonGroup(g);
        group->addButton(*off);
        group->addButton(*on);
        return g;
    };
    upperFrame_ = boundFrame(lang.INFOMATION_UPPER_BOUND(), &upperOff_, &upperOn_, &upperLabel_, &upperUp_, &upperDown_);
    lowerFrame_ = boundFrame(lang.INFOMATION_LOWER_BOUND(), &lowerOff_, &lowerOn_, &lowerLabel_, &lowerUp_, &lowerDown_);
    auto *alarmLayout = new QVBoxLayout(alarmFrame_);
    alarmLayout->addWidget(upperFrame_);
    alarmLayout->addWidget(lowerFrame_);
    // Each choice is stored and then redrawn, and RefreshAlarm lets the arrows work only while the
    // bound is on.
    connect(upperOn_, &QRadioButton::clicked, this, [this] { status_.HARDSTAT_ALARM_UPPER_BOUND_STATUS = StatusCode::ON; RefreshAlarm(); });
    connect(upperOff_, &QRadioButton::clicked, this, [this] { status_.HARDSTAT_ALARM_UPPER_BOUND_STATUS = StatusCode::OFF; RefreshAlarm(); });
    connect(lowerOn_, &QRadioButton::clicked, this, [this] { status_.HARDSTAT_ALARM_LOWER_BOUND_STATUS = StatusCode::ON; RefreshAlarm(); });
    connect(lowerOff_, &QRadioButton::clicked, this, [this] { status_.HARDSTAT_ALARM_LOWER_BOUND_STATUS = StatusCode::OFF; RefreshAlarm(); });
    connect(upperUp_, &QToolButton::clicked, this, [this] { AlarmUpperSpin(+1); });
    connect(upperDown_, &QToolButton::clicked, this, [this] { AlarmUpperSpin(-1); });
    connect(lowerUp_, &QToolButton::clicked, this, [this] { AlarmLowerSpin(+1); });
    connect(lowerDown_, &QToolButton::clicked, this, [this] { AlarmLowerSpin(-1); });

    measureFrame_ = frame(QStringLiteral("測定範囲"));
    const QString measureTexts[3] = {lang.LANG_Range_AUTO(), lang.LANG_Range_A(), lang.LANG_Range_B()};
    auto *measureLayout = new QHBoxLayout(measureFrame_);
    for (int i = 0; i < 3; ++i) {
        measureOptions_[i] = new QRadioButton(measureTexts[i], measureFrame_);
        measureOptions_[i]->setAccessibleName(measureTexts[i]);
        measureLayout->addWidget(measureOptions_[i]);
        // The index is stored as MeasureMode in the order of measureTexts: 0 auto, 1 A, 2 B.
        connect(measureOptions_[i], &QRadioButton::clicked, this, [this, i] { status_.MeasureMode = i; });
    }

    batteryFrame_ = frame(QStringLiteral("電池使用回数"));
    batteryText_ = new QLineEdit(batteryFrame_);
    batteryText_->setAccessibleName(QStringLiteral("電池使用回数"));
    batteryButton_ = new QPushButton(lang.LANG_0099(), batteryFrame_);
    batteryButton_->setAccessibleName(QStringLiteral("電池使用回数 ") + lang.LANG_0099());
    auto *batteryLayout = new QHBoxLayout(batteryFrame_);
    batteryLayout->addWidget(batteryText_);
    batteryLayout->addWidget(batteryButton_);
    // A typed count is checked and stored when editing ends.
    connect(batteryText_, &QLineEdit::editingFinished, this, &RecStartForm::ApplyBatteryCount);
    // Models that cannot measure current get a message and nothing is sent. Otherwise a count
    // still being typed is applied first, so it goes out with the job.
    connect(batteryButton_, &QPushButton::clicked, this, [this] {
        if (!status_.HARDSTAT_MODEL.CanMeasureCurrent()) {
            session_.UI().ShowMessage(QStringLiteral("設定できません"), QString());
            return;
        }
        ApplyBatteryCount();
        StartJobWith(JobNumber::BatteryCountSetJob);
    });
    allInitButton_ = new QPushButton(QStringLiteral("全設定初期化"), this);
    allInitButton_->setAccessibleName(allInitButton_->text());
    // Like the other jobs, the current status_ is stored in the session before the job starts.
    connect(allInitButton_, &QPushButton::clicked, this, [this] { StartJobWith(JobNumber::InitAllJob); });
    correctionButton_ = new QPushButton(QStringLiteral("補正値"), this);
    correctionButton_->setAccessibleName(correctionButton_->text());
#if VN480_INSPECTION_BUILD
    // The handler exists only when this macro is set. The correction form is parented to the
    // dialog and deletes itself when closed.
    connect(correctionButton_, &QPushButton::clicked, this, [this] {
        auto *form = new FormCorrectionSet(session_, this);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
#endif

    commandPicture_ = new QWidget(this);
    okButton_ = new QPushButton(lang.LANG_0081(), commandPicture_);
    cancelButton_ = new QPushButton(lang.LANG_Cancel(), commandPicture_);
    okButton_->setAccessibleName(lang.LANG_0081());
    cancelButton_->setAccessibleName(lang.LANG_Cancel());
    // Enter triggers OK.
    okButton_->setDefault(true);
    // Both buttons get the same minimum size.
    for (QPushButton *b : {okButton_, cancelButton_})
        b->setMinimumSize(TwipsX(this, 1215), TwipsY(this, 375));
    auto *commandLayout = new QHBoxLayout(commandPicture_);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    commandLayout->addWidget(okButton_);
    commandLayout->addWidget(cancelButton_);
    connect(okButton_, &QPushButton::clicked, this, &RecStartForm::Confirm);
    // Cancel stores nothing, since all edits live only in the copy in status_.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // The full dialog: clock, name and mode on the left; reservation and interval on the right.
    auto *grid = new QGridLayout(this);
    // The grid is the dialog's layout, and ShowSingleSetting reaches back into it to move a frame
    // to row 0 and the buttons to row 6.
    grid->addWidget(clockFrame_, 0, 0);
    grid->addWidget(nameFrame_, 1, 0);
    grid->addWidget(modeFrame_, 2, 0);
    grid->addWidget(reserveFrame_, 0, 1);
    grid->addWidget(intervalFrame_, 1, 1, 2, 1);
    grid->addWidget(alarmFrame_, 3, 0, 1, 2);
    grid->addWidget(measureFrame_, 4, 0, 1, 2);
    grid->addWidget(batteryFrame_, 5, 0);
    auto *inspection = new QHBoxLayout;
    inspection->addWidget(allInitButton_);
    inspection->addWidget(correctionButton_);
    grid->addLayout(inspection, 5, 1);
    grid->addWidget(commandPicture_, 6, 0, 1, 2, Qt::AlignRight);
    // These minimum widths apply only to the full dialog. ShowSingleSetting sets both back to
    // zero.
    grid->setColumnMinimumWidth(0, TwipsX(this, 3000));
    grid->setColumnMinimumWidth(1, TwipsX(this, 4000));

    // Tab in reading order: down the left column, then down the right, then the buttons
    // (the frames were made in another order).
    QWidget *previous = nullptr;
    // Each block comes first, then its descendants in findChildren order. Only widgets that take
    // tab focus join the chain, and each one is linked after the one before it, so the labels drop
    // out.
    for (QWidget *block : {static_cast<QWidget *>(clockFrame_), static_cast<QWidget *>(nameFrame_),
                           static_cast<QWidget *>(modeFrame_), static_cast<QWidget *>(reserveFrame_),
                           static_cast<QWidget *>(intervalFrame_), static_cast<QWidget *>(alarmFrame_),
                           static_cast<QWidget *>(measureFrame_), static_cast<QWidget *>(batteryFrame_),
                           static_cast<QWidget *>(allInitButton_), static_cast<QWidget *>(correctionButton_),
                           static_cast<QWidget *>(okButton_), static_cast<QWidget *>(cancelButton_)}) {
        QList<QWidget *> chain{block};
        chain += block->findChildren<QWidget *>();
        for (QWidget *w : chain) {
            if (!(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }

    // The alarm and measuring-range frames are reached only as single settings; the factory
    // extras only in the inspection build.
    alarmFrame_->hide();
    measureFrame_->hide();
    // The battery row and the factory buttons follow the InspectionBuild constant.
    // ShowSingleSetting hides them again unless they are the frame being shown.
    batteryFrame_->setVisible(InspectionBuild);
    allInitButton_->setVisible(InspectionBuild);
    correctionButton_->setVisible(InspectionBuild);
}

// Whether the logger model allows a seconds interval.
bool RecStartForm::IntervalSecEnabled() const
{
    return status_.HARDSTAT_MODEL.IntervalSecEnabled();
}

// Reloading replaces status_ with a fresh copy, which drops any unsaved edits. The bridge serial
// is kept so that Confirm can tell whether the same logger is still attached. filling_ is true for
// the whole reload.
void RecStartForm::DispHardStatus()
{
    filling_ = true;
    status_ = session_.GetStatusCopy();
    bridgeSerial_ = session_.BridgeIdentity().SerialNumber;
    endDateFrame_->setTitle(status_.INFOMATION_REC_MAX_POINT());
    nameText_->setText(status_.INFOMATION_RECOGNITION_NAME());
    if (status_.HARDSTAT_REC_MODE_NOW_SETTING == StatusCode::LOOP)
        loopOption_->setChecked(true);
    else
        oneTimeOption_->setChecked(true);
    // Any MeasureMode other than 0 or 2, for example 1 or 5, checks the A option.
    measureOptions_[status_.MeasureMode == 0 ? 0 : (status_.MeasureMode == 2 ? 2 : 1)]->setChecked(true);
    RefreshInterval();
    RefreshAlarm();
    // Reservation always starts off. ApplyReserveCheck then disables the date and moves only
    // Reserve back to StartNow, so a single-setting mode survives a reload.
    reserveCheck_->setChecked(false);
    ApplyReserveCheck();
    // An absent count shows as an empty box.
    batteryText_->setText(status_.INFOMATION_COUNT_OF_INTERNAL_BATTERY
                              ? QString::number(*status_.INFOMATION_COUNT_OF_INTERNAL_BATTERY) : QString());
    filling_ = false;
}

// The seconds and minutes radios are shown only for models with seconds intervals.
// FitRecordingInterval adjusts status_ before its unit is read. The list is rebuilt for that unit,
// and the current entry is the one whose text matches the stored interval; with no match, findText
// gives -1 and nothing is selected.
void RecStartForm::RefreshInterval()
{
    const bool seconds = IntervalSecEnabled();
    secOption_->setVisible(seconds);
    minOption_->setVisible(seconds);
    FitRecordingInterval(status_);
    const int unit = *status_.HARDSTAT_REC_INTERVAL_UNIT;
    (unit == StatusCode::MINUTE ? minOption_ : secOption_)->setChecked(true);
    intervalCombo_->clear();
    intervalCombo_->addItems(IntervalEntries(status_.HARDSTAT_MODEL, unit));
    intervalCombo_->setCurrentIndex(intervalCombo_->findText(status_.INFOMATION_REC_INTERVAL()));
}

// Rounds both bounds to whole numbers in the unit shown and writes them back, so an upper bound of
// 25.6 is stored and shown as 26. The upper box is enabled by a non-zero upper data number and the
// lower box by AlarmLowerEnabled. A disabled box also disables its arrows.
void RecStartForm::RefreshAlarm()
{
    const int tempMode = GetTempMode();
    auto rounded = [](std::optional<double> v) { return std::round(v.value_or(0)); };
    double upper = tempMode == 1 ? rounded(status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_F()) : rounded(status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_C);
    double lower = tempMode == 1 ? rounded(status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_F()) : rounded(status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_C);
    if (tempMode == 1) {
        status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_F(upper);
        status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_F(lower);
    } else {
        status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_C = upper;
        status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_C = lower;
    }
    const Class_HardModel &model = status_.HARDSTAT_MODEL;
    auto show = [&](bool enabled, QGroupBox *frame, QRadioButton *off, QRadioButton *on, QLabel *label,
                    QToolButton *up, QToolButton *down, std::optional<int> state, double value) {
        frame->setEnabled(enabled);
        for (QWidget *w : {static_cast<QWidget *>(off), static_cast<QWidget *>(on), static_cast<QWidget *>(label)})
            w->setEnabled(enabled);
        if (!enabled) {
            up->setEnabled(false);
            down->setEnabled(false);
            return;
        }
        const bool isOn = state == StatusCode::ON;
        (isOn ? on : off)->setChecked(true);
        up->setEnabled(isOn);
        down->setEnabled(isOn);
        // An enabled bound that is on shows its number and unit, for example "26" followed by the
        // unit caption. When it is off, the off caption is shown.
        label->setText(isOn ? FormatNumber(value, u"0") + UnitText() : Lang().Lang_OFF());
    };
    show(model.AlarmUpperDataNumber() > 0, upperFrame_, upperOff_, upperOn_, upperLabel_, upperUp_, upperDown_,
         status_.HARDSTAT_ALARM_UPPER_BOUND_STATUS, upper);
    show(model.AlarmLowerEnabled(), lowerFrame_, lowerOff_, lowerOn_, lowerLabel_, lowerUp_, lowerDown_,
         status_.HARDSTAT_ALARM_LOWER_BOUND_STATUS, lower);
    alarmFrame_->setEnabled(model.AlarmUpperDataNumber() > 0 || model.AlarmLowerDataNumber() > 0);
}

// A step of zero does nothing. The step function gets both bounds by pointer, along with the
// model's value limits and the minimum gap for the unit, and RefreshAlarm then rounds and redraws
// what it wrote back.
void RecStartForm::AlarmSpin(int value, AlarmStepFunction step)
{
    if (value == 0)
        return;
    // The bounds move in the unit shown; both may move, since they keep their gap.
    const int tempMode = GetTempMode();
    double upper = (tempMode == 1 ? status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_F() : status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_C)
                       .value_or(0);
    double lower = (tempMode == 1 ? status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_F() : status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_C)
                       .value_or(0);
    const Class_HardModel &m = status_.HARDSTAT_MODEL;
    step(&upper, &lower, value, m.MainValueUpperLimit(), m.MainValueLowerLimit(), AlarmMinGap(tempMode));
    if (tempMode == 1) {
        status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_F(upper);
        status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_F(lower);
    } else {
        status_.HARDSTAT_ALARM_UPPER_BOUND_VAL_C = upper;
        status_.HARDSTAT_ALARM_LOWER_BOUND_VAL_C = lower;
    }
    RefreshAlarm();
}

// The upper and lower arrows differ only in the step function they pass to AlarmSpin.
void RecStartForm::AlarmUpperSpin(int value)
{
    AlarmSpin(value, AlarmUpperStep);
}

void RecStartForm::AlarmLowerSpin(int value)
{
    AlarmSpin(value, AlarmLowerStep);
}

// When conversion changes a valid name, the cursor moves by the change in length. For example, a
// five-character entry converted to four characters with the cursor at 5 puts the cursor at 4,
// clamped to the new text. An invalid name shows a message and puts back the last name stored in
// status_, which stays unchanged.
void RecStartForm::RecognitionNameChanged(const QString &typed)
{
    // What an input method gives in full width becomes the half-width form the logger stores.
    const QString text = HalfWidthName(typed);
    if (text != typed && RecognitionNameValid(text)) {
        const int cursor = nameText_->cursorPosition() + static_cast<int>(text.size() - typed.size());
        nameText_->setText(text);
        nameText_->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(text.size())));
    }
    if (RecognitionNameValid(text)) {
        status_.HARDSTAT_RECOGNITION_NAME = text;
        return;
    }
    session_.UI().ShowMessage(RecognitionNameMessage(text), AppName());
    nameText_->setText(status_.INFOMATION_RECOGNITION_NAME());
}

// Turning reservation on picks a default date and the latest date allowed, both from a single
// reading of the clock.
void RecStartForm::ApplyReserveCheck()
{
    if (reserveCheck_->isChecked()) {
        settingMode_ = Reserve;
        reservePicture_->setEnabled(true);
        reserveUp_->setEnabled(true);
        reserveDown_->setEnabled(true);
        const double now = now_();
        reserveDate_ = DefaultReserveDate(now);
        reserveDateMax_ = LatestReserveDate(now);
        DrawReserveDate();
    } else {
        // Only Reserve falls back to StartNow. A single-setting mode is left as it is.
        if (settingMode_ == Reserve || settingMode_ == StartNow)
            settingMode_ = StartNow;
        reservePicture_->setEnabled(false);
        reserveUp_->setEnabled(false);
        reserveDown_->setEnabled(false);
        reservePicture_->update();
    }
    // Redraws the end date at once, since it depends on whether a reservation is set.
    ClockTick();
}

// The picture is enabled here as well, because DrawReserveDate is also called from Confirm after a
// failed check.
void RecStartForm::DrawReserveDate()
{
    reservePicture_->setEnabled(true);
    reservePicture_->SetDate(reserveDate_);
}

// The step works on the part selected in the picture. ReserveSpinStep may move to another part,
// which is given back to the picture.
void RecStartForm::ReserveDateSpin(int value)
{
    if (value == 0 || !reserveCheck_->isChecked())
        return;
    int part = reservePicture_->Part();
    reserveDate_ = ReserveSpinStep(reserveDate_, &part, value, EarliestReserveDate(now_()), reserveDateMax_);
    reservePicture_->SetPart(part);
    DrawReserveDate();
    ClockTick();
}

// Uses the reservation date only while the box is checked; otherwise the current time.
double RecStartForm::RecEndDate() const
{
    return RecordingSettings::RecEndDate(status_, reserveCheck_->isChecked(), reserveDate_, now_());
}

// The clock and the end date are drawn with the same pattern.
void RecStartForm::ClockTick()
{
    const QString pattern = Lang().LANG_0025();
    clockLabel_->setText(FormatDate(now_(), pattern));
    endDateLabel_->setText(FormatDate(RecEndDate(), pattern));
}

// Only whole numbers from -32768 to 32767 are accepted, and surrounding spaces are trimmed, so "
// 12 " stores 12. Anything else, such as 40000, keeps the previous count, and the box is rewritten
// with it.
void RecStartForm::ApplyBatteryCount()
{
    bool ok = false;
    const int n = batteryText_->text().trimmed().toInt(&ok);
    if (ok && n >= -32768 && n <= 32767)
        status_.INFOMATION_COUNT_OF_INTERNAL_BATTERY = n;
    batteryText_->setText(status_.INFOMATION_COUNT_OF_INTERNAL_BATTERY
                              ? QString::number(*status_.INFOMATION_COUNT_OF_INTERNAL_BATTERY) : QString());
}

// The whole status_ copy is stored before the job starts, so the job works from every edit made so
// far.
void RecStartForm::StartJobWith(int job)
{
    session_.SetSettingStatus(status_);
    session_.CommandZEB().StartJob(job);
}

// Ready means a connection exists, the bridge serial seen at the last reload is non-empty and
// still the same, and the command engine is idle with no jobs left.
bool RecStartForm::ShownLoggerReady() const
{
    const Form_CommandControl &engine = session_.CommandControl();
    return session_.GetDeviceConnected() == 1 && !bridgeSerial_.isEmpty()
        && session_.BridgeIdentity().SerialNumber == bridgeSerial_ && !engine.Running()
        && engine.NumberOfRemainder() == 0;
}

void RecStartForm::Confirm()
{
    // The logger may have been swapped, or a job started, while the dialog was open: the
    // dialog then shows what is attached now instead of writing the old settings to it.
    if (!ShownLoggerReady()) {
        DispHardStatus();
        return;
    }
    // Stored before the switch so that every job reads the edited status. The reservation path
    // stores it a second time after ApplyReservation.
    session_.SetSettingStatus(status_);
    int job = -1;
    switch (settingMode_) {
    case StartNow: job = JobNumber::RecStartJob; break;
    case Reserve: {
        const double now = now_();
        // The latest date is recomputed from the same reading of now, and focus returns to the
        // date.
        if (!ReserveDateValid(reserveDate_, now)) {
            // The entry stays as typed, for the user to correct against the range given.
            session_.UI().ShowMessage(ReserveFailureMessage(now), AppName());
            reserveDateMax_ = LatestReserveDate(now);
            DrawReserveDate();
            reservePicture_->setFocus(Qt::OtherFocusReason);
            return;
        }
        ApplyReservation(status_, reserveDate_);
        session_.SetSettingStatus(status_);
        job = JobNumber::ReserveJob;
        break;
    }
    case ClockMode: job = JobNumber::ClockSetJob; break;
    case RecoNameMode: job = JobNumber::RecoNameSetJob; break;
    case RecModeMode: job = JobNumber::RecModeSetJob; break;
    case AlarmMode: job = JobNumber::AlarmSetJob; break;
    case IntervalMode: job = JobNumber::IntervalSetJob; break;
    case MeasureModeMode: job = JobNumber::MeasureModeSetJob; break;
    default: break;
    }
    // The dialog closes before the job runs, so the job's messages come over the panel.
    if constexpr (!InspectionBuild)
        accept();
    // A mode that matches no case leaves job at -1, so nothing starts even though the dialog may
    // already have been accepted.
    if (job >= 0)
        session_.CommandZEB().StartJob(job);
}

// An unknown mode returns early and leaves the full dialog as it is. Otherwise only the chosen
// frame stays visible, OK takes the set caption, and settingMode_ makes Confirm start that
// setting's job.
void RecStartForm::ShowSingleSetting(int mode)
{
    const auto &lang = Lang();
    QGroupBox *shown = nullptr;
    QString caption;
    switch (mode) {
    case ClockMode: shown = clockFrame_; caption = lang.LANG_0091(); break;
    case RecoNameMode: shown = nameFrame_; caption = lang.LANG_0111(); break;
    case RecModeMode: shown = modeFrame_; caption = lang.LANG_0078(); break;
    case AlarmMode: shown = alarmFrame_; caption = lang.LANG_0034(); break;
    case IntervalMode: shown = intervalFrame_; caption = lang.LANG_0126(); break;
    case MeasureModeMode: shown = measureFrame_; caption = QStringLiteral("測定範囲設定"); break;
    default: return;
    }
    // commandPicture_ is not in this list, so the buttons stay visible.
    for (QWidget *w : {static_cast<QWidget *>(clockFrame_), static_cast<QWidget *>(nameFrame_),
                       static_cast<QWidget *>(modeFrame_), static_cast<QWidget *>(reserveFrame_),
                       static_cast<QWidget *>(intervalFrame_), static_cast<QWidget *>(alarmFrame_),
                       static_cast<QWidget *>(measureFrame_), static_cast<QWidget *>(batteryFrame_),
                       static_cast<QWidget *>(allInitButton_), static_cast<QWidget *>(correctionButton_)})
        w->setVisible(w == shown);
    setWindowTitle(caption);
    okButton_->setText(lang.LANG_0099());
    okButton_->setAccessibleName(lang.LANG_0099());
    settingMode_ = mode;
    // Centred: the frame above the buttons, the width of the small dialogs.
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->setColumnMinimumWidth(0, 0);
    grid->setColumnMinimumWidth(1, 0);
    grid->removeWidget(shown);
    grid->removeWidget(commandPicture_);
    grid->addWidget(shown, 0, 0, 1, 2);
    grid->addWidget(commandPicture_, 6, 0, 1, 2, Qt::AlignHCenter);
    // The width is the larger of 3780 twips and the frame's size hint plus 400 twips.
    setFixedWidth(std::max(TwipsX(this, 3780), shown->sizeHint().width() + TwipsX(this, 400)));
    adjustSize();
}

// A modal dialog on the stack, destroyed when exec returns.
static void OpenSingle(LoggerSession &session, QWidget *parent, int mode)
{
    RecStartForm form(session, parent);
    form.ShowSingleSetting(mode);
    form.exec();
}

// Each of these entry points opens the same dialog narrowed to one setting.
void RecStartForm::ClockSet(LoggerSession &session, QWidget *parent) { OpenSingle(session, parent, ClockMode); }
void RecStartForm::RecoNameSet(LoggerSession &session, QWidget *parent) { OpenSingle(session, parent, RecoNameMode); }
void RecStartForm::RecModeSet(LoggerSession &session, QWidget *parent) { OpenSingle(session, parent, RecModeMode); }
void RecStartForm::AlarmSet(LoggerSession &session, QWidget *parent) { OpenSingle(session, parent, AlarmMode); }
void RecStartForm::IntervalOnlySet(LoggerSession &session, QWidget *parent) { OpenSingle(session, parent, IntervalMode); }
void RecStartForm::MeasureModeSet(LoggerSession &session, QWidget *parent) { OpenSingle(session, parent, MeasureModeMode); }
