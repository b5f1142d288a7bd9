#pragma once
// A number input with two decimals and a small up/down spin, limited to -10000 ... 10000.

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

class Control_ValueText : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMinimum = -10000;
    static constexpr double kMaximum = 10000;
    static constexpr double kStep = 0.01;

    explicit Control_ValueText(QWidget *parent = nullptr);

    // Sets the value from outside: no ChangeValue is raised.
    void SetValue_(double value);
    // Takes over a typed text that was not yet confirmed, then returns the value.
    double GetValue_();
    // The value as it stands, without taking over typed text.
    double Value() const { return value_; }
    void Enabled(bool enabled);
    // A typed number: C notation, the user's locale, or a decimal comma; nullopt otherwise.
    static std::optional<double> ParseValueText(const QString &text);

    QLineEdit *Text1() const { return text1_; }
    QToolButton *SpinUp() const { return up_; }
    QToolButton *SpinDown() const { return down_; }

signals:
    // The user changed the value (typing, the spin).
    void ChangeValue(double value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    static constexpr double kUnitsPerValue = 1e9;

    void SetValue(double value);
    // One spin step up (+1) or down (-1) from the value, after taking over typed text.
    void Step(int direction);
    void TakeText();
    void ShowValue();

    double value_ = 0;
    bool quiet_ = false;
    QLineEdit *text1_ = nullptr;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
};
