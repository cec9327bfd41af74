# qel_add_fuzz_target(NAME <target> TEST <test name> SOURCE <file> LIB <library> RUNS <n>
#                     MAX_LEN <bytes> DICT <file>)
# Builds one libFuzzer target (clang, -DQEL_FUZZ=ON) and registers a CTest (label "fuzz") that runs
# it for a bounded number of inputs from its seed corpus. New inputs go to a folder in the build
# tree; the seeds in the source tree (`corpus/` beside the source) stay as they are.
function(qel_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;TEST;SOURCE;LIB;RUNS;MAX_LEN;DICT" "" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCE})
  qel_warnings(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIB})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/corpus)
  add_test(NAME ${F_TEST}
    COMMAND ${F_NAME} -runs=${F_RUNS} -max_len=${F_MAX_LEN} -timeout=10
            -dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT}
            ${CMAKE_CURRENT_BINARY_DIR}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  set_tests_properties(${F_TEST} PROPERTIES LABELS fuzz)
endfunction()
