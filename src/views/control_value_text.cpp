/*
 * Keeps one clamped double behind a right-aligned line edit that shows it with two decimals, plus
 * two auto-repeating arrow buttons. Typed text is taken over only on Return, focus loss, a spin
 * step or GetValue_. TakeText parses it, SetValue clamps and stores it, and ShowValue rewrites the
 * text. The quiet_ flag separates the two ways in: changes from outside through SetValue_ stay
 * silent, while the user's changes raise ChangeValue.
 */
#include "views/control_value_text.h"

#include "views/ui_metrics.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <cmath>

Control_ValueText::Control_ValueText(QWidget *parent) : QWidget(parent)
{
    setFont(UiFont(9));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text1_->setTextMargins(0, 0, 0, 0);
    // Focus loss and the Up/Down keys on the line edit are handled in eventFilter.
    text1_->installEventFilter(this);
    // The spin: two small arrows on the right edge; the top one adds 0.01, the bottom one
    // subtracts it, repeating while held.
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("SpinUp"));
    down_->setObjectName(QStringLiteral("SpinDown"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(QStringLiteral("+0.01"));
    down_->setAccessibleName(QStringLiteral("-0.01"));
    up_->setToolTip(QStringLiteral("+0.01"));
    down_->setToolTip(QStringLiteral("-0.01"));
    for (QToolButton *b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Without focus, clicking an arrow leaves the caret in the line edit; Step takes over any
        // typed text itself.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(text1_, &QLineEdit::returnPressed, this, [this] {
        TakeText();
        ShowValue();
    });
    resize(TwipsX(this, 1335), TwipsY(this, 270));
    SetValue_(0);
    ShowValue();
}

void Control_ValueText::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int spin = TwipsX(this, 255);
    const int spinHeight = TwipsY(this, 255);
    text1_->setGeometry(0, 0, std::max(0, width() - spin), TwipsY(this, 270));
    up_->setGeometry(width() - spin, 0, spin, spinHeight / 2);
    // The down arrow takes the rest of the height, so an odd height is fully covered: 17 pixels
    // split into 8 and 9.
    down_->setGeometry(width() - spin, spinHeight / 2, spin, spinHeight - spinHeight / 2);
}

void Control_ValueText::SetValue(double value)
{
    if (std::isnan(value))
        return;
    value = std::clamp(value, kMinimum, kMaximum);
    // An unchanged value neither redraws nor signals; callers that must reset the text call
    // ShowValue themselves.
    if (value == value_)
        return;
    value_ = value;
    ShowValue();
    if (!quiet_)
        emit ChangeValue(value_);
}

std::optional<double> Control_ValueText::ParseValueText(const QString &text)
{
    bool ok = false;
    double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        v = QLocale().toDouble(text, &ok); // the user's locale, whatever its separators
    // Only a lone comma with no dot counts as decimal: "1,5" becomes "1.5" before the C parse.
    if (!ok && text.count(u',') == 1 && !text.contains(u'.'))
        v = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok); // a decimal comma
    return ok ? std::optional<double>(v) : std::nullopt;
}

void Control_ValueText::Step(int direction)
{
    TakeText();
    // Counted in billionths, so steps never gather rounding error: ten steps from 0 give
    // exactly 0.10, and a step up and one down give back the value they started from.
    const double units = std::round(value_ * kUnitsPerValue) + direction * std::round(kStep * kUnitsPerValue);
    // Clamping happens in SetValue: a step up from 10000 gives 10000.01, which is clamped back to
    // 10000, so nothing changes and no ChangeValue is raised.
    SetValue(units / kUnitsPerValue);
}

void Control_ValueText::SetValue_(double value)
{
    quiet_ = true;
    SetValue(value);
    quiet_ = false;
    // Shown again even when SetValue returned early on an equal value, so unconfirmed typed text
    // is replaced by the current value.
    ShowValue();
}

double Control_ValueText::GetValue_()
{
    TakeText();
    return value_;
}

void Control_ValueText::Enabled(bool enabled)
{
    text1_->setEnabled(enabled);
    up_->setEnabled(enabled);
    down_->setEnabled(enabled);
}

void Control_ValueText::ShowValue()
{
    text1_->setText(QString::number(value_, 'f', 2));
}

void Control_ValueText::TakeText()
{
    const QString text = text1_->text().trimmed();
    // Text matching the shown form leaves the value untouched, so a value with more decimals
    // survives: 0.123 set from outside shows "0.12" and is not cut to 0.12 by a focus change.
    if (text == QString::number(value_, 'f', 2))
        return;
    if (text.isEmpty()) {
        // An emptied field means 0.
        SetValue(0);
    } else {
        const std::optional<double> v = ParseValueText(text);
        // Unparsable or infinite text is dropped and the value stays as it was.
        if (v && std::isfinite(*v))
            SetValue(*v);
    }
    ShowValue(); // any other text gives way to the current value
}

bool Control_ValueText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == text1_) {
        if (event->type() == QEvent::FocusOut) {
            TakeText();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up ? 1 : -1);
                // Consumed, so the line edit never handles the arrow keys itself.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
