# System libraries of the core: the kernel's device database (bridge
# enumeration), the GPIO character device (CBUS pins) and libftdi1 (CBUS
# fallback when the kernel offers no GPIO chip).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VN480_UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(VN480_GPIOD REQUIRED IMPORTED_TARGET libgpiod)
pkg_check_modules(VN480_FTDI REQUIRED IMPORTED_TARGET libftdi1)
target_link_libraries(vn480core PRIVATE PkgConfig::VN480_UDEV PkgConfig::VN480_GPIOD PkgConfig::VN480_FTDI)

# libmosquitto publishes live readings and alarms to an MQTT broker.
pkg_check_modules(VN480_MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
target_link_libraries(vn480core PRIVATE PkgConfig::VN480_MOSQUITTO)
