/*
 * Runs the print dialog: the user picks the graph or list printout, a record range, a printer or
 * the trailing PDF entry, and an editable information block, and the dialog shows a page estimate.
 * Both range drop-downs share one RecordRangeModel, and the progress bar is a
 * PrintProgressPicture. Prepare must run before exec: it stores the data and strips, fills the
 * printer list, and chooses the option, which also rebuilds the information text. The printer
 * choice sets printer_ and geometry_, and every estimate reads them. Print builds a PrintRequest
 * from the controls and runs it with callbacks that repaint the bar, process events and read
 * cancelRequested_; while printing_ is set, reject and closeEvent only raise that flag.
 */
#include "printing/print_out_form.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace printing {

// ---- RecordRangeModel ----------------------------------------------------------------

void RecordRangeModel::SetData(std::shared_ptr<Class_AllData> data)
{
    // The reset brackets make both combo boxes attached to this model drop their rows and ask
    // rowCount again; a null data pointer gives zero rows.
    beginResetModel();
    data_ = std::move(data);
    // count_ is cached here, so rowCount and data do not ask the data object for its size on every
    // call.
    count_ = data_ ? data_->size() : 0;
    endResetModel();
}

int RecordRangeModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : count_;
}

QVariant RecordRangeModel::data(const QModelIndex &index, int role) const
{
    if (!data_ || !index.isValid() || index.row() >= count_)
        return {};
    // The accessible role returns the same text as the display, so screen readers announce each
    // entry as it is shown.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    // Rows are 0-based and records are 1-based: row 4 shows "5 - " followed by record 5's date.
    const int record = index.row() + 1;
    return QString::number(record) + QStringLiteral(" - ") +
           FormatDate(data_->RecDate->ConvertedValue(record), u"yyyy/mm/dd hh:nn:ss");
}

// ---- PrintProgressPicture ------------------------------------------------------------

PrintProgressPicture::PrintProgressPicture(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(Lang().LANG_0073());
    setFont(UiFont(9));
}

void PrintProgressPicture::ShowPrintProgress(int percent)
{
    // repaint paints at once rather than queueing an update, because the printout runs on this
    // thread and only lets events through at its callbacks.
    percent_ = std::clamp(percent, 0, 100);
    repaint();
}

void PrintProgressPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The filled part is proportional to the clamped percent: a 200-pixel bar at 37% fills 74
    // pixels.
    const double fill = width() * percent_ / 100.0;
    p.fillRect(QRectF(0, 0, fill, height()), QColor(128, 128, 255));
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, Lang().LANG_0073() + QStringLiteral("  ") + QString::number(percent_) + u'%');
    p.setPen(palette().color(QPalette::Mid));
    // The -1 adjustment keeps the frame's right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace printing

using namespace printing;

namespace {

// The range lists open as a plain drop-down list: the style's popup mode, which lays the
// list over the box, measures every entry first (seconds on hundreds of thousands).
class DropDownListStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QGroupBox *Frame(const QString &title, QWidget *parent)
{
    // The group box's accessible name is its title, so each frame is announced by the caption it
    // shows.
    auto *box = new QGroupBox(title, parent);
    box->setAccessibleName(title);
    return box;
}

} // namespace

