#pragma once
// The print dialog of a data set: the graph pictures or the record list, optionally with an
// editable information block, to an installed printer or to a PDF file.

#include "printing/print_layout.h"

#include <QAbstractListModel>
#include <QDialog>

#include <memory>
#include <vector>

class Class_AllData;
class IUserInterface;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace printing {

// The record range lists' entries ("12 - 2024/05/01 10:01:50"), formatted only when shown,
// so a list of 500,000 records opens at once.
class RecordRangeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit RecordRangeModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    void SetData(std::shared_ptr<Class_AllData> data);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<Class_AllData> data_;
    int count_ = 0;
};

// The bar drawn while printing: filled in RGB(128, 128, 255) up to the percentage, with
// "印刷中  N%" centred on it.
class PrintProgressPicture : public QWidget
{
    Q_OBJECT
public:
    explicit PrintProgressPicture(QWidget *parent = nullptr);
    void ShowPrintProgress(int percent);
    int Percent() const { return percent_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int percent_ = 0;
};

} // namespace printing

class PrintOutForm : public QDialog
{
    Q_OBJECT
public:
    // The name of the printer entry that prints to a PDF file (always the last entry); a name
    // of its own, so it never stands twice beside a print queue called "PDF".
    static QString PdfPrinterName();

    // `ui` asks for the PDF file's name and tells when printing failed; it must outlive the dialog.
    explicit PrintOutForm(IUserInterface &ui, QWidget *parent = nullptr);
    ~PrintOutForm() override;

    // Opens the dialog modally: tab_num 1 prints the graph pictures, 2 the list;
    // graph_strips holds one strip (a hidden one without a painter) per value series.
    void RecDataPrintOut(int tab_num, std::vector<printing::GraphStrip> graph_strips, std::shared_ptr<Class_AllData> all_data);
    // Everything RecDataPrintOut does before showing the dialog (tests and benchmarks).
    void Prepare(int tab_num, std::vector<printing::GraphStrip> graph_strips, std::shared_ptr<Class_AllData> all_data);

    // Selects the printer entry by its name; false when there is no such entry.
    bool SelectPrinter(const QString &name);
    int EstimatedPages() const { return estimatedPages_; }
    bool Printing() const { return printing_; }

    QGroupBox *PrintFrame(int option) const;
    QComboBox *ListStartCombo() const { return listStartCombo_; }
    QComboBox *ListEndCombo() const { return listEndCombo_; }
    QLabel *ListAllPageNumLabel() const { return listAllPageNumLabel_; }
    QComboBox *PrinterCombo() const { return printerCombo_; }
    QCheckBox *InfoCheck() const { return infoCheck_; }
    QPlainTextEdit *InfoText() const { return infoText_; }
    printing::PrintProgressPicture *PrintProgressPicture() const { return progress_; }
    QPushButton *OKCommand() const { return okCommand_; }
    QPushButton *CancelCommand() const { return cancelCommand_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void SelectOption(int option);
    void FillRangeLists();
    void SetupPage();
    void BuildInfoText();
    void UpdateEstimate();
    void PrinterChanged();
    void StartChanged(int index);
    void EndChanged(int index);
    void Print();
    QString AskPdfPath() const;
    void SetControlsEnabled(bool enabled);

    IUserInterface &ui_;
    std::shared_ptr<Class_AllData> data_;
    std::vector<printing::GraphStrip> strips_;
    int option_ = 2;
    std::unique_ptr<QPrinter> printer_;
    printing::PageGeometry geometry_;
    int estimatedPages_ = 1;
    bool printing_ = false;
    bool cancelRequested_ = false; // ｷｬﾝｾﾙ (or closing) while printing
    bool coupling_ = false;

    printing::RecordRangeModel *rangeModel_ = nullptr;
    QGroupBox *selectFrame_ = nullptr;
    QRadioButton *selectOption1_ = nullptr;
    QRadioButton *selectOption2_ = nullptr;
    QGroupBox *printFrame1_ = nullptr;
    QGroupBox *printFrame2_ = nullptr;
    QLabel *graohPrintLabel_ = nullptr;
    QLabel *listStartLabel_ = nullptr;
    QComboBox *listStartCombo_ = nullptr;
    QLabel *listEndLabel_ = nullptr;
    QComboBox *listEndCombo_ = nullptr;
    QLabel *listAllPageNumLabel_ = nullptr;
    QGroupBox *printerFrame_ = nullptr;
    QComboBox *printerCombo_ = nullptr;
    QGroupBox *infoFrame_ = nullptr;
    QCheckBox *infoCheck_ = nullptr;
    QPlainTextEdit *infoText_ = nullptr;
    printing::PrintProgressPicture *progress_ = nullptr;
    QPushButton *okCommand_ = nullptr;
    QPushButton *cancelCommand_ = nullptr;
};
