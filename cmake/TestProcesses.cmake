# Registers the test program's cases with CTest (run after each link of the test program).
#
# A case that starts programs, kills one, or changes what the whole process shares (the
# environment, the working folder, the application object) runs in a process of its own, so
# that nothing it leaves behind reaches another case and slow cases run side by side. Every
# other source file's cases share one process: starting the program and its Qt application
# costs more than most of those cases themselves. Which files are which is read from the
# sources at each run, so a new or changed test file needs no list kept by hand.
#
# The cases of the suites named by x11_suite_pattern need a real window system (stacking, the
# window under the pointer): each runs in a process of its own on the X11 platform, through
# X11_RUNNER, which gives it a private X server without a window manager.
#
#   cmake -DTEST_PROGRAM=... -DOUTPUT=... -DSOURCE_DIR=... -DBUILD_DIR=... -DENVIRONMENT=NAME=value
#         -DX11_RUNNER=... -P TestProcesses.cmake

# What marks a file whose cases get a process each: the fixtures and calls that start or kill
# programs, end the process, or change its environment, working folder, application object or
# allocator.
set(per_case_pattern
  "fake_world|LoopingProgram|looping_program|spawn_child|program_runs|test_paths::|kill\\(|setenv|ScopedEnv"
  "|scoped_env|signal\\(|current_path\\(|umask|fork\\(|QProcess|app_sandbox|QuelvarApp|hub_support"
  "|_DEATH\\(|_EXIT\\(|_Exit\\(|mallopt\\(|full_hd_screen")
string(JOIN "" per_case_pattern ${per_case_pattern})
set(x11_suite_pattern "^BoxOnTop")

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests "--gtest_output=json:${OUTPUT}.json"
  OUTPUT_QUIET
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} could not list its tests (${status})")
endif()
file(READ "${OUTPUT}.json" listing)
file(REMOVE "${OUTPUT}.json")

set(script "")
function(bracket text out)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

bracket("${TEST_PROGRAM}" program)
bracket("${ENVIRONMENT}" environment)
# A filter that matches no case would pass without testing anything.
set(nothing_ran "FAIL_REGULAR_EXPRESSION [==[Running 0 tests from 0 test suites]==]")

string(LENGTH "${SOURCE_DIR}/" prefix_length)
string(JSON suite_count LENGTH "${listing}" testsuites)
if(suite_count EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} lists no tests")
endif()
math(EXPR last_suite "${suite_count} - 1")
set(files "")
foreach(i RANGE ${last_suite})
  string(JSON suite GET "${listing}" testsuites ${i})
  string(JSON suite_name GET "${suite}" name)
  string(JSON case_count LENGTH "${suite}" testsuite)
  math(EXPR last_case "${case_count} - 1")
  foreach(k RANGE ${last_case})
    string(JSON case GET "${suite}" testsuite ${k})
    string(JSON case_name GET "${case}" name)
    string(JSON file GET "${case}" file)
    set(full "${suite_name}.${case_name}")
    # The program names its files as compiled: relative to the checkout, or absolute; a unit
    # compiled outside the unity batches is named relative to the build folder.
    if(NOT IS_ABSOLUTE "${file}" AND NOT EXISTS "${SOURCE_DIR}/${file}" AND DEFINED BUILD_DIR)
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${BUILD_DIR}")
    endif()
    string(FIND "${file}" "${SOURCE_DIR}/" at)
    if(at EQUAL 0)
      string(SUBSTRING "${file}" ${prefix_length} -1 file)
    endif()
    string(MAKE_C_IDENTIFIER "${file}" key)
    if(NOT DEFINED per_case_${key})
      file(STRINGS "${SOURCE_DIR}/${file}" hits REGEX "${per_case_pattern}" LIMIT_COUNT 1)
      if(hits)
        set(per_case_${key} TRUE)
      else()
        set(per_case_${key} FALSE)
      endif()
    endif()
    bracket("${full}" name)
    bracket("--gtest_filter=${full}" only)
    if(full MATCHES "(^|[./])DISABLED_")
      # Run by hand only; listed so that the count of what did not run shows them.
      string(APPEND script "add_test(${name} ${program} ${only} --gtest_also_run_disabled_tests)\n"
                           "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
    elseif(suite_name MATCHES "${x11_suite_pattern}")
      # One X server at a time: xvfb-run -a picks its display number racily.
      bracket("${X11_RUNNER}" runner)
      string(APPEND script "add_test(${name} ${runner} ${program} ${only})\n"
                           "set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb ${nothing_ran}"
                           " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] RESOURCE_LOCK x_server)\n")
    elseif(per_case_${key})
      string(APPEND script "add_test(${name} ${program} ${only})\n"
                           "set_tests_properties(${name} PROPERTIES ENVIRONMENT ${environment} ${nothing_ran}"
                           " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    else()
      if(NOT DEFINED cases_${key})
        list(APPEND files "${file}")
        set(cases_${key} "")
      endif()
      string(APPEND cases_${key} ":${full}")
    endif()
  endforeach()
endforeach()

foreach(file IN LISTS files)
  string(MAKE_C_IDENTIFIER "${file}" key)
  string(SUBSTRING "${cases_${key}}" 1 -1 filter)
  # Named after the file: tests/unit/core/test_values.cpp runs as "core/test_values".
  string(REGEX REPLACE "^tests/unit/|^tests/" "" label "${file}")
  string(REGEX REPLACE "\\.cpp$" "" label "${label}")
  bracket("${label}" label)
  bracket("--gtest_filter=${filter}" filter)
  string(APPEND script "add_test(${label} ${program} ${filter})\n"
                       "set_tests_properties(${label} PROPERTIES ENVIRONMENT ${environment} ${nothing_ran})\n")
endforeach()

file(WRITE "${OUTPUT}" "${script}")
