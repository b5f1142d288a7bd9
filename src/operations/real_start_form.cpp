/*
 * Builds the dialog that picks the real-time measuring interval. The combo lists the intervals the
 * attached model allows for the chosen unit, and every change of unit rebuilds the list from a
 * fresh status copy. unit_ (0 seconds, 1 minutes) and number_ (the interval to preselect) persist
 * across rebuilds, so the choice follows the unit where it can. Ask runs the dialog modally and
 * returns the chosen text only when Start closed it.
 */
#include "operations/real_start_form.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "device/logger_session.h"
#include "device/recording_settings.h"
#include "views/ui_metrics.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

RealStartForm::RealStartForm(LoggerSession &session, QWidget *parent) : QDialog(parent), session_(session)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("RealStartForm"));
    setWindowTitle(lang.LANG_0064());
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setFont(UiFont(9));

    auto *frame = new QGroupBox(lang.LANG_0084(), this);
    frame->setAccessibleName(lang.LANG_0084());
    combo_ = new QComboBox(frame);
    combo_->setAccessibleName(lang.LANG_0084());
    combo_->setMaxVisibleItems(20);
    combo_->setMinimumWidth(TwipsX(this, 1300));
    sec_ = new QRadioButton(lang.Lang_SECOND(), frame);
    min_ = new QRadioButton(lang.Lang_MINUTE(), frame);
    sec_->setAccessibleName(lang.Lang_SECOND());
    min_->setAccessibleName(lang.Lang_MINUTE());
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(combo_, 1);
    frameLayout->addWidget(sec_);
    frameLayout->addWidget(min_);

    auto *mess = new QLabel(lang.LANG_0125(), this);
    mess->setAccessibleName(mess->text());
    start_ = new QPushButton(lang.LANG_0103(), this);
    cancel_ = new QPushButton(lang.LANG_Cancel(), this);
    start_->setAccessibleName(lang.LANG_0103());
    cancel_->setAccessibleName(lang.LANG_Cancel());
    // Start is the default button, so Enter starts measuring.
    start_->setDefault(true);
    for (QPushButton *b : {start_, cancel_})
        b->setMinimumSize(TwipsX(this, 1215), TwipsY(this, 375));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(mess);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A radio click sets the unit and rebuilds the list; the two connections write 0 and 1 only.
    connect(sec_, &QRadioButton::clicked, this, [this] { unit_ = 0; RefreshRealInterval(); });
    connect(min_, &QRadioButton::clicked, this, [this] { unit_ = 1; RefreshRealInterval(); });
    connect(start_, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Finish(false); });
    RefreshRealInterval();
}

bool RealStartForm::IntervalSecEnabled() const
{
    return session_.GetStatusCopy().HARDSTAT_MODEL.IntervalSecEnabled();
}

void RealStartForm::RefreshRealInterval()
{
    const Class_HardModel model = session_.GetStatusCopy().HARDSTAT_MODEL;
    const bool seconds = model.IntervalSecEnabled();
    // A model without second intervals is forced to minutes with 1 preselected, and the unit
    // buttons are hidden.
    if (!seconds) {
        unit_ = 1;
        number_ = 1;
    }
    sec_->setVisible(seconds);
    min_->setVisible(seconds);
    (unit_ == 1 ? min_ : sec_)->setChecked(true);
    combo_->clear();
    combo_->addItems(RecordingSettings::IntervalEntries(model, unit_));
    // When number_ is not in the new list, 2 of the same unit is tried instead. If that is missing
    // too, index stays -1, the combo has no current item, and Finish stores an empty text, which
    // Ask's caller takes as no start.
    int index = combo_->findText(RecordingSettings::IntervalText(number_, unit_));
    if (index < 0) {
        number_ = 2;
        index = combo_->findText(RecordingSettings::IntervalText(number_, unit_));
    }
    combo_->setCurrentIndex(index);
}

void RealStartForm::Finish(bool start)
{
    // The text is read for either button; Ask returns it only when started_ is true.
    intervalText_ = combo_->currentText();
    started_ = start;
    done(start ? Accepted : Rejected);
}

QString RealStartForm::Ask(LoggerSession &session, QWidget *parent)
{
    RealStartForm form(session, parent);
    // Without a parent the dialog keeps the position Qt gives it.
    if (parent) {
        // Centred over the main window.
        const QRect area = parent->window()->geometry();
        // The size is settled before moving so that width and height are the ones shown.
        form.adjustSize();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.exec();
    return form.Started() ? form.IntervalText() : QString();
}
