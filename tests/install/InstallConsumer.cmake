# Run by the install test: cmake --install into WORK_DIR/prefix, then configure, build and run the
# consumer project against that prefix. Any failing step fails the test with its output.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

set(config_arg)
if(CONFIG)
  set(config_arg --config ${CONFIG})
endif()
step("Installing the build" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_arg})
foreach(f lib/cmake/officecomp/officecompConfig.cmake include/officecomp/framework/Component.h
          include/officecomp/bindings/ExcelIds.h)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "The install lacks ${f}")
  endif()
endforeach()
# A cross build (TOOLCHAIN given) builds the consumer for the same target and runs it through EMULATOR.
set(toolchain_arg)
set(exe_suffix)
if(TOOLCHAIN)
  set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_FIND_ROOT_PATH=${prefix})
  set(exe_suffix .exe)
endif()
step("Configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=${CONFIG}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" ${toolchain_arg})
step("Building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
step("Running the consumer" ${EMULATOR} ${WORK_DIR}/consumer/consumer${exe_suffix})
