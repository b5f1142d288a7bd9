#pragma once
// The reservation's date display: the reserved minute drawn as text whose day, hour and
// minute parts are selected by a click and stepped by the spin beside it.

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ComputeEdges();

    double date_ = 0;
    int part_ = 0;
    std::array<int, 6> edges_{};
};
