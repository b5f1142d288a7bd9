#pragma once
// The "上限・下限" dialog of a data window: an upper and a lower limit for each value series,
// each of which can be off, the delay and hysteresis of its alarm in real-time runs, and the
// activation energy of the mean kinetic temperature.

#include "data/series_alarm.h"
#include "data/series_limits.h"

#include <QDialog>

#include <vector>

class Class_AllData;
class IUserInterface;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class Form_Limits : public QDialog
{
    Q_OBJECT
public:
    // Filled from `limits` (one per series of the set) and `activationEnergyKJ`; a refused
    // OK is explained through `ui`.
    Form_Limits(IUserInterface &ui, const Class_AllData &data, const std::vector<SeriesLimits> &limits,
                double activationEnergyKJ, QWidget *parent = nullptr);

    // The limits and the energy as the fields give them.
    std::vector<SeriesLimits> Limits() const;
    // The delay and hysteresis of each series' alarm (filled from the stored ones of its kind).
    std::vector<AlarmSettings> Alarms() const;
    double ActivationEnergy() const;

    // The fields of series `index` (1-based).
    QCheckBox *UpperCheck(int index) const { return Row(index).upperCheck; }
    QDoubleSpinBox *UpperValue(int index) const { return Row(index).upperValue; }
    QCheckBox *LowerCheck(int index) const { return Row(index).lowerCheck; }
    QDoubleSpinBox *LowerValue(int index) const { return Row(index).lowerValue; }
    // Seconds a value must stay beyond a limit before its alarm starts.
    QDoubleSpinBox *DelayValue(int index) const { return Row(index).delayValue; }
    QDoubleSpinBox *HysteresisValue(int index) const { return Row(index).hysteresisValue; }
    // Null when the set has no temperature series.
    QDoubleSpinBox *EnergyValue() const { return energy_; }
    QPushButton *OKCommand() const { return ok_; }
    QPushButton *CancelCommand() const { return cancel_; }

    // OK: refused with a message while a lower limit is above its upper one.
    void accept() override;

private:
    struct SeriesRow {
        QCheckBox *upperCheck = nullptr;
        QDoubleSpinBox *upperValue = nullptr;
        QCheckBox *lowerCheck = nullptr;
        QDoubleSpinBox *lowerValue = nullptr;
        QDoubleSpinBox *delayValue = nullptr;
        QDoubleSpinBox *hysteresisValue = nullptr;
    };
    const SeriesRow &Row(int index) const;

    IUserInterface &ui_;
    std::vector<SeriesRow> rows_;
    QDoubleSpinBox *energy_ = nullptr;
    double energyGiven_ = 0;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
