# Included by ctest (a TEST_INCLUDE_FILES script, made per test binary by trv_add_gtest_shards in
# tests/CMakeLists.txt): lists the binary's GoogleTest cases and registers one ctest entry per shard
# of at most TRV_SHARD_CASES cases. A shard runs the binary with GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX: GoogleTest gives every case to exactly one shard, and the harness
# (tests/support/TestMain.cpp) gives every case fresh HOME/XDG folders, reset singletons and its
# own virtual time, as a process of its own would. The entries are named
# "<label>.<n>of<shards>"; a failing case is named in its shard's output.
#
# Set by the including file: TRV_SHARD_EXE, TRV_SHARD_LABEL, TRV_SHARD_CASES, TRV_SHARD_PROPS (the
# entries' ctest properties as a list of name;value pairs, without ENVIRONMENT) and TRV_SHARD_ENV
# (their environment). With TRV_SHARD_SERVICES set (e2e), shard i needs the devservice of fixture
# "devservice_<i mod SERVICES>", holds it (RESOURCE_LOCK: its cases reset it) and finds its data
# folder in TRV_E2E_DATA=<TRV_SHARD_SERVICE_DATA>-<k>. With TRV_SHARD_SERIAL (a GoogleTest filter)
# the matching cases leave the shards for one entry "<label>.serial" that ctest runs with nothing
# beside it (RUN_SERIAL): cases that hold the real executable to a wall-clock bound.

if(NOT EXISTS "${TRV_SHARD_EXE}")
  add_test("${TRV_SHARD_LABEL}.NOT_BUILT" "${TRV_SHARD_LABEL}.NOT_BUILT")
  return()
endif()
# The count is kept beside the binary until the binary changes.
set(_count_file "${TRV_SHARD_EXE}.cases")
set(_list_args --gtest_list_tests)
if(TRV_SHARD_SERIAL)
  set(_count_file "${TRV_SHARD_EXE}.sharded-cases")
  list(APPEND _list_args "--gtest_filter=-${TRV_SHARD_SERIAL}")
endif()
if(EXISTS "${_count_file}" AND NOT "${TRV_SHARD_EXE}" IS_NEWER_THAN "${_count_file}")
  file(READ "${_count_file}" _cases)
  string(STRIP "${_cases}" _cases)
else()
  execute_process(COMMAND "${TRV_SHARD_EXE}" ${_list_args}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    # A failing entry (its command does not exist), so that the run shows it instead of losing
    # the binary's cases.
    message(WARNING "${TRV_SHARD_EXE} --gtest_list_tests failed (${_rc}): ${_err}")
    add_test("${TRV_SHARD_LABEL}.LISTING_FAILED" "${TRV_SHARD_LABEL}.LISTING_FAILED")
    return()
  endif()
  # A case is a line indented by two spaces (its suite's line is not indented).
  string(REGEX MATCHALL "\n  [^ \n]" _found "\n${_out}")
  list(LENGTH _found _cases)
  file(WRITE "${_count_file}" "${_cases}\n")
endif()
# The serial entry (registered even when every case is serial) holds the first service.
if(TRV_SHARD_SERIAL)
  set(_name "${TRV_SHARD_LABEL}.serial")
  add_test("${_name}" "${TRV_SHARD_EXE}")
  set(_props ${TRV_SHARD_PROPS} RUN_SERIAL TRUE)
  set(_env ${TRV_SHARD_ENV} "GTEST_FILTER=${TRV_SHARD_SERIAL}")
  if(TRV_SHARD_SERVICES)
    list(APPEND _props FIXTURES_REQUIRED devservice_0 RESOURCE_LOCK devservice_0)
    list(APPEND _env "TRV_E2E_DATA=${TRV_SHARD_SERVICE_DATA}-0")
  endif()
  set_tests_properties("${_name}" PROPERTIES ${_props} TIMEOUT 600 ENVIRONMENT "${_env}")
endif()
if(_cases EQUAL 0)
  return()
endif()
math(EXPR _shards "(${_cases} + ${TRV_SHARD_CASES} - 1) / ${TRV_SHARD_CASES}")
math(EXPR _last "${_shards} - 1")
# GoogleTest deals the cases out in turn, so no shard has more than this many; the time limit is
# that of one case alone (the run's 300 s) plus 30 s for each further case.
math(EXPR _per "(${_cases} + ${_shards} - 1) / ${_shards}")
math(EXPR _timeout "300 + 30 * (${_per} - 1)")
foreach(_i RANGE ${_last})
  math(EXPR _n "${_i} + 1")
  set(_name "${TRV_SHARD_LABEL}.${_n}of${_shards}")
  add_test("${_name}" "${TRV_SHARD_EXE}")
  set(_props ${TRV_SHARD_PROPS})
  set(_env ${TRV_SHARD_ENV})
  if(TRV_SHARD_SERVICES)
    math(EXPR _k "${_i} % ${TRV_SHARD_SERVICES}")
    list(APPEND _props FIXTURES_REQUIRED devservice_${_k} RESOURCE_LOCK devservice_${_k})
    list(APPEND _env "TRV_E2E_DATA=${TRV_SHARD_SERVICE_DATA}-${_k}")
  endif()
  if(TRV_SHARD_SERIAL)
    list(APPEND _env "GTEST_FILTER=-${TRV_SHARD_SERIAL}")
  endif()
  list(APPEND _env "GTEST_TOTAL_SHARDS=${_shards}" "GTEST_SHARD_INDEX=${_i}")
  set_tests_properties("${_name}" PROPERTIES ${_props} TIMEOUT ${_timeout} ENVIRONMENT "${_env}")
endforeach()
