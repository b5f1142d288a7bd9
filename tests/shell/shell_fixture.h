#pragma once
// A main window with the Qt user interface installed, on a temporary settings store and a
// temporary runtime folder (no virtual bridge of the user's own is seen).

#include "device/logger_session.h"
#include "shell/main_form.h"
#include "shell/qt_user_interface.h"
#include "support/event_wait.h"
#include "support/temp_runtime_dir.h"
#include "support/temp_settings.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Chooses a file in an open file dialog as a user would, by typing its name into the dialog's
// folder: selectFile() keeps the old selection for a file the dialog has not listed yet (its
// folder loads in the background) or never lists (a FIFO).
inline void TypeFileName(QFileDialog *dialog, const QString &path)
{
    const QFileInfo info(path);
    if (info.isAbsolute())
        dialog->setDirectory(info.absolutePath());
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(info.fileName());
    else
        dialog->selectFile(info.fileName());
}

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartShell();
        // A dialog nobody answers would hang the run: after a long while it fails the test
        // and is closed.
        watchdog_.setInterval(1000);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != watched_) {
                watched_ = modal;
                watchedFor_ = 0;
            } else if (modal && ++watchedFor_ >= 60) {
                ADD_FAILURE() << "a dialog stayed unanswered: " << modal->windowTitle().toStdString();
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        watchdog_.start();
    }
    void TearDown() override { StopShell(); }

    void StartShell()
    {
        InstallUiFontSubstitutes();
        ui_ = std::make_unique<QtUserInterface>();
        session_ = std::make_unique<LoggerSession>(*ui_);
        main_ = std::make_unique<MainForm>(*session_);
        ui_->SetMainForm(main_.get());
        session_->Initialize();
        main_->show();
        // The stored outer size is applied again once the frame is known.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void StopShell()
    {
        // Dialogs left open by a failed test would block the next one.
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        session_->Shutdown();
        main_.reset();
        session_.reset();
        ui_.reset();
    }

    // Data windows in the area, in creation order.
    QList<QMdiSubWindow *> DataWindows() const
    {
        QList<QMdiSubWindow *> list;
        for (QMdiSubWindow *w : main_->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (w->objectName() == QLatin1String("DataForm"))
                list << w;
        return list;
    }

    // A plain child window that the window menu lists like a data window.
    QMdiSubWindow *AddListedWindow(const QString &caption)
    {
        auto *w = new QMdiSubWindow;
        w->setObjectName(QStringLiteral("DataForm"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(caption);
        main_->MdiArea()->addSubWindow(w);
        w->show();
        return w;
    }

    // Runs `act` on the next modal dialog once it is up (polling the event loop).
    static void OnNextModal(std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                act(modal);
            }
        });
        timer->start();
    }

    QTimer watchdog_;
    QPointer<QWidget> watched_;
    int watchedFor_ = 0;
    TempSettings settings_;
    TempRuntimeDir runtime_;
    // The window's user interface and logger session, as the program makes them.
    std::unique_ptr<QtUserInterface> ui_;
    std::unique_ptr<LoggerSession> session_;
    std::unique_ptr<MainForm> main_;
};
