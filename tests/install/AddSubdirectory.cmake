# Run by the add_subdirectory test: configures the parent project, which takes officecomp in as a
# subproject, checks that none of officecomp's tests, benchmarks or examples joined its build, then
# builds and runs the parent's program. Any failing step fails the test with its output.
include(${CMAKE_CURRENT_LIST_DIR}/Step.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
# A cross build (TOOLCHAIN given) builds the parent for the same target and runs it through EMULATOR.
set(toolchain_arg)
set(exe_suffix)
if(TOOLCHAIN)
  set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  set(exe_suffix .exe)
endif()
step("Configuring the parent" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/parent -B ${WORK_DIR} -G ${GENERATOR}
  -DOFFICECOMP_SOURCE_DIR=${OFFICECOMP_SOURCE_DIR} -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=${CONFIG}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" ${toolchain_arg})
foreach(part tests bench examples)
  if(EXISTS ${WORK_DIR}/officecomp/${part})
    message(FATAL_ERROR "officecomp's ${part} joined the parent's build")
  endif()
endforeach()
step("Building the parent's program" ${CMAKE_COMMAND} --build ${WORK_DIR} --target host)
step("Running the parent's program" ${EMULATOR} ${WORK_DIR}/host${exe_suffix})
