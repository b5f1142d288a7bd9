// A data-files source as it must not be: it reaches into the device layer.
#include "data/all_data.h"
#include "device/logger_session.h"
