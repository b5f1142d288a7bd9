/*
 * Shows per-series statistics in a table: one column per value series and StatisticsRow::Count
 * rows of figures. The control owns a DataSetStatistics, which is reset with the limits and
 * activation energy when a set is bound and updated on each DataAdded. Refresh turns it into texts
 * through StatisticsRows only while the page is visible; otherwise it marks the texts stale, and
 * showEvent rebuilds them. The model swaps texts with a reset when the column count changes, and
 * otherwise with a single dataChanged, so the view keeps its scroll position and selection.
 */
#include "views/control_data_statistics.h"

#include "app/lang.h"
#include "data/all_data.h"

#include <QHBoxLayout>
#include <QHeaderView>

void DataStatisticsModel::SetTexts(QStringList titles, std::vector<QList<StatisticsRow>> columns)
{
    beginResetModel();
    titles_ = std::move(titles);
    columns_ = std::move(columns);
    endResetModel();
}

void DataStatisticsModel::UpdateTexts(std::vector<QList<StatisticsRow>> columns)
{
    // A different column count needs a reset; the old titles are kept.
    if (columns.size() != columns_.size()) {
        SetTexts(titles_, std::move(columns));
        return;
    }
    columns_ = std::move(columns);
    if (!columns_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int DataStatisticsModel::rowCount(const QModelIndex &parent) const
{
    // No rows at all while there are no columns.
    return parent.isValid() || columns_.empty() ? 0 : StatisticsRow::Count;
}

int DataStatisticsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataStatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount() || index.row() >= rowCount())
        return {};
    const StatisticsRow &row = columns_[static_cast<std::size_t>(index.column())][index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.value;
    return {};
}

QVariant DataStatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return titles_.value(section);
    if (columns_.empty() || section < 0 || section >= StatisticsRow::Count)
        return {};
    // Row labels come from the first column, since all columns share them.
    return columns_.front()[section].label;
}

Control_DataStatistics::Control_DataStatistics(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Control_DataStatistics1"));
    setAccessibleName(Lang().LANG_STAT_TAB());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("DataStatisticsView"));
    view_->setAccessibleName(Lang().LANG_STAT_TAB());
    model_ = new DataStatisticsModel(this);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(true);
    // Room between the columns: the cells hold several figures each.
    view_->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 8px; }"));
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->verticalHeader()->setHighlightSections(false);
    layout->addWidget(view_);
}

void Control_DataStatistics::SetData(std::shared_ptr<Class_AllData> data, const std::vector<SeriesLimits> &limits,
                                     double activationEnergyKJ)
{
    // Dropped first so a previous set no longer updates these statistics.
    if (addedConnection_)
        disconnect(addedConnection_);
    data_ = std::move(data);
    QStringList titles;
    if (data_) {
        statistics_.Reset(*data_, limits, activationEnergyKJ);
        for (int i = 1; i <= data_->DataValueCount(); ++i)
            titles << data_->DataValue(i)->SUB_DATA_KIND().DisplayTitle();
        addedConnection_ = connect(data_.get(), &Class_AllData::DataAdded, this, [this] { AllData_DataAdded(); });
    } else {
        // Without a set the statistics are cleared and the model gets no columns.
        statistics_ = {};
    }
    model_->SetTexts(titles, Texts());
    // The texts were just built, so nothing is pending.
    stale_ = false;
}

void Control_DataStatistics::AllData_DataAdded()
{
    if (!data_)
        return;
    statistics_.Update(*data_);
    Refresh();
}

std::vector<QList<StatisticsRow>> Control_DataStatistics::Texts() const
{
    std::vector<QList<StatisticsRow>> columns;
    if (!data_)
        return columns;
    for (int i = 1; i <= statistics_.SeriesCount(); ++i)
        columns.push_back(StatisticsRows(statistics_.Series(i), *data_, i));
    return columns;
}

void Control_DataStatistics::Refresh()
{
    // A hidden page only records that its texts are out of date.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    model_->UpdateTexts(Texts());
}

void Control_DataStatistics::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Catches up on changes that arrived while the page was hidden.
    if (stale_)
        Refresh();
}
