#pragma once
// The graph page of a data window: one strip chart per value series, stacked on one
// shared time axis, each with its value-axis buttons, and a control bar with the series
// selection, the time-axis buttons, the fit button and the print button.

#include "data/series_limits.h"
#include "views/graph_axes.h"
#include "views/strip_painter.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Class_AllData;
class Control_DataGraph;
class IUserInterface;
class QAction;
class QMenu;

namespace graph_detail {


// A strip's drawing surface: shows its image and hands mouse events to the control.
class StripPicture : public QWidget
{
    Q_OBJECT
public:
    StripPicture(Control_DataGraph *owner, int index, QWidget *parent);
    QImage canvas;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    Control_DataGraph *owner_;
    int index_;
};

// A button that reacts to a press and a release of any mouse button (press-and-hold).
class HoldButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
signals:
    void holdPressed();
    void holdReleased();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // The space bar holds the button as the mouse does (its repeats are the hold's own).
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
};

// A label that reports clicks.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

} // namespace graph_detail

class Control_DataGraph : public QWidget
{
    Q_OBJECT
public:
    // `ui` asks where an export goes and tells when it failed; it must outlive the graph.
    explicit Control_DataGraph(IUserInterface &ui, QWidget *parent = nullptr);
    ~Control_DataGraph() override;

    // Value-axis state per series and the shared time-axis state.
    std::shared_ptr<Class_AllGraphValue> GraphValueSub;
    std::shared_ptr<Class_SUB_DATE> GraphDateTimeSub;
    // Entry 0 black (background), 1 white (texts, valid selection), 4 red (refused selection).
    std::array<QColor, 5> GraphColors;

    // Binds the data set and rebuilds ranges, caches and per-series controls.
    void SetData(std::shared_ptr<Class_AllData> data);
    // The limits drawn on each strip (one per series, 1-based order; missing ones are off).
    void SetLimits(std::vector<SeriesLimits> limits);
    const SeriesLimits &Limits(int index) const;
    const std::shared_ptr<Class_AllData> &BaseData() const { return baseData_; }
    // Appends the records added since the last call to the caches and redraws.
    void BaseData_DataAdded(const Class_AllData *added);

    void GraphDraw(int index);
    void AllGraphDraw();
    int ShownGraphCount() const;
    // Places strips, side panels, scroll bar and control bar, then redraws.
    void GraphLayout();

    bool DispChangeEnableFrag() const { return dispChangeEnable_; }
    void DispChangeEnableFrag(bool enabled);
    void DataDispCheckValue(int index, int value);
    void GraphPrintOutCommandEnabled(bool enabled);

    // Navigation operations (each guarded by its busy flag).
    void ValueZoomInOperation(int index);
    void ValueZoomOutOperation(int index);
    void ValueUpOperation(int index);
    void ValueDownOperation(int index);
    void DateZoomInOperation();
    void DateZoomOutOperation();
    void DateLeftOperation();
    void DateRightOperation();
    void FitOperation();

    // Press-and-hold: one step of the repetition, driven by the hold timer and the
    // millisecond clock (public so the timing can be stepped deterministically).
    void HoldTick();
    bool HoldPressed() const { return pressed_; }

    // The controls, by series number (1-based; nullptr outside 1..count).
    graph_detail::StripPicture *GraphPicture(int index) const;
    QWidget *SepaGraphControlPicture(int index) const;
    QPushButton *G_Close_Command(int index) const;
    QPushButton *G_ZOOM_IN_Command(int index) const;
    QPushButton *G_ZOOM_OUT_Command(int index) const;
    QPushButton *G_UP_Command(int index) const;
    QPushButton *G_DOWN_Command(int index) const;
    QCheckBox *DataDispCheck(int index) const;
    QLabel *DataDispLabel(int index) const;
    QPushButton *G_Just_Command() const { return justCommand_; }
    QPushButton *G_Date_Zoom_In_Command() const { return dateZoomIn_; }
    QPushButton *G_Date_Zoom_Out_Command() const { return dateZoomOut_; }
    QPushButton *G_Left_Command() const { return leftCommand_; }
    QPushButton *G_Right_Command() const { return rightCommand_; }
    QPushButton *GraphPrintOutCommand() const { return printCommand_; }
    QScrollBar *G_VScroll() const { return vScroll_; }
    QWidget *GraphControlPicture() const { return controlBar_; }
    QGroupBox *DataDispFrame() const { return dataDispFrame_; }
    const GraphCaches &Caches() const { return caches_; }

