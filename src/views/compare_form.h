#pragma once
// The comparison window (ファイル > 比較表示...): several loggers' data sets in one graph with
// one curve per logger, a legend with a switch per logger, the time under the pointer with
// every logger's value, the table of the loggers' figures with the hot and cold spot and the
// spread, the limits, period and settle time, and the printed mapping report.

#include "data/logger_comparison.h"

#include <QWidget>

#include <optional>
#include <vector>

class Control_CompareGraph;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class CompareForm : public QWidget
{
    Q_OBJECT
public:
    explicit CompareForm(QWidget *parent = nullptr);
    ~CompareForm() override;

    // Compares these loggers (at least two), in this order.
    void SetLoggers(std::vector<ComparisonInput> loggers);
    // Reads the files (values as stored) and compares them; false, with a message naming each
    // file that could not be read, when fewer than two could.
    bool OpenFiles(const QStringList &paths);
    // Adds files chosen in the open dialog.
    void AddFilesOperation();

    // Recomputes from the window's settings; false with the reason shown when they are wrong
    // or the loggers have no common period.
    bool Recompute();
    const ComparisonResult &Result() const { return result_; }
    const ComparisonOptions &Options() const { return options_; }
    const std::vector<ComparisonInput> &Loggers() const { return loggers_; }

    // Writes the mapping report to a PDF file; false with the reason.
    bool SaveReportPdf(const QString &path, QString *reason);
    void PrintOperation();
    void PdfOperation();
    // The read-out for the time `time` (day number), as the pointer shows it.
    void ShowReadOut(std::optional<double> time);

    // The controls, for tests and assistive tools.
    Control_CompareGraph *Graph() const { return graph_; }
    QListWidget *Legend() const { return legend_; }
    QTableWidget *Table() const { return table_; }
    QLabel *ReadOut() const { return readOut_; }
    QLabel *Summary() const { return summary_; }
    QComboBox *SeriesBox() const { return seriesBox_; }
    QLineEdit *LowEdit() const { return lowEdit_; }
    QLineEdit *HighEdit() const { return highEdit_; }
    QLineEdit *SettleEdit() const { return settleEdit_; }
    QCheckBox *FromCheck() const { return fromCheck_; }
    QDateTimeEdit *FromEdit() const { return fromEdit_; }
    QCheckBox *ToCheck() const { return toCheck_; }
    QDateTimeEdit *ToEdit() const { return toEdit_; }

private:
    void FillSeriesBox();
    void FillLegend();
    void FillTable();
    bool ReadOptions(ComparisonOptions *options, QString *why) const;
    void ShowProblem(const QString &text);

    std::vector<ComparisonInput> loggers_;
    ComparisonOptions options_;
    ComparisonResult result_;
    bool busy_ = false;

    Control_CompareGraph *graph_ = nullptr;
    QListWidget *legend_ = nullptr;
    QTableWidget *table_ = nullptr;
    QLabel *readOut_ = nullptr;
    QLabel *summary_ = nullptr;
    QLabel *problem_ = nullptr;
    QComboBox *seriesBox_ = nullptr;
    QLineEdit *lowEdit_ = nullptr;
    QLineEdit *highEdit_ = nullptr;
    QLineEdit *settleEdit_ = nullptr;
    QCheckBox *fromCheck_ = nullptr;
    QDateTimeEdit *fromEdit_ = nullptr;
    QCheckBox *toCheck_ = nullptr;
    QDateTimeEdit *toEdit_ = nullptr;
    QPushButton *printButton_ = nullptr;
    QPushButton *pdfButton_ = nullptr;
};
