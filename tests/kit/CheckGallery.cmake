# Runs the gallery tool into an empty folder without a display and fails unless it exits
# with 0 and every picture is there as a PNG file. Judged by the files, not by its output,
# which names the pictures whether they were written or not.
file(REMOVE_RECURSE ${OUTPUT})

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${GALLERY} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "velmor-kit-gallery exited with ${result}")
endif()

foreach(picture frame-metal-1x frame-metal-2x frame-wood-1x frame-wood-2x frame-light-1x widgets-1x widgets-2x)
    set(path ${OUTPUT}/${picture}.png)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${picture}.png was not written")
    endif()
    file(READ ${path} signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${picture}.png is not a PNG file")
    endif()
endforeach()