    // Colours of a drawing: light on dark as on screen, or dark on white as on paper.
    enum class GraphLook { Screen, Paper };
    // The size strip `index` has on screen in millimetres; empty while it is hidden.
    QSizeF StripSizeMm(int index) const;
    // Paints shown strip `index` into `target` (the painter's device pixels) as vector lines
    // and text at the device's resolution: the range and layout shown on screen, the curve
    // keeping the extremes of each device pixel. The screen's state is left as it is; false
    // when the strip is hidden or there is nothing to draw.
    bool PaintStrip(QPainter &painter, int index, const QRectF &target, GraphLook look) const;

    // The shown strips one below the other: their size on screen, and painted into an image
    // of any size (each strip gets an equal share of the height) at this screen's resolution.
    QSize ShownStripsSize() const;
    QImage GraphImage(QSize size, GraphLook look) const;
    // Writes the shown strips to a PNG or, for a name ending in ".svg", an SVG file; the file
    // appears only when complete. False when it could not be written.
    bool SaveGraph(const QString &path, QSize size, GraphLook look) const;
    void CopyGraph(QSize size, GraphLook look) const;
    // Copies the graph as shown; asks where, how large and in which colours, then writes it.
    void CopyOperation();
    void ExportOperation();
    // True while the export's dialogs are open: the window must not go under them.
    bool Exporting() const { return busy_[BusyExport]; }
    // Mouse wheel on the strips: `steps` notches (positive away from the user) zoom the time
    // axis around the date `anchor`, or with `pan` scroll it, as the buttons would.
    void WheelOperation(double anchor, int steps, bool pan);

    // The right-click menu of the strips, built from these actions in this order (each also
    // works by its keyboard shortcut while the graph has the focus).
    std::vector<QAction *> MenuActions() const;
    QAction *CopyAction() const { return copyAction_; }
    QAction *ExportAction() const { return exportAction_; }

    // Twips (1/1440 inch) in pixels of this screen.
    int TwipsX(double twips) const;
    int TwipsY(double twips) const;

    // The fonts of the strips: the UI font at a size in points.
    static QFont GraphFont(double points);

    // The colour of the limit lines: reads on the black strip and, inverted, on paper.
    static QColor LimitColour();

signals:
    void PrintClick();
    void LimitsRequested(); // the menu's limits entry

protected:
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    friend class graph_detail::StripPicture;

    using StripMap = graph_detail::StripMap;

    struct SeriesControls {
        graph_detail::StripPicture *strip = nullptr;
        QWidget *side = nullptr;
        QPushButton *close = nullptr;
        QGroupBox *frame = nullptr;
        graph_detail::HoldButton *zoomIn = nullptr;
        graph_detail::HoldButton *zoomOut = nullptr;
        graph_detail::HoldButton *up = nullptr;
        graph_detail::HoldButton *down = nullptr;
        QFrame *line = nullptr;
        QCheckBox *check = nullptr;
        graph_detail::ClickLabel *label = nullptr;
        // The strip's current font: the last one its drawing pass used.
        QFont font;
        StripMap map;
    };

    enum Busy { BusyFit, BusyValueIn, BusyValueOut, BusyValueUp, BusyValueDown, BusyDateIn, BusyDateOut,
                BusyDateLeft, BusyDateRight, BusyWheel, BusyExport, BusyCount };

