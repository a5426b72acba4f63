# The same cross toolchain with POSIX threads (winpthreads): std::thread and
# std::mutex, which the web remote's server needs. The Windows build uses it
# for every program (`make win`).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(QIV_MINGW_POSIX_THREADS ON)
