# What every project of ours sets first (the product's, the fuzzers' in tests/fuzz and the
# framework-free one in cmake/framework-free): the language, the build type, our warnings
# and the product's identity (cmake/VelmorVersion.cmake).
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/VelmorIncludeRoots.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VelmorWarnings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VelmorVersion.cmake)