    // One control of series `index`, or null outside 1..the number of series.
    template <typename Part>
    Part *ControlPart(int index, Part *SeriesControls::*part) const
    {
        const SeriesControls *c = Controls(index);
        return c ? c->*part : nullptr;
    }

    using StripStyle = graph_detail::StripStyle;
    StripStyle StripColours(GraphLook look) const;
    // The shown strips one below the other in `target`, each an equal share of its height.
    void PaintStrips(QPainter &painter, const QRectF &target, GraphLook look) const;
    // Draws one strip of `size` device pixels on the painter, setting up the axes' scales on
    // the way. `screen` is the strip's own image on screen (grid by XOR on its pixels, the
    // label caches); null for any other device. `font` is the strip's current font, in and out.
    void DrawStrip(QPainter &p, int index, QSizeF size, Class_SUB_DATE &d, Class_SUB_DATA &v, StripMap &m, QFont &font,
                   const StripStyle &style, QImage *screen) const;
    void Initialise();
    void CreateSeriesControls(int count);
    void RebuildCaches();
    void AppendCaches();
    void PlaceStrips();
    void RunGuarded(Busy flag, const std::function<void()> &change, int redrawIndex);
    void HoldPress(std::function<void()> operation);
    void HoldRelease();
    SeriesControls *Controls(int index) const;

    // Mouse on strip i (pixel positions).
    void StripPress(int index, QPointF pos);
    void StripMove(int index, QPointF pos);
    void StripRelease(int index, QPointF pos);
    void StripWheel(int index, QPointF pos, QPoint angleDelta, bool pan);
    // Pops the graph's menu up; popup, not exec: a real-time run keeps appending meanwhile.
    void StripMenu(QPoint globalPos);
    QPointF ToDrawing(const StripMap &m, QPointF pos) const;
    QPointF ClampToPlot(int index, QPointF p) const;
    void ShowReadOut(int index, QPointF pos);
    void DrawSelection(int index, QPointF p);

    IUserInterface &ui_;
    std::shared_ptr<Class_AllData> baseData_;
    QMetaObject::Connection dataAddedConnection_;
    GraphCaches caches_;
    std::vector<std::unique_ptr<SeriesControls>> series_;
    std::vector<SeriesLimits> limits_;

    QScrollBar *vScroll_ = nullptr;
    QWidget *controlBar_ = nullptr;
    QGroupBox *dataDispFrame_ = nullptr;
    QPushButton *justCommand_ = nullptr;
    QGroupBox *timeFrame_ = nullptr;
    graph_detail::HoldButton *dateZoomIn_ = nullptr;
    graph_detail::HoldButton *dateZoomOut_ = nullptr;
    QFrame *timeLine_ = nullptr;
    graph_detail::HoldButton *leftCommand_ = nullptr;
    graph_detail::HoldButton *rightCommand_ = nullptr;
    QPushButton *printCommand_ = nullptr;
    QAction *copyAction_ = nullptr;
    QAction *exportAction_ = nullptr;
    QAction *limitsAction_ = nullptr;
    // Wheel turns of less than a notch (fine-grained wheels and touchpads), kept until they add up.
    int wheelRest_ = 0;

    bool dispChangeEnable_ = false;
    bool building_ = false;
    int stripHeight_ = 0;
    // Drag state: 0 idle or 1 dragging, then the start x, y and the end x, y.
    std::array<double, 5> drag_{};
    int dragStrip_ = 0;
    // Press-and-hold.
    bool pressed_ = false;
    bool repeating_ = false;
    std::uint32_t holdStart_ = 0;
    std::uint32_t holdLast_ = 0;
    std::function<void()> holdOperation_;
    QTimer holdTimer_;
    std::array<bool, BusyCount> busy_{};
    // Laid-out label texts of the two strip fonts, reused from one drawing to the next.
    std::unique_ptr<graph_detail::LabelCache> labels8_;
    std::unique_ptr<graph_detail::LabelCache> labels95_;
};
