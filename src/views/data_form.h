#pragma once
// The data window: one data set shown with an information panel on top and a tab strip
// with the graph and the list below, inside a canvas that scrolls when the window is
// smaller than its minimum size. Closing offers to save unsaved data.

#include "data/series_limits.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <vector>

class Class_AllData;
class Control_DataGraph;
class Control_DataList;
class Control_DataStatistics;
class Form_Limits;
class IUserInterface;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace data_form_detail {
class InfoPanel;
}

class DataForm : public QMdiSubWindow
{
    Q_OBJECT
public:
    // `ui` receives the window's questions and messages; it must outlive the window.
    explicit DataForm(IUserInterface &ui, QWidget *parent = nullptr);
    ~DataForm() override;

    // Binds the set and shows the window, brought to the front. The caller adds the form to
    // its QMdiArea (QMdiArea::addSubWindow) BEFORE calling this (size defaults use the area).
    void AllDataSet(std::shared_ptr<Class_AllData> data);
    const std::shared_ptr<Class_AllData> &BaseData() const { return baseData_; }
    // Redraws the information panel (after every real-time addition).
    void InfoUpdate();
    // The alarms of a running measurement, shown in the title and over the graph; empty for none.
    void SetAlarmText(const QString &text);
    const QString &AlarmText() const { return alarmText_; }
    QLabel *AlarmBanner() const { return alarmBanner_; }
    // Lays the window out again and redraws the panel.
    void Form_Resize();
    // Offers to save unsaved data (Yes, No, Cancel). True when the window may go: No, or a
    // saved set; false on Cancel, a cancelled or failed save, or while the window is already
    // asking, saving or showing its print or conversion dialog.
    bool FileSaveCheck();
private:
    // FileSaveCheck; on a close, FormQueryUnload is emitted once the answer is not Cancel.
    bool AskToSave(bool closing);
public:
    // The save button's flow: the scaling question, the file dialog, the write. A second
    // save while one is under way is refused (Cancelled).
    enum class SaveResult { Saved, Cancelled, Failed };
    SaveResult FileSave();
    // Enables or disables both print buttons (the graph's and the panel's).
    void SetGraphPrintOutCommandEnabled(bool enabled);
    double DataSettingProgressRatio() const;
    Control_DataGraph *Graph() const { return graph_; }
    Control_DataList *List() const { return list_; }
    Control_DataStatistics *Statistics() const { return statistics_; }
    // The limits of each series (1-based order) and the MKT activation energy in use.
    const std::vector<SeriesLimits> &Limits() const { return limits_; }
    double ActivationEnergy() const { return activationEnergy_; }
    // Opens the limits dialog (or brings the open one to the front); on OK the limits are
    // saved per data kind and shown on the graph and in the statistics.
    void EditLimits();
    Form_Limits *LimitsForm() const;
    QPushButton *LimitsCommand() const { return limitsCommand_; }
    int SelectedTab() const;
    void SelectTab(int tab);
    // Real-time frame controls, driven by the real-time controller.
    QPushButton *RealCommand() const { return realCommand_; }
    QCheckBox *RealAutoCheck() const { return realAutoCheck_; }
    // Print and data-conversion buttons: enabled once someone handles their signals.
    QPushButton *PrintOutCommand() const { return printOutCommand_; }
    QPushButton *ScalingCommand() const { return scalingCommand_; }

