# The elevation benchmarks compare our readers with GDAL and our UTM inverse
# with PROJ. Both are linked into the benchmark program only. The packages are
# found here, before the bench folder is read, so their targets are visible
# there; the linking waits for the end of the top-level directory, when the
# benchmark target exists.
if(VELMORA_BENCH)
  find_package(GDAL CONFIG REQUIRED)
  find_package(PROJ CONFIG REQUIRED)
  function(velmora_bench_link_gdal)
    if(TARGET velmora_bench)
      target_link_libraries(velmora_bench PRIVATE GDAL::GDAL PROJ::proj)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velmora_bench_link_gdal)
endif()