PrintOutForm::PrintOutForm(IUserInterface &ui, QWidget *parent) : QDialog(parent), ui_(ui)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("PrintOutForm"));
    setModal(true);
    setFont(UiFont(9));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(QApplication::windowIcon());

    // One model feeds both range boxes, so the records are loaded once per FillRangeLists, not
    // once per box.
    rangeModel_ = new RecordRangeModel(this);

    // The option frame: it hands over to the matching print frame at once, so it is never seen.
    selectFrame_ = Frame(lang.LANG_0072(), this);
    selectFrame_->setObjectName(QStringLiteral("PrintOutSelectFrame"));
    selectOption1_ = new QRadioButton(lang.LANG_0041(), selectFrame_);
    selectOption2_ = new QRadioButton(lang.LANG_0066(), selectFrame_);
    selectOption1_->setAccessibleName(lang.LANG_0041());
    selectOption2_->setAccessibleName(lang.LANG_0066());
    auto *selectLayout = new QHBoxLayout(selectFrame_);
    selectLayout->addWidget(selectOption1_);
    selectLayout->addWidget(selectOption2_);
    selectFrame_->hide();

    printFrame1_ = Frame(lang.LANG_0041(), this);
    printFrame1_->setObjectName(QStringLiteral("PrintFrame1"));
    graohPrintLabel_ = new QLabel(lang.LANG_0113(), printFrame1_);
    graohPrintLabel_->setObjectName(QStringLiteral("GraohPrintLabel"));
    graohPrintLabel_->setAccessibleName(lang.LANG_0113());
    auto *frame1Layout = new QVBoxLayout(printFrame1_);
    frame1Layout->addWidget(graohPrintLabel_);
    frame1Layout->addStretch();

    printFrame2_ = Frame(lang.LANG_0066(), this);
    printFrame2_->setObjectName(QStringLiteral("PrintFrame2"));
    listStartLabel_ = new QLabel(lang.LANG_0077(), printFrame2_);
    listEndLabel_ = new QLabel(lang.LANG_0093(), printFrame2_);
    // The proxy starts from the style the application is using, so the boxes look like the others
    // except for the popup mode. It is parented to the dialog because setStyle does not take
    // ownership of a style.
    auto *rangeStyle = new DropDownListStyle(QApplication::style()->name());
    rangeStyle->setParent(this);
    auto makeRangeCombo = [this, rangeStyle](const QString &name, const QString &accessible) {
        auto *combo = new QComboBox(printFrame2_);
        combo->setStyle(rangeStyle);
        combo->setObjectName(name);
        combo->setAccessibleName(accessible);
        combo->setModel(rangeModel_);
        // One row height for all entries and no measuring of every entry's width: the
        // popup and the box stay instant on hundreds of thousands of records.
        auto *view = new QListView(combo);
        view->setUniformItemSizes(true);
        combo->setView(view);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The box's width comes from this length of 28 characters rather than from the entries,
        // which are never measured.
        combo->setMinimumContentsLength(28);
        combo->setMaxVisibleItems(20);
        return combo;
    };
    listStartCombo_ = makeRangeCombo(QStringLiteral("ListStartCombo"), lang.LANG_0077());
    listEndCombo_ = makeRangeCombo(QStringLiteral("ListEndCombo"), lang.LANG_0093());
    listStartLabel_->setBuddy(listStartCombo_);
    listEndLabel_->setBuddy(listEndCombo_);
    listAllPageNumLabel_ = new QLabel(printFrame2_);
    listAllPageNumLabel_->setObjectName(QStringLiteral("ListAllPageNumLabel"));
    listAllPageNumLabel_->setAccessibleName(lang.LANG_0060());
    auto *frame2Layout = new QGridLayout(printFrame2_);
    frame2Layout->addWidget(listStartLabel_, 0, 0);
    frame2Layout->addWidget(listStartCombo_, 0, 1);
    frame2Layout->addWidget(listEndLabel_, 1, 0);
    frame2Layout->addWidget(listEndCombo_, 1, 1);
    frame2Layout->addWidget(listAllPageNumLabel_, 2, 1, Qt::AlignRight);
    frame2Layout->setColumnStretch(1, 1);

    printerFrame_ = Frame(lang.LANG_0059(), this);
    printerFrame_->setObjectName(QStringLiteral("PrinterFrame"));
    printerCombo_ = new QComboBox(printerFrame_);
    printerCombo_->setObjectName(QStringLiteral("PrinterCombo"));
    printerCombo_->setAccessibleName(lang.LANG_0059());
    auto *printerLayout = new QVBoxLayout(printerFrame_);
    printerLayout->addWidget(printerCombo_);

    infoFrame_ = Frame(lang.LANG_0049(), this);
    infoFrame_->setObjectName(QStringLiteral("InfoFrame"));
    infoCheck_ = new QCheckBox(lang.LANG_0120(), infoFrame_);
    infoCheck_->setObjectName(QStringLiteral("InfoCheck"));
    infoCheck_->setAccessibleName(lang.LANG_0120());
    infoText_ = new QPlainTextEdit(infoFrame_);
    infoText_->setObjectName(QStringLiteral("InfoText"));
    infoText_->setAccessibleName(lang.LANG_0049());
    infoText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    infoText_->setMinimumHeight(TwipsY(infoText_, 3000));
    auto *infoLayout = new QVBoxLayout(infoFrame_);
    infoLayout->addWidget(infoCheck_);
    infoLayout->addWidget(infoText_);

    progress_ = new printing::PrintProgressPicture(this);
    progress_->setObjectName(QStringLiteral("PrintProgressPicture"));
    progress_->setFixedHeight(TwipsY(progress_, 330));
    progress_->hide();

    okCommand_ = new QPushButton(lang.LANG_0071(), this);
    okCommand_->setObjectName(QStringLiteral("OKCommand"));
    okCommand_->setAccessibleName(lang.LANG_0071());
    okCommand_->setDefault(true);
    cancelCommand_ = new QPushButton(lang.LANG_Cancel(), this);
    cancelCommand_->setObjectName(QStringLiteral("CancelCommand"));
    cancelCommand_->setAccessibleName(lang.LANG_Cancel());
    for (QPushButton *b : {okCommand_, cancelCommand_})
        b->setMinimumSize(TwipsX(b, 1095), TwipsY(b, 420));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okCommand_);
    buttons->addWidget(cancelCommand_);

    auto *main = new QVBoxLayout(this);
    main->addWidget(selectFrame_);
    main->addWidget(printFrame1_);
    main->addWidget(printFrame2_);
    main->addWidget(printerFrame_);
    main->addWidget(infoFrame_, 1);
    main->addWidget(progress_);
    main->addLayout(buttons);
    setMinimumWidth(TwipsX(this, 8400));

    // toggled fires for the button turning off as well; acting only on "on" runs SelectOption once
    // per switch.
    connect(selectOption1_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SelectOption(1);
    });
    connect(selectOption2_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SelectOption(2);
    });
    connect(listStartCombo_, &QComboBox::currentIndexChanged, this, &PrintOutForm::StartChanged);
    connect(listEndCombo_, &QComboBox::currentIndexChanged, this, &PrintOutForm::EndChanged);
    connect(printerCombo_, &QComboBox::currentIndexChanged, this, &PrintOutForm::PrinterChanged);
    // The information lines count toward the page estimate, so switching the block on or off
    // recomputes it.
    connect(infoCheck_, &QCheckBox::toggled, this, [this](bool on) {
        infoText_->setEnabled(on);
        UpdateEstimate();
    });
    connect(infoText_, &QPlainTextEdit::textChanged, this, &PrintOutForm::UpdateEstimate);
    connect(okCommand_, &QPushButton::clicked, this, &PrintOutForm::Print);
    connect(cancelCommand_, &QPushButton::clicked, this, &PrintOutForm::reject);
}

