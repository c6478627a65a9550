# 32-bit x86 (i386) build on an x86-64 Debian machine: Debian's i686 cross
# compiler with the i386 libraries of multiarch (scripts/build-i386.sh
# installs both). The programs run natively on the x86-64 kernel, so tests
# need no emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# Libraries and headers come from the i386 multiarch folders of the machine
# itself; Qt's code generators (moc) are the machine's own x86-64 programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
