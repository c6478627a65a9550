# 32-bit x86 (i386) build on an x86-64 Debian machine: Debian's i686 cross
# compiler with the i386 libraries of multiarch (scripts/build-i386.sh
# installs both). The programs run natively where the x86-64 kernel runs
# 32-bit programs; elsewhere the script passes CMAKE_CROSSCOMPILING_EMULATOR
# (qemu-i386) and CTest runs every test through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# Doubles in SSE2 registers, as on x86-64: the x87 unit's 80-bit
# intermediates round differently, and export files must not depend on the
# build (data/numbertext.cpp checks this). Every x86 CPU since 2003 has SSE2.
#
# 64-bit file offsets and inode numbers: the 32-bit file functions (open,
# fstat, readdir) fail with EOVERFLOW on files over 2 GiB and on file systems
# with 64-bit inode numbers (NFS, CIFS, XFS). The lfs_imports test checks the
# module and the tools import none of them.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")

# Libraries and headers come from the i386 multiarch folders of the machine
# itself; Qt's code generators (moc) are the machine's own x86-64 programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config (FindOpenSSL asks it first) reads the i386 files, not the
# machine's x86-64 ones.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
