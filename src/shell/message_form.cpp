#include "shell/message_form.h"

#include "app/lang.h"
#include "shell/app_pictures.h"
#include "views/ui_metrics.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
// The window's outer size; the inner area is that less a usual frame and title bar.
constexpr double kFormWidthTwips = 6500;
constexpr double kFormHeightTwips = 1400;
constexpr double kFrameTwipsX = 120;
constexpr double kFrameTwipsY = 400;
constexpr double kBarHeightTwips = 300;
constexpr double kBarTopTwips = 600;
constexpr double kLabelTopTwips = 60;
// The cancel button under the bar, when the operation can be cancelled.
constexpr double kButtonRowTwips = 480;
constexpr double kButtonWidthTwips = 1200;
constexpr double kButtonHeightTwips = 360;
const QColor kBarFill(128, 128, 255);
} // namespace

RatePicture::RatePicture(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("進捗"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void RatePicture::SetRate(double rate)
{
    rate_ = std::clamp(rate, 0.0, 100.0);
    setAccessibleDescription(RateText());
    update();
}

QString RatePicture::RateText() const
{
    // The "0" format rounds half away from zero.
    const long whole = std::lround(rate_);
    return QString::number(whole) + QLatin1Char('%');
}

void RatePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (rate_ >= 1)
        p.fillRect(QRectF(0, 0, width() * rate_ / 100.0, height()), kBarFill);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(UiFont(9));
    p.drawText(rect(), Qt::AlignCenter, RateText());
}

MessageForm::MessageForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MessageForm"));
    setModal(false);
    setFont(UiFont(9));
    messageLabel_ = new QLabel(this);
    messageLabel_->setObjectName(QStringLiteral("MessageLabel"));
    messageLabel_->setAccessibleName(QStringLiteral("メッセージ"));
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bar_ = new RatePicture(this);
    bar_->setObjectName(QStringLiteral("RatePicture"));
    cancelButton_ = new QPushButton(Lang().LANG_QuestionCancel(), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setAccessibleName(Lang().LANG_QuestionCancel());
    cancelButton_->setAutoDefault(false);
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &MessageForm::Cancel);
    hide();
}

void MessageForm::Disp_ProgressRatio_FirstTime()
{
    shown_ = true;
    const int w = TwipsX(this, kFormWidthTwips - kFrameTwipsX);
    const int h = TwipsY(this, kFormHeightTwips - kFrameTwipsY + (cancel_ ? kButtonRowTwips : 0));
    setFixedSize(w, h);
    const int barWidth = static_cast<int>(std::lround(w * 0.95));
    const int left = (w - barWidth) / 2;
    const int barTop = TwipsY(this, kBarTopTwips);
    bar_->setGeometry(left, barTop, barWidth, TwipsY(this, kBarHeightTwips));
    const int labelTop = TwipsY(this, kLabelTopTwips);
    messageLabel_->setGeometry(left, labelTop, barWidth, std::max(0, barTop - labelTop - 2));
    if (cancel_) {
        const int bw = TwipsX(this, kButtonWidthTwips);
        const int bh = TwipsY(this, kButtonHeightTwips);
        cancelButton_->setGeometry((w - bw) / 2, h - bh - TwipsY(this, 100), bw, bh);
    }
    cancelButton_->setVisible(static_cast<bool>(cancel_));
    cancelButton_->setEnabled(true);
    setWindowIcon(AppIcon());
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        move(owner.center() - QPoint(w / 2, h / 2));
    }
    show();
}

void MessageForm::Disp_ProgressRatio(double rate, const QString &message, const QString &msg_title)
{
    if (!shown_)
        Disp_ProgressRatio_FirstTime();
    setWindowTitle(msg_title);
    // The text may carry the file's CR LF pair; a label breaks lines on LF alone.
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messageLabel_->setText(text);
    bar_->SetRate(rate);
    // It stays in front of the windows it reports on.
    raise();
}

void MessageForm::Unload()
{
    unloading_ = true;
    close();
    unloading_ = false;
    shown_ = false;
}

void MessageForm::SetCancelHandler(std::function<void()> cancel)
{
    if (static_cast<bool>(cancel) != static_cast<bool>(cancel_))
        shown_ = false; // laid out again with or without the button
    cancel_ = std::move(cancel);
}

void MessageForm::Cancel()
{
    if (!cancel_ || !cancelButton_->isEnabled())
        return;
    // Once: the cancel takes effect at the engine's next step.
    cancelButton_->setEnabled(false);
    cancel_();
}

void MessageForm::closeEvent(QCloseEvent *event)
{
    if (!unloading_) {
        event->ignore();
        Cancel();
        return;
    }
    QDialog::closeEvent(event);
}

void MessageForm::reject()
{
    // Escape closes a dialog; this one only closes when the program says so (Esc cancels a
    // download as its button does).
    if (unloading_)
        QDialog::reject();
    else
        Cancel();
}
