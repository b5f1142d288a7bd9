/*
 * Adapts a DataForm to the real-time controller's window interface. The form's Real button, auto
 * checkbox and close query go to the controller, and the controller's calls switch the form
 * between a running run and an ended set, update its info and alarm text, and set the graph's
 * view. Every member method but the constructor checks form_ before use. BindDataWindows gives
 * DeviceOperations both openers, the real-time window factory and the recovered-set opener, built
 * on one DataForm opener.
 */
#include "operations/real_time_window.h"

#include "app/lang.h"
#include "operations/device_operations.h"
#include "views/control_data_graph.h"
#include "views/data_form.h"
#include "views/graph_axes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

DataFormRealTimeWindow::DataFormRealTimeWindow(DataForm *form, Class_RealTime &controller)
    : form_(form), controller_(controller)
{
    connect(form_->RealCommand(), &QPushButton::clicked, this, [this] { controller_.RealCommand_Click(); });
    connect(form_->RealAutoCheck(), &QCheckBox::clicked, this, [this] { controller_.DispChangeEnable_Update(); });
    // The controller decides about closing, given this window.
    connect(form_, &DataForm::FormQueryUnload, this, [this] { controller_.RealDataForm_FormQueryUnload(this); });
}

DataFormRealTimeWindow::~DataFormRealTimeWindow() = default;

void DataFormRealTimeWindow::ShowRealControls()
{
    if (!form_)
        return;
    form_->RealCommand()->setText(Lang().LANG_0093());
    form_->RealCommand()->setAccessibleName(Lang().LANG_0093());
    form_->RealCommand()->setEnabled(true);
    form_->RealFrame()->setEnabled(true);
    // Saving and printing are off while the run is under way.
    form_->FileSaveCommand()->setEnabled(false);
    form_->SetGraphPrintOutCommandEnabled(false);
    form_->RealAutoCheck()->setEnabled(true);
    // A run starts with automatic scrolling on.
    form_->RealAutoCheck()->setChecked(true);
    form_->RealFrame()->setVisible(true);
}

void DataFormRealTimeWindow::HideRealControls()
{
    if (form_)
        ShowEnded(form_);
}

void DataFormRealTimeWindow::ShowEnded(DataForm *form)
{
    // Static, so a recovered set can be shown ended without a window object.
    form->FileSaveCommand()->setEnabled(true);
    form->SetGraphPrintOutCommandEnabled(true);
    form->RealFrame()->setVisible(false);
    form->RealAutoCheck()->setChecked(false);
    // The graph's own view changes are switched back on.
    if (form->Graph())
        form->Graph()->DispChangeEnableFrag(true);
}

bool DataFormRealTimeWindow::AutoScroll() const
{
    return form_ && form_->RealAutoCheck()->isChecked();
}

void DataFormRealTimeWindow::InfoUpdate()
{
    if (form_)
        form_->InfoUpdate();
}

void DataFormRealTimeWindow::ApplyView(bool autoScroll, double start, double end,
                                       const std::vector<std::pair<double, double>> &ranges)
{
    if (!form_ || !form_->Graph())
        return;
    Control_DataGraph *graph = form_->Graph();
    // The same view as last applied is skipped, so repeated calls with unchanged values cost no
    // redraw.
    if (shown_.applied && shown_.autoScroll == autoScroll && shown_.start == start && shown_.end == end
        && shown_.ranges == ranges)
        return;
    shown_ = View{true, autoScroll, start, end, ranges};
    // With automatic scrolling, the time axis and value axes take the given ranges and the user's
    // view changes are off; without it, the graph's view is left to the user.
    if (autoScroll) {
        if (graph->GraphDateTimeSub)
            graph->GraphDateTimeSub->Set_DispDate(start, end);
        if (graph->GraphValueSub) {
            // ranges[i] goes to value axis i + 1, as Items counts from 1; an axis Items does not
            // return is skipped.
            for (int i = 0; i < static_cast<int>(ranges.size()); ++i) {
                if (Class_SUB_DATA *axis = graph->GraphValueSub->Items(i + 1))
                    axis->Set_DispDataVal_AddBrank(ranges[i].first, ranges[i].second);
            }
        }
        graph->DispChangeEnableFrag(false);
    } else {
        graph->DispChangeEnableFrag(true);
    }
    // Only the graph is drawn again: the window's layout has not changed.
    graph->AllGraphDraw();
}

void DataFormRealTimeWindow::ShowAlarms(const QStringList &active)
{
    if (form_)
        form_->SetAlarmText(active.join(QStringLiteral(", ")));
}

bool DataFormRealTimeWindow::FileSaveCheck()
{
    // With no form there is nothing unsaved to ask about, so closing may go on.
    return form_ ? form_->FileSaveCheck() : true;
}

void BindDataWindows(DeviceOperations &ops, std::function<DataForm *(std::shared_ptr<Class_AllData>)> opener)
{
    Class_RealTime &controller = ops.RealTime();
    // With no opener, or one that opens no form, the factory gives null.
    ops.SetRealTimeWindowFactory([&controller, opener](std::shared_ptr<Class_AllData> data) -> std::unique_ptr<IRealTimeWindow> {
        DataForm *form = opener ? opener(std::move(data)) : nullptr;
        if (!form)
            return nullptr;
        return std::make_unique<DataFormRealTimeWindow>(form, controller);
    });
    // A recovered run is an ended one: saving and printing on, no real-time frame.
    ops.SetRecoveredOpener([opener](std::shared_ptr<Class_AllData> data) {
        // A recovered set gets no window object; its form is only switched to the ended state.
        if (DataForm *form = opener ? opener(std::move(data)) : nullptr)
            DataFormRealTimeWindow::ShowEnded(form);
    });
}
