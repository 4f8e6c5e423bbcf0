# The tools that build for 32-bit Windows: MinGW-w64's i686 toolchain
# (Debian: g++-mingw-w64-i686), named by this prefix.
set(windows_x86_tools i686-w64-mingw32)
