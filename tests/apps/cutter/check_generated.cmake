# Fails when a generated file in the tree is not what its generator writes now.
#   cmake -DGENERATOR=PROGRAM -DEXPECTED=FILE -P check_generated.cmake
execute_process(COMMAND ${GENERATOR} OUTPUT_VARIABLE written RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
file(READ ${EXPECTED} expected)
if(NOT written STREQUAL expected)
  get_filename_component(name ${GENERATOR} NAME)
  message(FATAL_ERROR "${EXPECTED} is out of date: write it again with ${name} > ${EXPECTED}")
endif()
