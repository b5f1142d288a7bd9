// A core file as it must not be: it reaches into the widget layer.
#include "app/app_common.h"
#include "views/data_form.h"
#include <QWidget>
