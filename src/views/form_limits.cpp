/*
 * Builds the limits dialog as a grid with one row per series of the set. Each row holds an upper
 * and a lower limit, each with a check box that enables its spin box, then the alarm delay and
 * hysteresis of the series' kind. An activation-energy field is added below only when some series
 * is of a temperature kind; otherwise ActivationEnergy returns the value the constructor was
 * given. Limits and Alarms read the rows back in series order, so entry i-1 of each vector belongs
 * to series i. accept commits half-typed spin text, then refuses to close while any lower limit
 * exceeds its upper one.
 */
#include "views/form_limits.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "data/series_statistics.h"
#include "views/ui_metrics.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace {

// Wide enough for every kind and every scaled unit (scaled values stop at ±100000).
constexpr double kLimitRange = 100000;

// The name serves as both object name and accessible name. Keyboard tracking is off, so a typed
// value is only taken on Enter or focus loss, which is why accept calls interpretText.
QDoubleSpinBox *LimitSpin(const QString &name, int decimals, double value, QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setAccessibleName(name);
    spin->setRange(-kLimitRange, kLimitRange);
    spin->setDecimals(decimals);
    // The value is set after the range and decimals, so it is clamped and rounded to them at once:
    // with 1 decimal, 12.34 becomes 12.3.
    spin->setValue(value);
    spin->setKeyboardTracking(false);
    return spin;
}

} // namespace

Form_Limits::Form_Limits(IUserInterface &ui, const Class_AllData &data,
                         const std::vector<SeriesLimits> &limits, double activationEnergyKJ, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui_(ui), energyGiven_(activationEnergyKJ)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("Form_Limits"));
    setWindowTitle(lang.LANG_LIMITS_TITLE());
    setAccessibleName(lang.LANG_LIMITS_TITLE());
    setFont(UiFont(9));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(TwipsX(this, 120));
    bool temperature = false;
    // Series are numbered from 1 in the data set, while their grid rows start at 0.
    for (int i = 1; i <= data.DataValueCount(); ++i) {
        const Class_OneData &series = *data.DataValue(i);
        const QString title = series.SUB_DATA_KIND().DisplayTitle();
        // A `limits` vector shorter than the series count gives the remaining series a default
        // SeriesLimits.
        const SeriesLimits l = i <= static_cast<int>(limits.size()) ? limits[static_cast<std::size_t>(i - 1)]
                                                                     : SeriesLimits{};
        temperature = temperature || IsTemperatureKind(series.SUB_DATA_KIND().value_());
        // The series' minimum digit is negated into a decimal count: a minimum digit of -2 gives 2
        // decimals.
        const int decimals = -series.MinimumDigit();
        // A limit that is off starts from the series' own extreme, a sensible place to begin.
        const bool any = series.size() > 0;
        // Rounding outward puts the starting limit just beyond the data: a maximum of 23.4 starts
        // the upper field at 24, and a minimum of 18.7 starts the lower field at 18. An empty
        // series starts both at 0.
        const double top = any ? std::ceil(series.ConvertedMaxValue()) : 0;
        const double bottom = any ? std::floor(series.ConvertedMinValue()) : 0;

        SeriesRow row;
        auto *label = new QLabel(title, this);
        row.upperCheck = new QCheckBox(lang.LANG_STAT_UPPER(), this);
        row.upperCheck->setAccessibleName(title + u' ' + lang.LANG_STAT_UPPER());
        row.upperValue = LimitSpin(title + u' ' + lang.LANG_STAT_UPPER(), decimals, l.high.value_or(top), this);
        row.lowerCheck = new QCheckBox(lang.LANG_STAT_LOWER(), this);
        row.lowerCheck->setAccessibleName(title + u' ' + lang.LANG_STAT_LOWER());
        row.lowerValue = LimitSpin(title + u' ' + lang.LANG_STAT_LOWER(), decimals, l.low.value_or(bottom), this);
        // A check box starts ticked only when that limit is set, and its spin box follows its
        // state from then on.
        for (auto [check, spin, on] : {std::tuple{row.upperCheck, row.upperValue, l.high.has_value()},
                                       std::tuple{row.lowerCheck, row.lowerValue, l.low.has_value()}}) {
            check->setChecked(on);
            spin->setEnabled(on);
            connect(check, &QCheckBox::toggled, spin, &QWidget::setEnabled);
        }
        // Delay and hysteresis come from the stored alarm settings of the series' kind, not from
        // `limits`.
        const AlarmSettings alarm = LoadAlarmSettings(series.SUB_DATA_KIND());
        row.delayValue = LimitSpin(title + QStringLiteral(" アラーム遅延"), 0, alarm.delaySeconds, this);
        // These narrower ranges replace LimitSpin's range and clamp the loaded value: the delay
        // runs from 0 to 604800 seconds (7 days), and the hysteresis cannot be negative.
        row.delayValue->setRange(0, 7 * 86400);
        row.delayValue->setSuffix(QStringLiteral(" 秒"));
        row.delayValue->setToolTip(QStringLiteral("限度を超えたままこの時間が過ぎるとアラームになります"));
        row.hysteresisValue = LimitSpin(title + QStringLiteral(" ヒステリシス"), decimals, alarm.hysteresis, this);
        row.hysteresisValue->setRange(0, kLimitRange);
        row.hysteresisValue->setToolTip(QStringLiteral("限度よりこの幅だけ内側に戻るとアラームが終わります"));
        auto *delayLabel = new QLabel(QStringLiteral("遅延"), this);
        delayLabel->setBuddy(row.delayValue);
        auto *hysteresisLabel = new QLabel(QStringLiteral("ヒステリシス"), this);
        hysteresisLabel->setBuddy(row.hysteresisValue);
        grid->addWidget(delayLabel, i - 1, 5);
        grid->addWidget(row.delayValue, i - 1, 6);
        grid->addWidget(hysteresisLabel, i - 1, 7);
        grid->addWidget(row.hysteresisValue, i - 1, 8);
        // The series label's mnemonic moves focus to the upper-limit check box, the row's first
        // field.
        label->setBuddy(row.upperCheck);
        grid->addWidget(label, i - 1, 0);
        grid->addWidget(row.upperCheck, i - 1, 1);
        grid->addWidget(row.upperValue, i - 1, 2);
        grid->addWidget(row.lowerCheck, i - 1, 3);
        grid->addWidget(row.lowerValue, i - 1, 4);
        rows_.push_back(row);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    if (temperature) {
        auto *energyRow = new QHBoxLayout;
        auto *label = new QLabel(lang.LANG_LIMITS_ENERGY(), this);
        energy_ = new QDoubleSpinBox(this);
        energy_->setObjectName(QStringLiteral("ActivationEnergy"));
        energy_->setAccessibleName(lang.LANG_LIMITS_ENERGY());
        energy_->setRange(1, 1000);
        energy_->setDecimals(3);
        energy_->setSuffix(QStringLiteral(" kJ/mol"));
        energy_->setValue(activationEnergyKJ);
        label->setBuddy(energy_);
        energyRow->addWidget(label);
        energyRow->addWidget(energy_);
        energyRow->addStretch(1);
        layout->addSpacing(TwipsY(this, 120));
        layout->addLayout(energyRow);
    }
    layout->addSpacing(TwipsY(this, 120));
    layout->addLayout(OkCancelRow(lang.LANG_OK(), &ok_, &cancel_, this));
    connect(ok_, &QPushButton::clicked, this, &Form_Limits::accept);
    connect(cancel_, &QPushButton::clicked, this, &Form_Limits::reject);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

const Form_Limits::SeriesRow &Form_Limits::Row(int index) const
{
    // An index outside 1..rows_.size() yields a shared empty row, so accessors such as
    // UpperCheck(0) return null instead of reading past the vector.
    static const SeriesRow none;
    return index >= 1 && index <= static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(index - 1)] : none;
}

