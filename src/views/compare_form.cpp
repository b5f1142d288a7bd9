/*
 * Holds a list of loggers, the options read from the window's edits and the last comparison
 * result, and keeps the graph, legend, table and summary in step with them. SetLoggers and
 * OpenFiles replace the loggers, rebuild the series box and legend, hand the loggers to the graph
 * and preset the period edits to the loggers' common span. Recompute then reads the edits, runs
 * CompareLoggers and fills the problem line, table and summary from the result. Printing and PDF
 * saving use only the last result and the options it was computed with, so their buttons are
 * disabled whenever the settings cannot be read or the comparison failed. busy_ stops a recompute,
 * print or save from starting while a dialog or another of them is running.
 */
#include "views/compare_form.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "printing/comparison_report.h"
#include "printing/graph_print_strips.h"
#include "views/control_compare_graph.h"
#include "views/graph_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A button of the time axis: caption or icon, a tooltip and an accessible name, repeating
// while held.
QPushButton *AxisButton(QWidget *parent, const QString &caption, const QString &what)
{
    auto *b = new QPushButton(caption, parent);
    b->setToolTip(what);
    b->setAccessibleName(what);
    // Holding the button repeats its click after 500 ms and then every 50 ms, so the time axis
    // keeps zooming or scrolling while the button is held.
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(500);
    b->setAutoRepeatInterval(50);
    return b;
}

// A 14 by 14 pixel square of the colour with a one-pixel black outline along its edge pixels, used
// for the legend and the table's number column.
QIcon Swatch(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

// The edit's date-time as the program's day number; an empty result is passed straight into
// ReadOptions, which leaves that end of the period unset.
std::optional<double> DayOf(const QDateTimeEdit *edit)
{
    return DayNumberFromDateTime(edit->dateTime());
}

} // namespace