PrintOutForm::~PrintOutForm() = default;

QString PrintOutForm::PdfPrinterName()
{
    return Lang().LANG_PdfPrinter();
}

void PrintOutForm::Prepare(int tab_num, std::vector<printing::GraphStrip> graph_strips, std::shared_ptr<Class_AllData> all_data)
{
    data_ = std::move(all_data);
    strips_ = std::move(graph_strips);
    progress_->hide();

    setWindowTitle(Lang().LANG_0071() + QStringLiteral("   (") + (data_ ? data_->GetDataFormCaption() : QString()) +
                   u')');
    {
        // Signals are blocked while the list is refilled, so PrinterChanged does not run for every
        // added item; it runs once at the end instead.
        const QSignalBlocker block(printerCombo_);
        printerCombo_->clear();
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        printerCombo_->addItems(printers);
        printerCombo_->addItem(PdfPrinterName());
        // The default printer is chosen when it is installed, otherwise the PDF entry: with
        // printers {A, B} and default B the index is 1, and with no matching default it is 2, the
        // PDF entry.
        const int current = printers.indexOf(QPrinterInfo::defaultPrinterName());
        printerCombo_->setCurrentIndex(current >= 0 ? current : printerCombo_->count() - 1);
    }
    infoCheck_->setChecked(true);
    infoText_->setEnabled(true);

    // Option 1 first, then the tab's option, as the opening always does.
    {
        // The blockers stop the toggled handlers from calling SelectOption a second time; it is
        // called explicitly just after.
        const QSignalBlocker block1(selectOption1_);
        const QSignalBlocker block2(selectOption2_);
        selectOption1_->setChecked(true);
    }
    SelectOption(1);
    if (tab_num == 2) {
        const QSignalBlocker block1(selectOption1_);
        const QSignalBlocker block2(selectOption2_);
        selectOption2_->setChecked(true);
    }
    // Only tab 2 switches to the list option, which fills the range lists; any other tab keeps the
    // graph option.
    if (tab_num == 2)
        SelectOption(2);
    // This runs last because the estimate it computes reads option_, the range boxes and the
    // information text set above.
    PrinterChanged();
}

