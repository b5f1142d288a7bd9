#pragma once
// Shared by vn480ctl start and set: running one settings job to its end and telling
// whether it succeeded.

#include "ctl_device.h"

#include "device/hard_status.h"

#include <QString>

// Hands `settings` over as the settings to write, runs `job` and waits for its end (and its
// follow-ups). True when no message other than `success` (empty: none expected) was shown.
CtlTask<bool> RunSettingsJob(CtlDeviceUi &ui, const Class_HardStatus &settings, int job, const QString &success = {});
// "onetime" -> 13, "loop" -> 14; 0 for anything else.
int ParseRecMode(const QString &text);
