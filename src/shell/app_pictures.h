#pragma once
// The program's own pictures, drawn in code so they stay sharp at any size: the two
// temperature-unit signs of the settings dialog, the product picture of the version dialog
// and the application icon (the same design as packaging/vn480-controller.svg).

#include <QIcon>
#include <QPixmap>

// The unit sign for mode 0 (degrees Celsius) or 1 (degrees Fahrenheit), `size` pixels square.
QPixmap TempUnitPicture(int mode, int size);
// The logger with its probe, `width` x `height` pixels.
QPixmap ProductPicture(int width, int height);
// The window icon of every window of the program (from the resource, drawn when missing).
QIcon AppIcon();
