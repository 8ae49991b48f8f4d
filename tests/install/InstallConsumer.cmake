# Run by the install test: cmake --install into WORK_DIR/prefix, then configure, build and run the
# consumer project against that prefix, and check that a project asking for an unknown component is
# refused with a reason. Any failing step fails the test with its output.
include(${CMAKE_CURRENT_LIST_DIR}/Step.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

set(config_arg)
if(CONFIG)
  set(config_arg --config ${CONFIG})
endif()
step("Installing the build" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_arg})
foreach(f lib/cmake/officecomp/officecompConfig.cmake include/officecomp/framework/Component.h
          include/officecomp/bindings/ExcelIds.h include/officecomp/office/excel/ExcelDoubleTesting.h)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "The install lacks ${f}")
  endif()
endforeach()
file(READ ${prefix}/lib/cmake/officecomp/officecompTargets.cmake targets)
if(targets MATCHES "officecomp(_|::)warnings")
  message(FATAL_ERROR "The exported targets name the internal warnings target")
endif()

# A cross build (TOOLCHAIN given) builds the consumer for the same target and runs it through EMULATOR.
set(toolchain_arg)
set(exe_suffix)
if(TOOLCHAIN)
  set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${prefix}
    -DGTEST_INCLUDE_DIR=${GTEST_INCLUDE_DIR} -DGTEST_LIBRARY=${GTEST_LIBRARY}
    -DGTEST_MAIN_LIBRARY=${GTEST_MAIN_LIBRARY})
  set(exe_suffix .exe)
endif()
set(configure_args -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${COMPILER}
  -DCMAKE_BUILD_TYPE=${CONFIG} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" ${toolchain_arg})
step("Configuring the consumer" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/consumer
  ${configure_args})
step("Building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
step("Running the consumer" ${EMULATOR} ${WORK_DIR}/consumer/consumer${exe_suffix})
step("Running the consumer's test of the double" ${EMULATOR} ${WORK_DIR}/consumer/consumer_double_test${exe_suffix})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/unknown -B ${WORK_DIR}/unknown ${configure_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(reason "officecomp has no component no_such_double; its components are officecomp, excel_double, word_double")
if(rc EQUAL 0)
  message(FATAL_ERROR "A project asking for an unknown component configured:\n${out}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
string(FIND "${err}" "${reason}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "An unknown component was refused without the reason \"${reason}\":\n${err}")
endif()
