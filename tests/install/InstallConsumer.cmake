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
step("Configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=${CONFIG}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
step("Building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
step("Running the consumer" ${WORK_DIR}/consumer/consumer)
