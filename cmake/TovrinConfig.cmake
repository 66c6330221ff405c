# The installed package Tovrin: the simulator library Tovrin::sim (public
# headers, static library; it draws with Xlib) and the entry point
# Tovrin::main, the object that holds main and hands the circuit's simnet to
# the driver. A program links its own circuit with Tovrin::main.
include(CMakeFindDependencyMacro)
find_dependency(X11)
include(${CMAKE_CURRENT_LIST_DIR}/TovrinTargets.cmake)