// A side whose box is unchecked stays empty, whatever its spin box shows.
std::vector<SeriesLimits> Form_Limits::Limits() const
{
    std::vector<SeriesLimits> out;
    for (const SeriesRow &r : rows_) {
        SeriesLimits l;
        if (r.upperCheck->isChecked())
            l.high = r.upperValue->value();
        if (r.lowerCheck->isChecked())
            l.low = r.lowerValue->value();
        out.push_back(l);
    }
    return out;
}

std::vector<AlarmSettings> Form_Limits::Alarms() const
{
    std::vector<AlarmSettings> out;
    for (const SeriesRow &r : rows_)
        out.push_back(AlarmSettings{r.delayValue->value(), r.hysteresisValue->value()});
    return out;
}

double Form_Limits::ActivationEnergy() const
{
    // energy_ exists only for sets with a temperature series; without it, the energy passed in is
    // returned unchanged.
    return energy_ ? energy_->value() : energyGiven_;
}

void Form_Limits::accept()
{
    for (const SeriesRow &r : rows_) {
        // A value typed but not yet confirmed counts as entered.
        r.upperValue->interpretText();
        r.lowerValue->interpretText();
        r.delayValue->interpretText();
        r.hysteresisValue->interpretText();
    }
    // index counts from 1 to match Row. For example, a third series with lower 30 and upper 25
    // shows the message, focuses row 3's lower field and leaves the dialog open.
    int index = 0;
    for (const SeriesLimits &l : Limits()) {
        ++index;
        if (l.low && l.high && *l.low > *l.high) {
            ui_.ShowMessage(Lang().LANG_LIMITS_ORDER(), AppName());
            Row(index).lowerValue->setFocus();
            return;
        }
    }
    QDialog::accept();
}