void PrintOutForm::RecDataPrintOut(int tab_num, std::vector<printing::GraphStrip> graph_strips, std::shared_ptr<Class_AllData> all_data)
{
    Prepare(tab_num, std::move(graph_strips), std::move(all_data));
    exec();
}

QGroupBox *PrintOutForm::PrintFrame(int option) const
{
    // Any option other than 1 or 2 has no frame.
    return option == 1 ? printFrame1_ : option == 2 ? printFrame2_ : nullptr;
}

void PrintOutForm::SelectOption(int option)
{
    option_ = option;
    selectFrame_->hide();
    printFrame1_->setVisible(option == 1);
    printFrame2_->setVisible(option == 2);
    // The range boxes are refilled only for the list option. The graph option keeps them as they
    // are, which is -1 before the first fill.
    if (option == 2)
        FillRangeLists();
    // Replacing the text emits textChanged, which recomputes the page estimate.
    BuildInfoText();
}

void PrintOutForm::FillRangeLists()
{
    // The blockers keep StartChanged and EndChanged from rebuilding the information text mid-fill;
    // SelectOption rebuilds it afterwards.
    const QSignalBlocker blockStart(listStartCombo_);
    const QSignalBlocker blockEnd(listEndCombo_);
    rangeModel_->SetData(data_);
    const int count = rangeModel_->rowCount();
    listStartCombo_->setCurrentIndex(count > 0 ? 0 : -1);
    // The default range is the first 100 records at most: 250 records select indexes 0 to 99, 30
    // records select 0 to 29, and no records leave both boxes at -1.
    listEndCombo_->setCurrentIndex(count > 0 ? std::min(count, 100) - 1 : -1);
}

void PrintOutForm::SetupPage()
{
    // A null printer_ means the PDF entry is selected, so the A4 PDF geometry is used.
    geometry_ = printer_ ? MeasurePage(printer_.get()) : PdfPageGeometry();
}

void PrintOutForm::BuildInfoText()
{
    if (!data_)
        return;
    // Empty range boxes have index -1, which gives from and to of 0.
    const int from = listStartCombo_->currentIndex() + 1;
    const int to = listEndCombo_->currentIndex() + 1;
    // Replaces whatever was typed: the block always matches the chosen range.
    infoText_->setPlainText(printing::BuildInfoText(*data_, option_ == 1 ? PrintKind::Graph : PrintKind::List, from, to));
}

