/*
 * Draws the reserved start date as one line of text in a bordered white box, and turns clicks,
 * arrow keys and digits into part selections, step requests and typed numbers, all reported by
 * signal. The picture never changes the date itself. SetDate stores the date, measures where the
 * day, hour and minute parts begin and end, and repaints. Painting and hit testing both rely on
 * those edges, so they are measured again on every font change. SetPart is the one place the
 * selection moves, and it drops any digits typed so far.
 */
#include "operations/reserve_date_picture.h"

#include "app/daydate.h"
#include "app/lang.h"
#include "device/recording_settings.h"
#include "views/ui_metrics.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Every edge and the painted text start after these leading spaces, which keeps the hit test and
// the highlight in line with the drawing.
const QString kLead = QStringLiteral("  ");
}

ReserveDatePicture::ReserveDatePicture(QWidget *parent) : QWidget(parent)
{
    setFont(UiFont(9));
    setAccessibleName(Lang().INFOMATION_RESERVE());
    // Reached by Tab too: the date is typed and stepped from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

QSize ReserveDatePicture::sizeHint() const
{
    const QFontMetrics fm(font());
    // Wide enough for a fixed all-digit sample of the date with the lead on both sides, and one
    // font line tall plus 6 pixels.
    return QSize(fm.horizontalAdvance(kLead + QStringLiteral("0000年00月00日 00時00分")) + fm.horizontalAdvance(kLead),
                 fm.height() + 6);
}

void ReserveDatePicture::SetDate(double reserveDate)
{
    date_ = reserveDate;
    // The edges depend on the date's text, so they are measured before the repaint.
    ComputeEdges();
    setAccessibleDescription(FormatDate(date_, Lang().LANG_0031()));
    update();
}

void ReserveDatePicture::SetPart(int part)
{
    // Selecting the part already selected keeps the digits typed so far and sends no signal;
    // mousePressEvent sets part_ to -1 to get past this.
    if (part_ == part)
        return;
    part_ = part;
    typed_.clear();
    update();
    emit PartChanged(part_);
}

void ReserveDatePicture::focusInEvent(QFocusEvent *event)
{
    // Arriving by keyboard: the day is ready to be typed or stepped.
    if (part_ == RecordingSettings::PartNone &&
        (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        SetPart(RecordingSettings::PartDay);
    QWidget::focusInEvent(event);
}

void ReserveDatePicture::keyPressEvent(QKeyEvent *event)
{
    using namespace RecordingSettings;
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Up or Down with nothing selected selects the minute and steps it.
        if (part_ == PartNone)
            SetPart(PartMinute);
        typed_.clear();
        emit StepRequested(key == Qt::Key_Up ? 1 : -1);
    } else if (key == Qt::Key_Left) {
        // Left moves toward the day: minute (1) becomes hour (2), hour becomes day (3), and day
        // stays day; with nothing selected it picks the day.
        SetPart(part_ == PartNone || part_ >= PartDay ? PartDay : part_ + 1);
    } else if (key == Qt::Key_Right) {
        // Right moves toward the minute and stops there: day (3) to hour (2) to minute (1); with
        // nothing selected it picks the day.
        SetPart(part_ == PartNone ? PartDay : std::max<int>(PartMinute, part_ - 1));
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (part_ == PartNone)
            SetPart(PartDay);
        // Two digits make a part; a third starts it again.
        if (typed_.size() >= 2)
            typed_.clear();
        typed_ += QChar(u'0' + (key - Qt::Key_0));
        // Typing 1, 2, 3 emits 1, then 12, then 3, each time with the selected part.
        emit PartTyped(part_, typed_.toInt());
    } else {
        // Any other key is passed to QWidget and not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ReserveDatePicture::ComputeEdges()
{
    const QFontMetrics fm(font());
    const auto &lang = Lang();
    const int lead = fm.horizontalAdvance(kLead);
    // Each edge is the lead plus the width of the date drawn in one partial format; following the
    // header, the pairs 0-1, 2-3 and 4-5 bound the day, hour and minute.
    edges_[0] = lead;
    edges_[1] = lead + fm.horizontalAdvance(FormatDate(date_, lang.LANG_0032()));
    edges_[2] = lead + fm.horizontalAdvance(FormatDate(date_, lang.LANG_0121()));
    edges_[3] = lead + fm.horizontalAdvance(FormatDate(date_, lang.LANG_0026()));
    edges_[4] = lead + fm.horizontalAdvance(FormatDate(date_, lang.LANG_0027()));
    edges_[5] = lead + fm.horizontalAdvance(FormatDate(date_, lang.LANG_0028()));
}

void ReserveDatePicture::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        ComputeEdges();
    QWidget::changeEvent(event);
}

void ReserveDatePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!isEnabled()) {
        // Unticked: the frame's own colour, no date.
        p.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    const QFontMetrics fm(font());
    // Centres one line of the font vertically in the box.
    const int baseline = (height() - fm.height()) / 2 + fm.ascent();
    const QString text = kLead + FormatDate(date_, Lang().LANG_0031());
    p.drawText(0, baseline, text);
    if (part_ >= RecordingSettings::PartMinute && part_ <= RecordingSettings::PartDay) {
        // Day: edges 0-1, hour: 2-3, minute: 4-5; the part drawn in the highlight colours.
        const int first = (RecordingSettings::PartDay - part_) * 2;
        const QRect box(edges_[first], 0, edges_[first + 1] - edges_[first], height());
        p.fillRect(box, palette().color(QPalette::Highlight));
        // Drawing the same text again, clipped to the box, recolours only the selected part
        // without moving any glyph.
        p.setClipRect(box);
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(0, baseline, text);
    }
}

void ReserveDatePicture::mousePressEvent(QMouseEvent *event)
{
    const int x = qRound(event->position().x());
    int part = RecordingSettings::PartNone;
    // The comparisons are strict: a click exactly on an edge, in the lead or between parts selects
    // nothing and clears the selection.
    if (x > edges_[0] && x < edges_[1])
        part = RecordingSettings::PartDay;
    else if (x > edges_[2] && x < edges_[3])
        part = RecordingSettings::PartHour;
    else if (x > edges_[4] && x < edges_[5])
        part = RecordingSettings::PartMinute;
    part_ = -1; // always redraw and report
    SetPart(part);
    // Mouse focus does not trigger the day preselection in focusInEvent, which reacts only to Tab
    // and Backtab.
    setFocus(Qt::MouseFocusReason);
}