    // The layout's parts (for the owner's tests and tools).
    QPushButton *FileSaveCommand() const { return fileSaveCommand_; }
    QPushButton *MianControlDispSelectCommand() const { return dispSelectCommand_; }
    QWidget *MianControlPicture() const;
    QGroupBox *FrameScaling() const { return frameScaling_; }
    QGroupBox *DataSaveFrame() const { return dataSaveFrame_; }
    QGroupBox *RealFrame() const { return realFrame_; }
    QTabWidget *MainTabStrip() const { return tabStrip_; }
    QWidget *WindowPicture() const { return windowPicture_; }
    QWidget *BasePicture() const { return basePicture_; }
    QScrollBar *WindowHScroll() const { return hScroll_; }
    QScrollBar *WindowVScroll() const { return vScroll_; }
    bool PanelShown() const { return panelShown_; }
    // The panel's full height in pixels: 2175 twips, or more where the font needs it.
    int PanelFullHeight() const { return panelHeight_; }
    // The panel's title text and its rows (label, value) as last drawn.
    QString InfoTitle() const;
    QList<QPair<QString, QString>> InfoRows() const;
    // Shows or hides the information panel (the toggle button's click).
    void TogglePanel();
    // The set's caption; the window's title adds " (2)", " (3)" ... for a number above 1,
    // which the main window gives when other windows show the same caption.
    QString BaseCaption() const;
    int CaptionNumber() const { return captionNumber_; }
    void SetCaptionNumber(int number);
    // The smallest size the window opens with or remembers (pixels).
    QSize SmallestRememberedSize() const;
    // Tells the window that the program, not the user, gave it its present size (tiling):
    // closing at that size leaves the remembered size as it was.
    void NoteArrangedSize() { arrangedSize_ = size(); }

signals:
    void FormQueryUnload();  // the close goes on: no question, or one not answered Cancel
    void PrintRequested();   // PrintOutCommand or the graph's print button
    void ScalingRequested(); // Command_Scaling

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    int PanelHeight() const;
    void RestoreWindowSize();
    QSize arrangedSize_; // the size the program last gave the window
    void SaveWindowSize();
    void UpdateCommandStates();
    void PlaceCanvas();
    // The print dialog on this set (the selected tab's printout) and the scaling dialog on
    // the first series' kind.
    void PrintOut();
    void DataConversion();
    // Reads the saved limits of the series' kinds and shows them.
    void LoadLimits();
    void ApplyLimits();

    std::shared_ptr<Class_AllData> baseData_;
    QWidget *root_ = nullptr;
    QWidget *windowPicture_ = nullptr;
    QWidget *basePicture_ = nullptr;
    QScrollBar *hScroll_ = nullptr;
    QScrollBar *vScroll_ = nullptr;
    data_form_detail::InfoPanel *panel_ = nullptr;
    QPushButton *dispSelectCommand_ = nullptr;
    QGroupBox *frameScaling_ = nullptr;
    QPushButton *scalingCommand_ = nullptr;
    QGroupBox *dataSaveFrame_ = nullptr;
    QPushButton *printOutCommand_ = nullptr;
    QPushButton *fileSaveCommand_ = nullptr;
    QGroupBox *realFrame_ = nullptr;
    QPushButton *realCommand_ = nullptr;
    QCheckBox *realAutoCheck_ = nullptr;
    QLabel *realAutoLabel_ = nullptr;
    QTabWidget *tabStrip_ = nullptr;
    Control_DataGraph *graph_ = nullptr;
    QString alarmText_;
    QLabel *alarmBanner_ = nullptr;
    Control_DataList *list_ = nullptr;
    Control_DataStatistics *statistics_ = nullptr;
    QGroupBox *frameLimits_ = nullptr;
    QPushButton *limitsCommand_ = nullptr;
    IUserInterface &ui_;
    QPointer<Form_Limits> limitsForm_;
    std::vector<SeriesLimits> limits_;
    double activationEnergy_ = kDefaultActivationEnergyKJ;
    int panelHeight_ = 0; // pixels
    bool panelShown_ = true;
    bool printEnabled_ = true;
    bool laying_ = false;
    bool closing_ = false;
    int captionNumber_ = 1;
    // What keeps the window from closing, saving again or opening another of its dialogs:
    // each runs its own event loop, where a timer, the device or the main window's closing
    // can reach the window.
    bool Busy() const;
    bool asking_ = false;   // the save question is open
    bool saving_ = false;   // FileSave is under way
    bool inDialog_ = false; // the print or the conversion dialog is open
};
