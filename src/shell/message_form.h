#pragma once
// The progress window of long operations (download, file open): a text and a bar with the
// percentage. Only the program closes it; the operator's close box is refused, except for an
// operation that can be cancelled (a download), where the close box, Esc and the キャンセル
// button ask the program to cancel it.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class RatePicture : public QWidget
{
public:
    explicit RatePicture(QWidget *parent = nullptr);
    void SetRate(double rate);
    double Rate() const { return rate_; }
    // The text written in the bar, e.g. "42%".
    QString RateText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double rate_ = 0;
};

class MessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit MessageForm(QWidget *parent = nullptr);

    // Shows rate (0-100), message and title, setting the window up on first use.
    void Disp_ProgressRatio(double rate, const QString &message, const QString &msg_title);
    // Closes the window on the program's behalf; the next Disp_ProgressRatio sets it up again.
    void Unload();
    bool FirstTimeDone() const { return shown_; }
    // What cancels the operation shown; empty for one that cannot be cancelled (no button).
    void SetCancelHandler(std::function<void()> cancel);
    QPushButton *CancelButton() const { return cancelButton_; }

    QLabel *MessageLabel() const { return messageLabel_; }
    RatePicture *Bar() const { return bar_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Disp_ProgressRatio_FirstTime();
    void Cancel();

    QLabel *messageLabel_;
    RatePicture *bar_;
    QPushButton *cancelButton_;
    std::function<void()> cancel_;
    bool shown_ = false;
    bool unloading_ = false;
};
