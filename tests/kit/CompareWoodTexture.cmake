# Runs the wood texture generator and fails unless its output matches the committed file.
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "generator failed: ${result}")
endif()

file(SHA256 ${OUTPUT} made)
file(SHA256 ${EXPECTED} committed)
if(NOT made STREQUAL committed)
    message(FATAL_ERROR "generated texture differs from assets/fx_wood.png; regenerate and commit it")
endif()
