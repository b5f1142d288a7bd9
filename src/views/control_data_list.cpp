/*
 * Shows a data set as a table without copying any rows: the model reads each cell from the set
 * when the view asks, using the series, digit formats and titles captured when the set is bound.
 * Rows are 0-based and records 1-based; RecordAt reverses the mapping in descending order, so
 * reversing only remaps the persistent indexes. The control builds the view, binds the model,
 * listens to the set's DataAdded so CatchUp inserts the new rows, and sizes the columns. The order
 * is reversed by a click on the first header, by Ctrl+R or by the list's context menu.
 */
#include "views/control_data_list.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "views/ui_metrics.h"

#include <QHBoxLayout>
#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTableView>

#include <algorithm>

// ---- Model ----

DataListModel::DataListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Both header pictures are drawn once, at 12 logical pixels.
    ascendingPicture_ = Control_DataList::OrderPicture(false, 12);
    descendingPicture_ = Control_DataList::OrderPicture(true, 12);
}

void DataListModel::SetData(std::shared_ptr<Class_AllData> data)
{
    // Everything is replaced inside one reset; columns are number, date, one per series, then
    // remarks, and the order goes back to ascending.
    beginResetModel();
    data_ = std::move(data);
    series_.clear();
    formats_.clear();
    titles_.clear();
    descending_ = false;
    rows_ = 0;
    if (data_) {
        const auto &lang = Lang();
        dateFormat_ = lang.LANG_0025();
        titles_ << lang.Lang_REC_NUMBER_NAME() << lang.Lang_REC_DATE_NAME();
        for (int i = 1; i <= data_->DataValueCount(); ++i) {
            auto s = data_->DataValue(i);
            titles_ << s->SUB_DATA_KIND().DisplayTitle();
            // The format is fixed while the set is bound; a scaling change binds again.
            formats_.push_back(s->DigitFormat());
            series_.push_back(std::move(s));
        }
        titles_ << lang.Lang_REMARKS_NAME();
        // A snapshot of the record count; later records appear only through CatchUp.
        rows_ = data_->size();
    }
    endResetModel();
}

void DataListModel::CatchUp()
{
    if (!data_)
        return;
    const int total = data_->size();
    // Only growth is handled; a set that did not grow leaves the rows as they are.
    if (total <= rows_)
        return;
    const int added = total - rows_;
    // Descending order shows the newest record first, so new rows go on top.
    if (descending_)
        beginInsertRows({}, 0, added - 1);
    else
        beginInsertRows({}, rows_, total - 1);
    rows_ = total;
    endInsertRows();
}

void DataListModel::SetDescending(bool descending)
{
    if (descending == descending_)
        return;
    // Only the persistent indexes (the selection, the current row) move; rows are mapped.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(rows_ - 1 - i.row(), i.column());
    descending_ = descending;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the first header changes, for its order picture.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int DataListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no item has children.
    return parent.isValid() ? 0 : rows_;
}

int DataListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant DataListModel::data(const QModelIndex &index, int role) const
{
    // Rows past rows_ are not shown until CatchUp inserts them.
    if (!data_ || !index.isValid() || index.row() >= rows_)
        return {};
    const int column = index.column();
    const int valueCount = static_cast<int>(series_.size());
    if (role == Qt::TextAlignmentRole) {
        // The number and series columns are right-aligned; date and remarks are left-aligned.
        const bool number = column == 0 || (column >= 2 && column < 2 + valueCount);
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const int r = RecordAt(index.row());
    if (column == 0)
        return QString::number(r);
    if (column == 1)
        return FormatDate(data_->RecDate->BaseValue(r), dateFormat_);
    if (column < 2 + valueCount) {
        const Class_OneData &s = *series_[static_cast<std::size_t>(column - 2)];
        // A series shorter than the record count, or a missing value, gives an empty cell.
        if (r > s.size() || s.IsMissing(r))
            return QString();
        return FormatNumber(s.ConvertedValue(r), formats_[static_cast<std::size_t>(column - 2)]);
    }
    if (column == 2 + valueCount)
        return data_->Reference(r);
    return {};
}

QVariant DataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has titles.
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size())
        return {};
    if (role == Qt::DisplayRole)
        return titles_[section];
    if (role == Qt::DecorationRole && section == 0)
        return descending_ ? descendingPicture_ : ascendingPicture_;
    return {};
}

