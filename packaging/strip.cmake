# Installs strip (cpack, cmake --install --strip) as the distribution's own
# tools do, the .comment and .note sections too: CMake calls CMAKE_STRIP on
# each file with no options, so it is pointed at packaging/strip.sh.in,
# which adds them. Included before the targets' folders, which take the
# variable from here.
if(CMAKE_STRIP)
  set(VARN_REAL_STRIP ${CMAKE_STRIP})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/strip.sh.in ${PROJECT_BINARY_DIR}/varnplot-strip @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_STRIP ${PROJECT_BINARY_DIR}/varnplot-strip)
endif()
