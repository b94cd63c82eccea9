# Layer helpers: a layer's sources come from its folders under src/, and its include root is a
# folder of its own in the build tree that holds links to exactly the folders (or files) the layer
# may see. A header of a higher layer is then simply not found.

# trv_layer_sources(OUT DIRS d... [EXCLUDE d...]): the .cpp/.h files under src/<d>.
function(trv_layer_sources out)
  cmake_parse_arguments(L "" "" "DIRS;EXCLUDE" ${ARGN})
  set(files)
  foreach(d ${L_DIRS})
    file(GLOB_RECURSE f CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${d}/*.cpp ${CMAKE_SOURCE_DIR}/src/${d}/*.h)
    list(APPEND files ${f})
  endforeach()
  foreach(x ${L_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${x}/")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# trv_layer_files(OUT FILES f...): absolute paths of src/<f>.
function(trv_layer_files out)
  cmake_parse_arguments(L "" "" "FILES" ${ARGN})
  set(files)
  foreach(f ${L_FILES})
    list(APPEND files ${CMAKE_SOURCE_DIR}/src/${f})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# trv_layer_includes(TARGET NAME [INTERFACE] [DIRS d...] [EXCLUDE d...] [FILES f...]): makes
# <build>/layers/NAME with a link per visible folder (a folder with an excluded subfolder becomes a
# real folder of links to its entries) and per visible file, and makes it the target's public
# include root (INTERFACE: only its users' include root; the target's own sources get theirs per
# folder, trv_feature_includes). A target of "-" makes the folder only.
function(trv_layer_includes target name)
  cmake_parse_arguments(L "INTERFACE" "" "DIRS;EXCLUDE;FILES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(d ${L_DIRS})
    set(cut)
    foreach(x ${L_EXCLUDE})
      string(FIND "${x}" "${d}/" pos)
      if(pos EQUAL 0)
        list(APPEND cut ${x})
      endif()
    endforeach()
    get_filename_component(parent ${root}/${d} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT cut)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${d} ${root}/${d} SYMBOLIC)
    else()
      file(MAKE_DIRECTORY ${root}/${d})
      file(GLOB entries RELATIVE ${CMAKE_SOURCE_DIR}/src/${d} ${CMAKE_SOURCE_DIR}/src/${d}/*)
      foreach(e ${entries})
        list(FIND cut "${d}/${e}" skip)
        if(skip EQUAL -1)
          file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${d}/${e} ${root}/${d}/${e} SYMBOLIC)
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(f ${L_FILES})
    get_filename_component(parent ${root}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${f} ${root}/${f} SYMBOLIC)
  endforeach()
  if(target STREQUAL "-")
    return()
  elseif(L_INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# trv_feature_root(OUT FOLDER): the include root of the application layer's feature folder FOLDER.
function(trv_feature_root out folder)
  set(${out} ${CMAKE_BINARY_DIR}/layers/app-${folder} PARENT_SCOPE)
endfunction()

# trv_feature_includes(TARGET ORDER f... SOURCES s... LINK l... PCH h... [EXCLUDE e...]): the feature
# folders of one library, lowest first. Each folder F gets the include root <build>/layers/app-F
# with F and the folders before it (without the EXCLUDE files), and its sources (those of SOURCES
# under src/F) become an object library TARGET_F that compiles with that root alone, so a folder that
# includes a later folder's header stops at the #include. Their objects make up TARGET. The lower
# layers come with LINK. The first folder's library makes the precompiled header PCH and the others
# reuse it. A folder that does not exist yet gets its root all the same (its link waits for it).
# The root is a whole target's include directory, not a per-source property, so each folder's
# sources still compile in unity batches (CMake leaves a source with its own include directories
# out of every batch).
function(trv_feature_includes target)
  cmake_parse_arguments(L "" "" "ORDER;EXCLUDE;SOURCES;LINK;PCH" ${ARGN})
  set(below)
  set(pch_owner)
  foreach(f ${L_ORDER})
    list(APPEND below ${f})
    trv_feature_root(root ${f})
    trv_layer_includes(- app-${f} DIRS ${below} EXCLUDE ${L_EXCLUDE})
    set(own ${L_SOURCES})
    list(FILTER own INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${f}/")
    if(NOT own)
      continue()
    endif()
    set(lib ${target}_${f})
    add_library(${lib} OBJECT ${own})
    target_include_directories(${lib} PRIVATE ${root})
    target_link_libraries(${lib} PUBLIC ${L_LINK})
    if(pch_owner)
      target_precompile_headers(${lib} REUSE_FROM ${pch_owner})
    else()
      target_precompile_headers(${lib} PRIVATE ${L_PCH})
      set(pch_owner ${lib})
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
endfunction()
