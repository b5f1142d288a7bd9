/*
 * Builds the inspection build's correction dialogs, compiled only when VN480_INSPECTION_BUILD is
 * set. FormCorrectionSet edits values_, its own copy of the correction set taken from a status
 * copy, shown as a slope box and an intercept box per row. Leaving a box or pressing Enter in it
 * parses the box into values_ and redraws every box. Default and batch input change values_ and
 * redraw; Set applies every box once more and hands values_ to the correction job. The batch
 * dialog only collects cleaned text; parsing it into the set happens in ApplyBatchText.
 */
#include "operations/form_correction_set.h"

#if VN480_INSPECTION_BUILD

#include "app/app_common.h"
#include "app/user_interface.h"
#include "device/command_zeb02001.h"
#include "device/correction_input.h"
#include "device/logger_session.h"
#include "views/ui_metrics.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CorrectionInput;

Form_CorrectionValueBatchInput::Form_CorrectionValueBatchInput(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("一括入力"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setFont(UiFont(9));
    auto *label = new QLabel(InstructionText(), this);
    label->setWordWrap(true);
    label->setAccessibleName(label->text());
    text_ = new QPlainTextEdit(this);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setAccessibleName(QStringLiteral("一括入力"));
    text_->setMinimumSize(TwipsX(this, 5000), TwipsY(this, 2400));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    ok_->setAccessibleName(ok_->text());
    close_->setAccessibleName(close_->text());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The text is cleaned and stored only on OK; closing leaves inputText_ empty, which
        // RunBatchInput takes as nothing to do.
        inputText_ = CleanBatchText(text_->toPlainText());
        accept();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

QString Form_CorrectionValueBatchInput::InstructionText()
{
    return QStringLiteral("\"ACM1 傾き\" \"ACM1 切片\" \"ACM2 傾き\" … \"湿度 切片\"の順番でスペースや改行等で区切って入力してください(変更なしは*)");
}

namespace {

// Enter in a box applies it, as leaving it does.
class EnterFilter : public QObject
{
public:
    using QObject::QObject;
    // While onEnter is empty the filter lets Return and Enter pass like any other key.
    std::function<void(QObject *)> onEnter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onEnter) {
                // Returning true consumes the key, so the box never sees Return or Enter.
                onEnter(watched);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

FormCorrectionSet::FormCorrectionSet(LoggerSession &session, QWidget *parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("FormCorrectionSet"));
    setWindowTitle(QStringLiteral("補正値設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(UiFont(9));
    // The labels are indexed by Row, so their order must follow the enum.
    const QString rows[RowCount] = {QStringLiteral("ACM レンジ１"), QStringLiteral("ACM レンジ２"),
                                    QStringLiteral("ACM レンジ３"), QStringLiteral("ACM レンジ４"),
                                    QStringLiteral("温度"), QStringLiteral("湿度")};
    const QString columns[2] = {QStringLiteral("傾き"), QStringLiteral("切片")};
    auto *grid = new QGridLayout;
    for (int c = 0; c < 2; ++c) {
        auto *head = new QLabel(columns[c], this);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, c + 1);
    }
    // One filter serves all twelve boxes; it passes on the box that got the key, and onEnter finds
    // that box's row and column by searching boxes_.
    auto *filter = new EnterFilter(this);
    for (int r = 0; r < RowCount; ++r) {
        grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
        for (int i = 0; i < 2; ++i) {
            auto *box = new QLineEdit(this);
            box->setAlignment(Qt::AlignRight);
            box->setAccessibleName(rows[r] + u' ' + columns[i]);
            box->setMinimumWidth(TwipsX(this, 1200));
            box->installEventFilter(filter);
            boxes_[r][i] = box;
            grid->addWidget(box, r + 1, i + 1);
            // Because the filter consumes Return and Enter, this connection fires when focus
            // leaves the box, and Enter is handled by onEnter.
            connect(box, &QLineEdit::editingFinished, this, [this, r, i] { ApplyCorrectionText(r, i); });
        }
    }
    // Set only after the loop, since the search needs every box in boxes_.
    filter->onEnter = [this](QObject *watched) {
        for (int r = 0; r < RowCount; ++r)
            for (int i = 0; i < 2; ++i)
                if (boxes_[r][i] == watched)
                    ApplyCorrectionText(r, i);
    };
    default_ = new QPushButton(QStringLiteral("デフォルト"), this);
    batch_ = new QPushButton(QStringLiteral("一括入力"), this);
    set_ = new QPushButton(QStringLiteral("設定"), this);
    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {default_, batch_, set_, close_}) {
        b->setAccessibleName(b->text());
        // No button becomes the dialog's default, so no key press in the dialog presses one of
        // them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Default changes only values_ (slope 1, intercept 0 on every row); nothing reaches the logger
    // until Set.
    connect(default_, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < RowCount; ++r) {
            Pair(r).CV_Slope = 1;
            Pair(r).CV_Intercept = 0;
        }
        DispCorrectionValues();
    });
    connect(batch_, &QPushButton::clicked, this, [this] { RunBatchInput(); });
    connect(set_, &QPushButton::clicked, this, &FormCorrectionSet::SendToLogger);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // The boxes start with the correction set of the current status.
    DispRefresh();
}

Class_CV_One &FormCorrectionSet::Pair(int row)
{
    // Any row outside ACM1 to TEMP, RowCount included, falls to the humidity pair.
    switch (row) {
    case ACM1: return values_.CV_ACM1();
    case ACM2: return values_.CV_ACM2();
    case ACM3: return values_.CV_ACM3();
    case ACM4: return values_.CV_ACM4();
    case TEMP: return values_.CV_TEMP();
    default: return values_.CV_HUMI();
    }
}

void FormCorrectionSet::DispRefresh()
{
    // values_ is edited only by this dialog and reaches the logger only through SendToLogger.
    values_ = session_.GetStatusCopy().HARDSTAT_CORRECTION_VALUE.GetDeepCopy();
    DispCorrectionValues();
}

void FormCorrectionSet::DispCorrectionValues()
{
    for (int r = 0; r < RowCount; ++r) {
        const Class_CV_One &p = Pair(r);
        // Each number is written with its own count of decimal places, which ApplyCorrectionText
        // also uses to parse it back.
        boxes_[r][0]->setText(FormatCorrectionValue(p.CV_Slope, p.CV_Slope_DecimalPlace()));
        boxes_[r][1]->setText(FormatCorrectionValue(p.CV_Intercept, p.CV_Intercept_DecimalPlace()));
    }
}

void FormCorrectionSet::ApplyCorrectionText(int row, int index)
{
    Class_CV_One &p = Pair(row);
    // The slope column parses with the slope's decimal places and the intercept column with the
    // intercept's.
    const double v = ParseCorrectionText(boxes_[row][index]->text(),
                                         index == 0 ? p.CV_Slope_DecimalPlace() : p.CV_Intercept_DecimalPlace());
    // A text that parses to InputErrorValue or NoChangeValue leaves the held number, and the
    // redraw below then puts that number back in the box.
    if (v != InputErrorValue && v != NoChangeValue)
        (index == 0 ? p.CV_Slope : p.CV_Intercept) = v;
    DispCorrectionValues();
}

void FormCorrectionSet::SendToLogger()
{
    // All slopes, then all intercepts, in the order ACM1-4, humidity, temperature.
    const int order[] = {ACM1, ACM2, ACM3, ACM4, HUMI, TEMP};
    // Every box is applied first, so a number typed but not yet committed by leaving its box is
    // part of what is sent.
    for (int index = 0; index < 2; ++index)
        for (int r : order)
            ApplyCorrectionText(r, index);
    // The set is handed over before the job starts, so the job writes this dialog's values.
    session_.CommandZEB().SetCorrectionValueToWrite(values_);
    session_.CommandZEB().StartJob(JobNumber::CorrectionSetJob);
}

void FormCorrectionSet::RunBatchInput(Form_CorrectionValueBatchInput *batch)
{
    QString text;
    // A given dialog is not shown; only its stored text is read.
    if (batch) {
        text = batch->InputText();
    } else {
        Form_CorrectionValueBatchInput dialog(this);
        dialog.exec();
        text = dialog.InputText();
    }
    // An empty text means the dialog was closed, or OK was pressed on text that cleaned to
    // nothing.
    if (text.isEmpty())
        return;
    // On failure only the message is shown; the boxes are not redrawn.
    if (!ApplyBatchText(text, values_)) {
        session_.UI().ShowMessage(QStringLiteral("入力エラー"), QString());
        return;
    }
    DispCorrectionValues();
}

#endif // VN480_INSPECTION_BUILD
