#pragma once
// The statistics page of a data window: one column per value series, one row per figure
// (最高 ... 範囲内). It follows a growing set record by record; the texts are only rebuilt
// while the page is shown, so a hidden page costs a real-time reading next to nothing.

#include "data/series_statistics.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <vector>

class Class_AllData;

class DataStatisticsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Columns for the set's series and their row texts (an empty set of rows when none).
    void SetTexts(QStringList titles, std::vector<QList<StatisticsRow>> columns);
    // Replaces the texts of columns of the same shape (no reset: the view keeps its place).
    void UpdateTexts(std::vector<QList<StatisticsRow>> columns);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList titles_;
    std::vector<QList<StatisticsRow>> columns_;
};

class Control_DataStatistics : public QWidget
{
    Q_OBJECT
public:
    explicit Control_DataStatistics(QWidget *parent = nullptr);

    // Binds the set with the limits of each series and the activation energy, computes
    // everything once and follows the set's DataAdded from then on.
    void SetData(std::shared_ptr<Class_AllData> data, const std::vector<SeriesLimits> &limits,
                 double activationEnergyKJ);
    // Takes the records added since the last call.
    void AllData_DataAdded();
    // The figures of series `index` (1-based) as they stand.
    SeriesStatistics Statistics(int index) const { return statistics_.Series(index); }

    QTableView *StatisticsView() const { return view_; }
    DataStatisticsModel *Model() const { return model_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::vector<QList<StatisticsRow>> Texts() const;
    // Rebuilds the texts now when shown, else when the page is next shown.
    void Refresh();

    std::shared_ptr<Class_AllData> data_;
    DataSetStatistics statistics_;
    QTableView *view_ = nullptr;
    DataStatisticsModel *model_ = nullptr;
    QMetaObject::Connection addedConnection_;
    bool stale_ = false;
};