void PrintOutForm::UpdateEstimate()
{
    // Records count only for the list option with a start chosen: start index 9 and end index 19
    // give 11 records.
    const int records = option_ == 2 && listStartCombo_->currentIndex() >= 0
                            ? listEndCombo_->currentIndex() - listStartCombo_->currentIndex() + 1
                            : 0;
    // blockCount counts paragraphs, and a document always has at least one, so a checked but empty
    // block still counts one line.
    const int lines = infoCheck_->isChecked() ? infoText_->document()->blockCount() : 0;
    estimatedPages_ = 1;
    if (records > 0 && data_) {
        const int from = listStartCombo_->currentIndex() + 1;
        // The plan covers the same records that will be printed, so the estimate uses the
        // printout's own column widths: from 10 with 11 records plans records 10 to 20.
        estimatedPages_ = EstimateListPages(geometry_, PlanList(geometry_, *data_, from, from + records - 1), records, lines);
    } else {
        // The graph option and empty ranges are estimated from the information lines alone.
        estimatedPages_ = EstimatePages(geometry_, records, lines);
    }
    listAllPageNumLabel_->setText(Lang().LANG_0117() + u' ' + QString::number(estimatedPages_) + u' ' + Lang().LANG_0060());
}

void PrintOutForm::PrinterChanged()
{
    const QString name = printerCombo_->currentText();
    // The PDF entry is recognised only when it is also the last item, so an installed printer that
    // happens to share its name is still treated as a printer.
    if (name == PdfPrinterName() && printerCombo_->currentIndex() == printerCombo_->count() - 1) {
        printer_.reset();
    } else {
        // Each printer switch builds a fresh QPrinter, so geometry_ is measured on the device that
        // will print.
        printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    }
    SetupPage();
    UpdateEstimate();
}

bool PrintOutForm::SelectPrinter(const QString &name)
{
    // The PDF entry is always the last one, whatever the installed printers are called.
    const int index = name == PdfPrinterName() ? printerCombo_->count() - 1 : printerCombo_->findText(name);
    if (index < 0)
        return false;
    printerCombo_->setCurrentIndex(index);
    return true;
}

void PrintOutForm::StartChanged(int index)
{
    // coupling_ is set while one box moves the other, so the signal from that move does not
    // rebuild the text twice or bounce back.
    if (coupling_)
        return;
    // The range keeps start <= end: with the end at index 5, picking start 8 moves the end to 8 as
    // well.
    if (index > listEndCombo_->currentIndex()) {
        coupling_ = true;
        listEndCombo_->setCurrentIndex(index);
        coupling_ = false;
    }
    BuildInfoText();
}

void PrintOutForm::EndChanged(int index)
{
    if (coupling_)
        return;
    // A cleared end box (index -1) never drags the start along.
    if (index >= 0 && index < listStartCombo_->currentIndex()) {
        coupling_ = true;
        listStartCombo_->setCurrentIndex(index);
        coupling_ = false;
    }
    BuildInfoText();
}

QString PrintOutForm::AskPdfPath() const
{
    const QString suggested = data_ ? SuggestedFileName(*data_) : QString();
    // The suggested name is the data's suggested file name with ".pdf" appended, offered in the
    // data folder; an empty result means the user cancelled.
    QString path = ui_.AskSaveFileName(Lang().LANG_0071(), QStringLiteral("PDF (*.pdf)"), DataDirPath(),
                                       suggested + QStringLiteral(".pdf"));
    if (!path.isEmpty())
        path = ConfirmAppendedName(ui_, path, printing::WithPdfExtension(path));
    return path;
}

