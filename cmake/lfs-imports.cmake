# Fails when one of FILES imports a file function with 32-bit offsets or inode
# numbers (open, fstat, readdir, ... instead of open64, fstat64, readdir64):
# on a 32-bit build those fail on files over 2 GiB and, with EOVERFLOW, on
# file systems with 64-bit inode numbers. Run as
#   cmake -DREADELF=readelf "-DFILES=a;b" -P lfs-imports.cmake
cmake_minimum_required(VERSION 3.21)
set(narrow
  open openat creat fopen freopen tmpfile fseeko ftello fgetpos fsetpos
  stat fstat lstat fstatat statfs fstatfs statvfs fstatvfs
  __xstat __fxstat __lxstat __fxstatat
  readdir readdir_r scandir scandirat alphasort versionsort getdents glob globfree ftw nftw
  lseek pread pwrite preadv pwritev truncate ftruncate mmap fallocate posix_fallocate
  posix_fadvise lockf fcntl sendfile mkstemp mkostemp mkstemps mkostemps
  getrlimit setrlimit prlimit)

if(NOT FILES)
  message(FATAL_ERROR "no FILES to check")
endif()
set(found "")
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${READELF} --dyn-syms -W ${file}
                  OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${file}: ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  set(imports 0)
  foreach(line IN LISTS lines)
    # "   12: 00000000     0 FUNC    GLOBAL DEFAULT  UND open@GLIBC_2.0 (3)"
    if(line MATCHES " UND ([A-Za-z_0-9]+)")
      math(EXPR imports "${imports} + 1")
      if(CMAKE_MATCH_1 IN_LIST narrow)
        list(APPEND found "${file}: ${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  if(imports EQUAL 0)
    message(FATAL_ERROR "${file} imports nothing: not a dynamically linked program or module?")
  endif()
  message(STATUS "${file}: ${imports} imports checked")
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "32-bit file functions imported (build with -D_FILE_OFFSET_BITS=64):\n  ${text}")
endif()
