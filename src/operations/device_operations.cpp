/*
 * Sets up the program's device operations and tears them down. The constructor registers the
 * real-time controller with the session, makes the live observer the controller's listener, hands
 * the controller RealTimeJournal::Begin as its journal factory, and installs the check the
 * download command asks before it marks the logger's memory. The panel's buttons then lead to the
 * dialogs, and left-behind journals are offered once the event loop runs. The destructor undoes
 * each registration, because the session and controller hold pointers and a lambda into this
 * object.
 */
#include "operations/device_operations.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "device/command_zeb02001.h"
#include "device/logger_session.h"
#include "files/real_time_journal.h"
#include "operations/real_start_form.h"
#include "operations/rec_start_form.h"
#include "operations/varnel_base_form.h"

#include <QDir>
#include <QTimer>

// The header declares realTime_ before live_, so the controller is built first and exists when
// live_ takes a reference to it.
DeviceOperations::DeviceOperations(LoggerSession &session, VarnelBaseForm *panel, QObject *parent)
    : QObject(parent)
    , session_(session)
    , panel_(panel)
    , realTime_(session)
    , live_(realTime_, session)
{
    session_.SetRealTimeController(&realTime_);
    realTime_.SetObserver(&live_);
    realTime_.SetJournalFactory(&RealTimeJournal::Begin);
    // A downloaded set lives only in its window until it is saved: the logger's memory is
    // marked as downloaded only once a copy of it is on the disk.
    session_.CommandZEB().SetDownloadKeptCheck([this](Class_AllData &set) {
        // A false return tells the download command that no copy reached the disk; the user is
        // then shown the folder where the copy was to go.
        QString reason;
        if (RealTimeJournal::KeepDownload(set, &reason))
            return true;
        session_.UI().ShowMessage(Lang().LANG_DownloadCopyFailed() + QStringLiteral("\r\n")
                                      + QDir::toNativeSeparators(RealTimeJournal::DownloadFolder()),
                                  AppName());
        return false;
    });
    // With no panel nothing is connected, and DialogParent gives null, so dialogs open without a
    // parent.
    if (panel_) {
        connect(panel_, &VarnelBaseForm::RecordingDialogRequested, this, &DeviceOperations::OpenRecordingDialog);
        connect(panel_, &VarnelBaseForm::RealTimeRequested, this, &DeviceOperations::OpenRealTimeDialog);
        connect(panel_, &VarnelBaseForm::ClockSetRequested, this, [this] { RecStartForm::ClockSet(session_, DialogParent()); });
        connect(panel_, &VarnelBaseForm::RecoNameSetRequested, this, [this] { RecStartForm::RecoNameSet(session_, DialogParent()); });
        connect(panel_, &VarnelBaseForm::RecModeSetRequested, this, [this] { RecStartForm::RecModeSet(session_, DialogParent()); });
        panel_->SetOperationsAvailable(true);
    }
    // Runs that a crash or a logout cut off are offered once the program is up.
    QTimer::singleShot(0, this, [this] { OfferJournals(); });
}

DeviceOperations::~DeviceOperations()
{
    // Each registration is cleared before the members go, so the session and controller hold no
    // pointer to a destroyed controller, observer or lambda.
    realTime_.SetObserver(nullptr);
    session_.SetRealTimeController(nullptr);
    // An empty function removes the check, whose lambda captures this.
    session_.CommandZEB().SetDownloadKeptCheck({});
}

void DeviceOperations::SetRealTimeWindowFactory(Class_RealTime::WindowFactory factory)
{
    realTime_.SetWindowFactory(std::move(factory));
}

QWidget *DeviceOperations::DialogParent() const
{
    // panel_ is a QPointer, so it reads null once the panel is deleted.
    return panel_ ? panel_->window() : nullptr;
}

void DeviceOperations::OpenRecordingDialog()
{
    // In inspection builds the dialog is modeless and deletes itself on close; in other builds it
    // runs modal on the stack.
    if constexpr (InspectionBuild) {
        // The factory keeps the dialog open beside the panel.
        auto *form = new RecStartForm(session_, DialogParent());
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return;
    }
    RecStartForm form(session_, DialogParent());
    form.exec();
}

void DeviceOperations::OpenRealTimeDialog()
{
    const QString interval = RealStartForm::Ask(session_, DialogParent());
    // An empty text means the dialog was cancelled or had no interval selected.
    if (!interval.isEmpty())
        realTime_.RealStart(interval);
}

int DeviceOperations::OfferJournals()
{
    // recoveredOpener_ may still be empty, in which case OfferLeftBehindJournals opens real-time
    // sets with ui.OpenDataWindow.
    return OfferLeftBehindJournals(session_.UI(), recoveredOpener_);
}
