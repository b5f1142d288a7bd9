#pragma once
// The list page of a data window: one row per record (number, date, one column per value
// series, alarm remarks). The table reads the data set directly; nothing is copied per row,
// so binding is instant whatever the size and the list grows as the set raises DataAdded.

#include <QAbstractTableModel>
#include <QPixmap>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <vector>

class Class_AllData;
class Class_OneData;

// The rows of a data set, in ascending or descending record order (a reversed index
// mapping, so changing the order costs nothing).
class DataListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataListModel(QObject *parent = nullptr);

    // Binds the set (null unbinds): all its records become rows, in ascending order.
    void SetData(std::shared_ptr<Class_AllData> data);
    const std::shared_ptr<Class_AllData> &AllData() const { return data_; }
    // Appends the rows of records added to the set since the last call.
    void CatchUp();
    bool Descending() const { return descending_; }
    void SetDescending(bool descending);
    // The record shown in a row (0-based row, 1-based record).
    int RecordAt(int row) const { return descending_ ? rows_ - row : row + 1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<Class_AllData> data_;
    std::vector<std::shared_ptr<Class_OneData>> series_;
    std::vector<QString> formats_;
    QStringList titles_;
    QString dateFormat_;
    int rows_ = 0;
    bool descending_ = false;
    QPixmap ascendingPicture_;
    QPixmap descendingPicture_;
};

class Control_DataList : public QWidget
{
    Q_OBJECT
public:
    explicit Control_DataList(QWidget *parent = nullptr);

    // Binds the set (columns, rows in ascending order) and follows its DataAdded.
    void SetData(std::shared_ptr<Class_AllData> data);
    const std::shared_ptr<Class_AllData> &AllData() const { return model_->AllData(); }
    // Appends the rows of every record added since the last call, whatever `added` holds.
    void AllData_DataAdded(const Class_AllData *added = nullptr);
    // Fill progress in percent: 0 without a set, rows / records otherwise (100 for an empty set).
    double DataSettingProgressRatio() const;
    // Reverses the record order (what a click on the first column's header does).
    void ReverseOrder();
    bool Descending() const { return model_->Descending(); }

    QTableView *DataListView() const { return view_; }
    DataListModel *Model() const { return model_; }

    // The two header pictures: ascending and descending order.
    static QPixmap OrderPicture(bool descending, int size);

private:
    void HeaderClicked(int section);

    QTableView *view_ = nullptr;
    DataListModel *model_ = nullptr;
    QMetaObject::Connection addedConnection_;
};
