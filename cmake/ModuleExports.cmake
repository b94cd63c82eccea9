# Writes the executable's dynamic list: the names the client's modules (pages, keychain, ring tone)
# take from the executable, so that it exports those and nothing else (an executable linked with
# --export-dynamic exports every symbol of its layers, thousands the modules never bind, which
# the dynamic loader still has to hash and look through at every start).
# Every name in a module's dynamic symbol table is listed, defined ones too: a module's own copy
# of an inline function's static or a template's data (weak, "u") must still resolve to the
# executable's copy, as it did with every symbol exported, so that a singleton stays one.
# A listed name that the executable does not define is ignored by the linker.
# Usage: cmake -DNM=<nm> -DOUT=<file> -DMODULES=<module;module...> -P ModuleExports.cmake
set(names)
foreach(module ${MODULES})
  execute_process(COMMAND ${NM} -D ${module} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${module} failed (${status})")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line ${lines})
    # "<address> <type> <name>" or "<type> <name>"; versioned names ("name@Qt_5") are the system
    # libraries', never the executable's.
    if(line MATCHES "([^ ]+)$")
      set(name "${CMAKE_MATCH_1}")
      if(NOT name MATCHES "@" AND NOT name STREQUAL "main")
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
# Quoted: a dynamic list's bare names are patterns; quoted ones are taken as they stand.
set(text "{\n")
foreach(name ${names})
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE "${OUT}.tmp" "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
