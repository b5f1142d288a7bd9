#pragma once
// The device panel in an offscreen window area with the device operations connected, a
// private data folder for the real-time journals, and a helper that answers modal dialogs.

#include "device/engine_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "operations/device_operations.h"
#include "operations/real_start_form.h"
#include "operations/rec_start_form.h"
#include "operations/varnel_base_form.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>

class DeviceOperationsTest : public LinkTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
        LinkTest::SetUp();
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 900);
        area->show();
        panel = new VarnelBaseForm(Session());
        area->addSubWindow(panel);
        panel->show();
        ops = std::make_unique<DeviceOperations>(Session(), panel);
    }
    void TearDown() override
    {
        ops.reset();
        area.reset();
        LinkTest::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }

    void Connect()
    {
        StartEmulator(1);
        Session().DeviceWatch();
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(Session().HasCurrentStatus());
        panel->UpdateVarnelInfomation();
        ui.messages.clear();
    }

    // Reads the status again and redraws the panel (the program's user interface redraws it
    // on every new status; the recording one only counts).
    void ReadStatus()
    {
        Session().CommandZEB().StartJob(JobNumber::StatusJob);
        ASSERT_TRUE(WaitForIdle());
        panel->UpdateVarnelInfomation();
    }

    // Answers the next modal dialog: `act` is called with it once it is up.
    void WhenModal(std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer(area.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                act(modal);
            }
        });
        timer->start();
    }

    QTemporaryDir data_;
    std::unique_ptr<QMdiArea> area;
    VarnelBaseForm *panel = nullptr;
    std::unique_ptr<DeviceOperations> ops;
};