void PrintOutForm::SetControlsEnabled(bool enabled)
{
    // Disabling each frame disables the controls inside it. The option frame is left out because
    // it is never shown.
    for (QWidget *w : {static_cast<QWidget *>(printFrame1_), static_cast<QWidget *>(printFrame2_),
                       static_cast<QWidget *>(printerFrame_), static_cast<QWidget *>(infoFrame_),
                       static_cast<QWidget *>(okCommand_), static_cast<QWidget *>(cancelCommand_)})
        w->setEnabled(enabled);
    // After re-enabling, the text field follows the check box again, as the check box's handler
    // keeps it.
    if (enabled)
        infoText_->setEnabled(infoCheck_->isChecked());
}

void PrintOutForm::Print()
{
    // printing_ refuses a second run that a click could start while events are processed
    // mid-print.
    if (!data_ || printing_)
        return;
    const bool toPdf = !printer_;
    QString pdfPath;
    if (toPdf) {
        pdfPath = AskPdfPath();
        if (pdfPath.isEmpty())
            return; // cancelled: nothing printed, the dialog stays
    }

    PrintRequest request;
    request.kind = option_ == 1 ? PrintKind::Graph : PrintKind::List;
    request.printInfo = infoCheck_->isChecked();
    request.infoText = infoText_->toPlainText();
    // The range is taken from the boxes even for the graph printout; empty boxes give from and to
    // of 0.
    request.from = listStartCombo_->currentIndex() + 1;
    request.to = listEndCombo_->currentIndex() + 1;
    request.graphStrips = strips_;

    printing_ = true;
    cancelRequested_ = false;
    SetControlsEnabled(false);
    // A long list runs to thousands of pages: ｷｬﾝｾﾙ stays live and ends the run.
    cancelCommand_->setEnabled(true);
    // The device is measured again just before printing, and the estimate shown is refreshed from
    // it.
    SetupPage();
    UpdateEstimate();
    progress_->ShowPrintProgress(0);
    progress_->show();
    PrintCallbacks callbacks;
    callbacks.progress = [this](int percent) { progress_->ShowPrintProgress(percent); };
    // Processing events here lets a Cancel click or a window close reach reject or closeEvent,
    // which set the flag that the cancelled callback returns.
    callbacks.pendingEvents = [] { QCoreApplication::processEvents(); };
    callbacks.cancelled = [this] { return cancelRequested_; };

    bool ok = false;
    if (toPdf) {
        ok = PrintToPdfFile(pdfPath, *data_, request, callbacks);
    } else {
        printer_->setDocName(data_->GetDataFormCaption());
        // A run counts as successful only when PrintDocument succeeds and the printer is not left
        // in its error state afterwards.
        ok = PrintDocument(printer_.get(), *data_, request, callbacks) && printer_->printerState() != QPrinter::Error;
    }
    printing_ = false;
    if (ok) {
        // On success the dialog closes with Accepted, ending the exec started in RecDataPrintOut.
        accept();
        return;
    }
    if (cancelRequested_) {
        // Nothing was written (the PDF file is discarded, the printer's job aborted): back to
        // the dialog as it was before 印刷.
        progress_->hide();
        SetControlsEnabled(true);
        return;
    }
    // The job ended half-way: say so (and why, for a file) and let the user pick another
    // printer or file.
    progress_->hide();
    SetControlsEnabled(true);
    const QString failed = Lang().LANG_PrintFailed();
    // For a PDF file the message is built by WithWriteFailure from the failure text and the target
    // path; a printer failure shows the failure text alone.
    ui_.ShowMessage(toPdf ? WithWriteFailure(failed, pdfPath) : failed, AppName());
}

void PrintOutForm::reject()
{
    if (printing_) {
        cancelRequested_ = true; // the run stops at its next check and leaves nothing behind
        return;
    }
    QDialog::reject();
}

void PrintOutForm::closeEvent(QCloseEvent *e)
{
    // Closing the window mid-print is refused and treated as a cancel request; the dialog closes
    // only through a later, idle close.
    if (printing_) {
        cancelRequested_ = true;
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
