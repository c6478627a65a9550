# Checks the includes of each layer folder against the layer order, for what
# include paths cannot catch (a relative include that climbs out of its
# folder). Run by CTest as `layering`:
#   cmake -DSOURCE_DIR=... -DLAYERS=<build>/layers/order.cmake -P layering.cmake
# LAYERS is what orbex_layer wrote: `layers`, and `allowed_<folder>` for each.
cmake_minimum_required(VERSION 3.21)
include(${LAYERS})
if(NOT layers)
  message(FATAL_ERROR "${LAYERS} names no layer")
endif()
set(failures "")
foreach(folder ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
      if(inc MATCHES "^\\.\\./|/\\.\\./")
        list(APPEND failures "${f}: ${inc} (relative include out of its folder)")
      elseif(inc MATCHES "^data/backends/[a-z_]+/" AND f MATCHES "^${SOURCE_DIR}/data/[^/]+$")
        # The dataset layer's core asks the dialect; only the registry (in
        # data/backends/) names the backends.
        list(APPEND failures "${f}: ${inc} (data/ outside backends/ may not use a backend)")
      elseif(inc MATCHES "^([a-z_]+)/")
        set(target ${CMAKE_MATCH_1})
        if(IS_DIRECTORY ${SOURCE_DIR}/${target} AND NOT target IN_LIST allowed_${folder})
          list(APPEND failures "${f}: ${inc} (${folder}/ may not use ${target}/)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes against the layer order:\n${text}")
endif()
message(STATUS "Every include follows the layer order.")
