#pragma once
// The reservation's date display: the reserved minute drawn as text whose day, hour and
// minute parts are selected by a click (or Left/Right), stepped by the spin beside it (or
// Up/Down), and typed in as digits.

#include <QWidget>

#include <array>

class ReserveDatePicture : public QWidget
{
    Q_OBJECT
public:
    explicit ReserveDatePicture(QWidget *parent = nullptr);

    void SetDate(double reserveDate);
    double Date() const { return date_; }
    // 0 none, 1 minute, 2 hour, 3 day.
    int Part() const { return part_; }
    void SetPart(int part);
    // x positions of the starts and ends of the day (0, 1), hour (2, 3) and minute (4, 5) parts.
    const std::array<int, 6> &Edges() const { return edges_; }

    QSize sizeHint() const override;

signals:
    void PartChanged(int part);
    // Up (+1) or Down (-1) on the selected part.
    void StepRequested(int value);
    // Digits typed into the selected part: the number they make so far (one or two digits).
    void PartTyped(int part, int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void ComputeEdges();

    double date_ = 0;
    int part_ = 0;
    QString typed_; // digits typed into the selected part since it was selected
    std::array<int, 6> edges_{};
};