// Qt::Window makes the form a top-level window even when it has a parent.
CompareForm::CompareForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("比較表示 - ") + AppName());
    setAccessibleName(QStringLiteral("比較表示"));
    resize(1280, 900);

    auto *root = new QVBoxLayout(this);

    // Settings: series, limits, settle time and period.
    auto *settings = new QGridLayout;
    root->addLayout(settings);
    // setBuddy lets the mnemonic in the label's text (the letter after &) move focus to the
    // control beside it.
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    seriesBox_ = new QComboBox(this);
    seriesBox_->setAccessibleName(QStringLiteral("比較する系列"));
    lowEdit_ = new QLineEdit(this);
    lowEdit_->setAccessibleName(Lang().LANG_STAT_LOWER());
    // An empty limit means no limit: ReadOptions resets the limit when the trimmed text is empty,
    // so the placeholder shows the "off" text.
    lowEdit_->setPlaceholderText(Lang().LANG_STAT_OFF());
    highEdit_ = new QLineEdit(this);
    highEdit_->setAccessibleName(Lang().LANG_STAT_UPPER());
    highEdit_->setPlaceholderText(Lang().LANG_STAT_OFF());
    settleEdit_ = new QLineEdit(this);
    settleEdit_->setAccessibleName(QStringLiteral("安定待ち時間"));
    // Whatever is typed is parsed by ParseDurationSeconds in ReadOptions; text it cannot parse
    // blocks the recompute with a message.
    settleEdit_->setPlaceholderText(QStringLiteral("30m, 2h, 30分"));
    settleEdit_->setToolTip(QStringLiteral("期間の始めから除く時間 (30m, 2h, 90s, 30分, 2時間)"));
    fromCheck_ = new QCheckBox(QStringLiteral("開始(&F)"), this);
    fromCheck_->setAccessibleName(QStringLiteral("開始を指定"));
    fromEdit_ = new QDateTimeEdit(this);
    fromEdit_->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    fromEdit_->setAccessibleName(QStringLiteral("開始日時"));
    // The date edits stay disabled until their check box is ticked, and ReadOptions ignores an
    // edit whose box is unticked.
    fromEdit_->setEnabled(false);
    toCheck_ = new QCheckBox(QStringLiteral("終了(&T)"), this);
    toCheck_->setAccessibleName(QStringLiteral("終了を指定"));
    toEdit_ = new QDateTimeEdit(this);
    toEdit_->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    toEdit_->setAccessibleName(QStringLiteral("終了日時"));
    toEdit_->setEnabled(false);
    auto *addButton = new QPushButton(QStringLiteral("ファイル追加(&A)..."), this);
    addButton->setAccessibleName(QStringLiteral("ファイル追加"));
    printButton_ = new QPushButton(QStringLiteral("印刷(&P)..."), this);
    printButton_->setAccessibleName(QStringLiteral("報告を印刷"));
    pdfButton_ = new QPushButton(QStringLiteral("PDF保存(&D)..."), this);
    pdfButton_->setAccessibleName(QStringLiteral("報告をPDFに保存"));
    pdfButton_->setObjectName(QStringLiteral("CompareReportPdf"));

    settings->addWidget(label(QStringLiteral("系列(&S)"), seriesBox_), 0, 0);
    settings->addWidget(seriesBox_, 0, 1);
    settings->addWidget(label(Lang().LANG_STAT_LOWER() + QStringLiteral("(&L)"), lowEdit_), 0, 2);
    settings->addWidget(lowEdit_, 0, 3);
    settings->addWidget(label(Lang().LANG_STAT_UPPER() + QStringLiteral("(&H)"), highEdit_), 0, 4);
    settings->addWidget(highEdit_, 0, 5);
    settings->addWidget(label(QStringLiteral("安定待ち(&W)"), settleEdit_), 0, 6);
    settings->addWidget(settleEdit_, 0, 7);
    settings->addWidget(fromCheck_, 1, 0);
    settings->addWidget(fromEdit_, 1, 1);
    settings->addWidget(toCheck_, 1, 2);
    settings->addWidget(toEdit_, 1, 3);
    settings->addWidget(addButton, 1, 5);
    settings->addWidget(printButton_, 1, 6);
    settings->addWidget(pdfButton_, 1, 7);
    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #c00000"));
    problem_->setAccessibleName(QStringLiteral("設定の問題"));
    problem_->setObjectName(QStringLiteral("CompareProblem"));
    root->addWidget(problem_);
    // Hidden until ShowProblem is given non-empty text.
    problem_->hide();

    // Graph with its navigation and the legend beside it; the table below.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    // Stretch 1 gives the splitter all the height the settings rows and problem line do not need.
    root->addWidget(splitter, 1);
    auto *top = new QWidget(splitter);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *graphColumn = new QVBoxLayout;
    topLayout->addLayout(graphColumn, 1);
    graph_ = new Control_CompareGraph(top);
    graph_->setMinimumHeight(260);
    graphColumn->addWidget(graph_, 1);
    auto *nav = new QHBoxLayout;
    graphColumn->addLayout(nav);
    readOut_ = new QLabel(top);
    readOut_->setAccessibleName(QStringLiteral("ポインタ位置の値"));
    readOut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readOut_->setWordWrap(true);
    nav->addWidget(readOut_, 1);
    QPushButton *zoomIn = AxisButton(top, QStringLiteral("+"), QStringLiteral("時間軸の拡大"));
    QPushButton *zoomOut = AxisButton(top, QStringLiteral("-"), QStringLiteral("時間軸の縮小"));
    QPushButton *left = AxisButton(top, QString(), QStringLiteral("前の時間へ"));
    left->setIcon(GraphIcon(GraphIconKind::Left));
    QPushButton *right = AxisButton(top, QString(), QStringLiteral("後の時間へ"));
    right->setIcon(GraphIcon(GraphIconKind::Right));
    auto *fit = new QPushButton(Lang().LANG_0102(), top);
    fit->setAccessibleName(QStringLiteral("全体を表示"));
    fit->setToolTip(QStringLiteral("全体を表示"));
    auto *period = new QPushButton(QStringLiteral("比較期間"), top);
    period->setAccessibleName(QStringLiteral("比較期間を表示"));
    period->setToolTip(QStringLiteral("比較期間を表示"));
    for (QPushButton *b : {zoomIn, zoomOut, left, right, fit, period})
        nav->addWidget(b);
    connect(zoomIn, &QPushButton::clicked, graph_, &Control_CompareGraph::DateZoomInOperation);
    connect(zoomOut, &QPushButton::clicked, graph_, &Control_CompareGraph::DateZoomOutOperation);
    connect(left, &QPushButton::clicked, graph_, &Control_CompareGraph::DateLeftOperation);
    connect(right, &QPushButton::clicked, graph_, &Control_CompareGraph::DateRightOperation);
    connect(fit, &QPushButton::clicked, graph_, &Control_CompareGraph::FitOperation);
    // The comparison period is only shown when the last comparison succeeded; otherwise the click
    // does nothing.
    connect(period, &QPushButton::clicked, this, [this] {
        if (result_.ok())
            graph_->ShowPeriod(result_.from, result_.to);
    });

    legend_ = new QListWidget(top);
    legend_->setAccessibleName(QStringLiteral("凡例"));
    legend_->setMaximumWidth(300);
    legend_->setMinimumWidth(200);
    topLayout->addWidget(legend_);
    // Row i of the legend is logger i, because FillLegend adds one item per logger in the order of
    // loggers_. FillLegend blocks signals, so only the user's ticks reach this handler.
    connect(legend_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        graph_->SetLoggerShown(legend_->row(item), item->checkState() == Qt::Checked);
    });

    auto *bottom = new QWidget(splitter);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(bottom);
    table_->setAccessibleName(QStringLiteral("ロガーごとの値"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    bottomLayout->addWidget(table_, 1);
    summary_ = new QLabel(bottom);
    summary_->setAccessibleName(QStringLiteral("ホットスポット、コールドスポットと最大差"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottomLayout->addWidget(summary_);
    // The graph takes three fifths of the splitter's height and the table two fifths.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    connect(graph_, &Control_CompareGraph::PointerTime, this, &CompareForm::ShowReadOut);
    connect(addButton, &QPushButton::clicked, this, &CompareForm::AddFilesOperation);
    connect(printButton_, &QPushButton::clicked, this, &CompareForm::PrintOperation);
    connect(pdfButton_, &QPushButton::clicked, this, &CompareForm::PdfOperation);
    // The limits and settle time recompute on editingFinished (Enter or focus leaving the edit),
    // not on each keystroke.
    for (QLineEdit *edit : {lowEdit_, highEdit_, settleEdit_})
        connect(edit, &QLineEdit::editingFinished, this, [this] { Recompute(); });
    connect(seriesBox_, &QComboBox::activated, this, [this] {
        // Another series: other strips lead, and the limits of the last one do not apply.
        options_.series = ComparisonSeries::FromText(seriesBox_->currentData().toString());
        lowEdit_->clear();
        highEdit_->clear();
        // The graph is rebuilt so the new series' strip comes first, with no limits; Recompute
        // then passes the limits read from the now empty edits.
        graph_->SetLoggers(loggers_, options_.series, {});
        Recompute();
    });
    connect(fromCheck_, &QCheckBox::toggled, this, [this](bool on) {
        fromEdit_->setEnabled(on);
        Recompute();
    });
    connect(toCheck_, &QCheckBox::toggled, this, [this](bool on) {
        toEdit_->setEnabled(on);
        Recompute();
    });
    connect(fromEdit_, &QDateTimeEdit::editingFinished, this, [this] { Recompute(); });
    connect(toEdit_, &QDateTimeEdit::editingFinished, this, [this] { Recompute(); });
}

CompareForm::~CompareForm() = default;

// The order matters: the series box must be refilled before options_.series is read from it, and
// the graph must get the loggers before FillLegend, whose swatch colours depend on
// graph_->LoggerCount().
void CompareForm::SetLoggers(std::vector<ComparisonInput> loggers)
{
    loggers_ = std::move(loggers);
    FillSeriesBox();
    options_.series = ComparisonSeries::FromText(seriesBox_->currentData().toString());
    graph_->SetLoggers(loggers_, options_.series, {});
    FillLegend();
    // The period starts as the loggers' common one.
    if (!loggers_.empty()) {
        // The common period is the latest first record and the earliest last record of the loggers
        // that have records. For example, loggers spanning days 10.0 to 20.0 and 12.0 to 25.0 give
        // 12.0 to 20.0. Records are numbered from 1. When every logger is empty, both ends stay 0.
        double from = 0, to = 0;
        bool first = true;
        for (const ComparisonInput &in : loggers_) {
            if (in.data->size() == 0)
                continue;
            const double a = in.data->RecDate->ConvertedValue(1), b = in.data->RecDate->ConvertedValue(in.data->size());
            from = first ? a : std::max(from, a);
            to = first ? b : std::min(to, b);
            first = false;
        }
        // The edits are preset even when their check boxes are unticked; the values only take
        // effect once a box is ticked.
        fromEdit_->setDateTime(DateTimeFromDayNumber(from));
        toEdit_->setDateTime(DateTimeFromDayNumber(to));
    }
    Recompute();
}

bool CompareForm::OpenFiles(const QStringList &paths)
{
    // The files are added to a copy of the current loggers, so the window's loggers change only
    // once the copy holds two or more.
    std::vector<ComparisonInput> loggers = loggers_;
    QStringList failed;
    for (const QString &path : paths) {
        DataFileError error = DataFileError::None;
        qint64 line = 0;
        std::shared_ptr<Class_AllData> set = ReadDataFile(path, &error, &line);
        if (!set) {
            // Unreadable files are collected with the reason and line from ReadDataFile and
            // reported together in one warning after the loop.
            failed << QFileInfo(path).fileName() + QStringLiteral(": ") + DataFileErrorText(error, line);
            continue;
        }
        // Each logger is named by the set's recognition name.
        loggers.push_back({set, path, set->HardStatus.INFOMATION_RECOGNITION_NAME()});
    }
    if (!failed.isEmpty())
        QMessageBox::warning(this, AppName(), Lang().LANG_0057() + u'\n' + failed.join(u'\n'));
    // The count includes the loggers already shown, so adding a single file to two shown loggers
    // succeeds. The information message only appears when no file failed, because the warning
    // above already explains why fewer loaded.
    if (loggers.size() < 2) {
        if (failed.isEmpty())
            QMessageBox::information(this, AppName(), QStringLiteral("比較するには2つ以上のファイルを選んでください。"));
        return false;
    }
    SetLoggers(std::move(loggers));
    return true;
}

void CompareForm::AddFilesOperation()
{
    // busy_ is set while the file dialog runs its own event loop, so an editingFinished arriving
    // then (focus leaving an edit) does not start Recompute, which returns at once while busy_ is
    // set.
    if (busy_)
        return;
    busy_ = true;
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, QStringLiteral("比較するファイル"), DataDirPath(), Lang().LANG_0016());
    busy_ = false;
    // A cancelled dialog returns an empty list and nothing changes.
    if (!paths.isEmpty())
        OpenFiles(paths);
}

void CompareForm::FillSeriesBox()
{
    // The current key is remembered so the same series is selected again after the rebuild; if it
    // is gone, the first entry is selected.
    const QString current = seriesBox_->currentData().toString();
    seriesBox_->clear();
    // A caption and key are added only when at least one logger has the series, and findData
    // prevents a second entry when several loggers share a title.
    auto add = [this](const QString &caption, const QString &key) {
        ComparisonSeries series = ComparisonSeries::FromText(key);
        for (const ComparisonInput &in : loggers_)
            if (FindComparisonSeries(*in.data, series) != 0) {
                if (seriesBox_->findData(key) < 0)
                    seriesBox_->addItem(caption, key);
                return;
            }
    };
    add(QStringLiteral("温度"), QStringLiteral("temperature"));
    add(QStringLiteral("湿度"), QStringLiteral("humidity"));
    add(QStringLiteral("露点"), QStringLiteral("dewpoint"));
    for (const ComparisonInput &in : loggers_)
        for (int i = 1; i <= in.data->DataValueCount(); ++i) {
            const QString title = in.data->DataValue(i)->SUB_DATA_KIND().title_();
            const ComparisonSeries byTitle{ComparisonSeries::Title, title};
            // Series of the three kinds are already there under their kind.
            bool named = false;
            for (auto kind : {ComparisonSeries::Temperature, ComparisonSeries::Humidity, ComparisonSeries::DewPoint})
                named = named || FindComparisonSeries(*in.data, {kind, {}}) == i;
            if (!named)
                add(title, title);
        }
    const int again = seriesBox_->findData(current);
    seriesBox_->setCurrentIndex(again >= 0 ? again : 0);
}

void CompareForm::FillLegend()
{
    // Without the blocker, each setCheckState below would emit itemChanged and call
    // SetLoggerShown. All items start checked, matching the graph's shown flags, which SetLoggers
    // resets to all shown.
    const QSignalBlocker block(legend_);
    legend_->clear();
    for (std::size_t i = 0; i < loggers_.size(); ++i) {
        auto *item = new QListWidgetItem(Swatch(Control_CompareGraph::LoggerColour(static_cast<int>(i), graph_->LoggerCount())),
                                         LoggerLabel(loggers_[i]), legend_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
        item->setToolTip(QFileInfo(loggers_[i].file).absoluteFilePath());
    }
}

// Fills options and returns true, or stops at the first problem with its message in why. Options
// may then be half filled, but Recompute discards them in that case.
bool CompareForm::ReadOptions(ComparisonOptions *options, QString *why) const
{
    options->series = ComparisonSeries::FromText(seriesBox_->currentData().toString());
    // Read again on each recompute, so a changed setting takes effect at the next one.
    options->activationEnergyKJ = LoadActivationEnergy();
    auto number = [&](QLineEdit *edit, std::optional<double> *out, const QString &name) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty()) {
            out->reset();
            return true;
        }
        bool ok = false;
        const double v = text.toDouble(&ok);
        // Text that does not parse, or parses to an infinite or NaN value, is rejected rather than
        // treated as no limit.
        if (!ok || !std::isfinite(v)) {
            *why = name + QStringLiteral("は数値で入力してください。");
            return false;
        }
        *out = v;
        return true;
    };
    if (!number(lowEdit_, &options->limits.low, Lang().LANG_STAT_LOWER()) ||
        !number(highEdit_, &options->limits.high, Lang().LANG_STAT_UPPER()))
        return false;
    // Equal limits are allowed; only a lower limit above the upper one is rejected, for example 8
    // against 2.
    if (options->limits.low && options->limits.high && *options->limits.low > *options->limits.high) {
        *why = QStringLiteral("下限が上限より上です。");
        return false;
    }
    options->settleSeconds = 0;
    if (!settleEdit_->text().trimmed().isEmpty()) {
        const std::optional<double> settle = ParseDurationSeconds(settleEdit_->text());
        if (!settle) {
            *why = QStringLiteral("安定待ち時間は 30m, 2h, 90s, 30分, 2時間 のように入力してください。");
            return false;
        }
        options->settleSeconds = *settle;
    }
    // An unticked end leaves that side of the period open for CompareLoggers.
    options->from = fromCheck_->isChecked() ? DayOf(fromEdit_) : std::nullopt;
    options->to = toCheck_->isChecked() ? DayOf(toEdit_) : std::nullopt;
    return true;
}

void CompareForm::ShowProblem(const QString &text)
{
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

bool CompareForm::Recompute()
{
    // With fewer than two loggers nothing is computed and the window keeps its current state.
    if (busy_ || loggers_.size() < 2)
        return false;
    ComparisonOptions options;
    QString why;
    if (!ReadOptions(&options, &why)) {
        ShowProblem(why);
        // The table stays as it was, but no report is printed for settings not in force.
        printButton_->setEnabled(false);
        pdfButton_->setEnabled(false);
        return false;
    }
    busy_ = true;
    // options_ is only replaced once the settings read cleanly, so print, PDF and the read-out
    // always use the settings of the result shown.
    options_ = options;
    result_ = CompareLoggers(loggers_, options_);
    graph_->SetLimits(options_.limits);
    QString problem;
    // failedLogger is an index into loggers_, or negative when the failure names no logger; it
    // supplies the name in the messages below.
    const QString who = result_.failedLogger >= 0 ? LoggerLabel(loggers_[static_cast<std::size_t>(result_.failedLogger)])
                                                  : QString();
    switch (result_.failure) {
    case ComparisonResult::None:
        break;
    case ComparisonResult::TooFew:
        problem = QStringLiteral("比較するには2つ以上のロガーが必要です。");
        break;
    case ComparisonResult::NoSeries:
        problem = who + QStringLiteral(" には比較する系列がありません。");
        break;
    case ComparisonResult::NoRecords:
        problem = who + QStringLiteral(" には記録がありません。");
        break;
    case ComparisonResult::NoCommonPeriod:
        problem = QStringLiteral("ロガーに共通の期間がありません。");
        break;
    }
    // On success the problem text is empty, which hides the problem line.
    ShowProblem(problem);
    FillTable();
    printButton_->setEnabled(result_.ok());
    pdfButton_->setEnabled(result_.ok());
    busy_ = false;
    return result_.ok();
}

void CompareForm::FillTable()
{
    // On failure only the rows and the summary are cleared; the columns and their headers remain.
    if (!result_.ok()) {
        table_->setRowCount(0);
        summary_->clear();
        return;
    }
    // Row r describes logger r: the swatch below uses r as the logger index, as the legend and
    // graph do.
    const ComparisonTable t = ComparisonTableText(loggers_, result_);
    table_->setColumnCount(static_cast<int>(t.titles.size()));
    table_->setHorizontalHeaderLabels(t.titles);
    table_->setRowCount(static_cast<int>(t.rows.size()));
    for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
        const QStringList &row = t.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < row.size(); ++c) {
            auto *item = new QTableWidgetItem(row.at(c));
            // Numeric columns are right-aligned so their digits line up.
            if (c == ComparisonTable::Number || c == ComparisonTable::Count || c == ComparisonTable::Min ||
                c == ComparisonTable::Max || c == ComparisonTable::Mean || c == ComparisonTable::Mkt ||
                c == ComparisonTable::Within)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == ComparisonTable::Number)
                item->setIcon(Swatch(Control_CompareGraph::LoggerColour(r, graph_->LoggerCount())));
            // The hot spot in red, the cold spot in blue; a failed logger's verdict in red.
            if (r == result_.hot && (c == ComparisonTable::Max || c == ComparisonTable::Spot))
                item->setForeground(QColor(200, 0, 0));
            if (r == result_.cold && (c == ComparisonTable::Min || c == ComparisonTable::Spot))
                item->setForeground(QColor(0, 70, 220));
            if (c == ComparisonTable::Pass && !result_.loggers[static_cast<std::size_t>(r)].pass)
                item->setForeground(QColor(200, 0, 0));
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    // The first head line is dropped; the rest and the summary lines are each joined with four
    // spaces onto one line.
    summary_->setText(ComparisonHeadLines(result_, options_.limits).mid(1).join(QStringLiteral("    ")) + u'\n' +
                      ComparisonSummaryLines(loggers_, result_).join(QStringLiteral("    ")));
}

// Moves the graph's cursor line and writes the time and every shown logger's value at that time;
// an empty time, sent when the pointer leaves the graph, clears the read-out.
void CompareForm::ShowReadOut(std::optional<double> time)
{
    graph_->SetCursorTime(time);
    if (!time) {
        readOut_->clear();
        return;
    }
    QStringList parts{FormatDate(*time, Lang().LANG_0025())};
    const int code = result_.kindCode;
    for (std::size_t i = 0; i < loggers_.size(); ++i) {
        // Loggers without the compared series (index 0) or hidden in the legend are left out of
        // the read-out.
        const int series = FindComparisonSeries(*loggers_[i].data, options_.series);
        if (series == 0 || !graph_->LoggerShown(static_cast<int>(i)))
            continue;
        // Values are given in the result's kind, so a °F logger reads in the unit of the
        // comparison; when the result has no kind (code 0), the logger's own kind is used.
        const std::optional<double> v = ValueInEffect(loggers_[i], series, code ? code : loggers_[i].data->DataValue(series)->SUB_DATA_KIND().value_(), *time);
        // A logger without a name is shown by its 1-based number, as in the table.
        const QString name = loggers_[i].name.isEmpty() ? QString::number(i + 1) : loggers_[i].name;
        parts << name + QStringLiteral(": ") +
                     (v ? FormatNumber(*v, loggers_[i].data->DataValue(series)->DigitFormat()) : QStringLiteral("-"));
    }
    readOut_->setText(parts.join(QStringLiteral("   ")));
}

bool CompareForm::SaveReportPdf(const QString &path, QString *reason)
{
    // Without a valid result the reason is the result's own error text; reason may be null.
    if (!result_.ok()) {
        if (reason)
            *reason = result_.error;
        return false;
    }
    // The report's graph strips are taken from the graph as it stands, with the limits in force.
    return printing::PrintComparisonReportToPdf(path, loggers_, result_, options_.limits, CompareGraphPrintStrips(*graph_),
                                                reason);
}

void CompareForm::PdfOperation()
{
    // busy_ keeps Recompute from running while the save dialog's event loop is active; a cancelled
    // dialog returns an empty path and saves nothing.
    if (busy_ || !result_.ok())
        return;
    busy_ = true;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("報告をPDFに保存"), DataDirPath(),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty()) {
        QString reason;
        if (!SaveReportPdf(path, &reason))
            QMessageBox::warning(this, AppName(), QStringLiteral("PDFを保存できませんでした。\n") + reason);
    }
    busy_ = false;
}

void CompareForm::PrintOperation()
{
    if (busy_ || !result_.ok())
        return;
    busy_ = true;
    // Printing happens only when the dialog is accepted; a cancelled dialog prints nothing and
    // shows no message.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted &&
        !printing::PrintComparisonReport(&printer, loggers_, result_, options_.limits, CompareGraphPrintStrips(*graph_)))
        QMessageBox::warning(this, AppName(), QStringLiteral("印刷できませんでした。"));
    busy_ = false;
}