// ---- Control ----

Control_DataList::Control_DataList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Control_DataList1"));
    setAccessibleName(Lang().LANG_0070());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("DataListView"));
    view_->setAccessibleName(Lang().LANG_0070());
    model_ = new DataListModel(this);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->setShowGrid(true);
    view_->setAlternatingRowColors(true);
    // The selection keeps its colour when the list loses the focus.
    QPalette pal = view_->palette();
    // The active highlight colours are copied into the inactive group.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    view_->setPalette(pal);
    // Fixed row heights: the view never measures rows, so half a million cost nothing.
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line plus 4 pixels per row.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setSectionsClickable(true);
    // The remarks column takes what is left, so no empty band remains on the right.
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->setSortingEnabled(false);
    layout->addWidget(view_);
    // Only a click on the first section reverses the order.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &Control_DataList::HeaderClicked);
    // The header is reached by the mouse only: the same reversal from the keyboard, and in
    // the list's context menu (menu key, Shift+F10).
    auto *reverse = new QAction(QStringLiteral("並び順を逆にする"), view_);
    reverse->setObjectName(QStringLiteral("ReverseOrderAction"));
    reverse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The shortcut works only while the table has the focus; with ActionsContextMenu, the view's
    // actions make up its context menu.
    reverse->setShortcutContext(Qt::WidgetShortcut);
    connect(reverse, &QAction::triggered, this, &Control_DataList::ReverseOrder);
    view_->addAction(reverse);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Control_DataList::SetData(std::shared_ptr<Class_AllData> data)
{
    // Dropped first so a previous set no longer feeds this model.
    if (addedConnection_)
        disconnect(addedConnection_);
    // Kept before the move, because the shared pointer is handed to the model.
    Class_AllData *raw = data.get();
    model_->SetData(std::move(data));
    if (raw)
        addedConnection_ = connect(raw, &Class_AllData::DataAdded, this,
                                   [this](const Class_AllData *added) { AllData_DataAdded(added); });
    auto *header = view_->horizontalHeader();
    const int columns = model_->columnCount();
    // The date column is at least as wide as a whole date in the view's font (with the cell's
    // margins), so no date is cut to an ellipsis whatever the font's digits measure.
    const int dateWidth = view_->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) +
                          2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 8;
    for (int c = 0; c < columns; ++c) {
        double twips = 1000;
        if (c == 1 || c == columns - 1)
            twips = 2000;
        // 1000 twips for most columns, 2000 for the date and remarks columns; the date column
        // takes whichever is wider, so 133 pixels against a date width of 150 gives 150.
        header->resizeSection(c, c == 1 ? std::max(TwipsX(this, twips), dateWidth) : TwipsX(this, twips));
    }
}

void Control_DataList::AllData_DataAdded(const Class_AllData *)
{
    model_->CatchUp();
}

double Control_DataList::DataSettingProgressRatio() const
{
    const auto &data = model_->AllData();
    if (!data)
        return 0;
    const int size = data->size();
    if (size < 1)
        return 100;
    // 50 rows of 200 records gives 25; the result never goes above 100.
    return std::min(100.0, 100.0 * model_->rowCount() / size);
}

void Control_DataList::ReverseOrder()
{
    model_->SetDescending(!model_->Descending());
}

void Control_DataList::HeaderClicked(int section)
{
    if (section == 0)
        ReverseOrder();
}

QPixmap Control_DataList::OrderPicture(bool descending, int size)
{
    const qreal ratio = 2;
    // Drawn at twice the size with a device pixel ratio of 2, so it stays sharp on high-density
    // screens.
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    // A 20% margin: at size 12, the descending triangle's base runs from (2.4, 3.6) to (9.6, 3.6),
    // with its tip at (6, 9.6).
    const qreal m = size * 0.2;
    QPainterPath path;
    if (descending) {
        path.moveTo(m, size * 0.3);
        path.lineTo(size - m, size * 0.3);
        path.lineTo(size / 2.0, size * 0.8);
    } else {
        path.moveTo(m, size * 0.7);
        path.lineTo(size - m, size * 0.7);
        path.lineTo(size / 2.0, size * 0.2);
    }
    path.closeSubpath();
    p.drawPath(path);
    return pm;
}
