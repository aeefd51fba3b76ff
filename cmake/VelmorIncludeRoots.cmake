# Every file of ours is included by its path from the top of the tree ("core/VelmorCore.h").
# A target does not export the top of the tree, though: it exports a folder of the build tree
# that holds a link to its own folder alone (build/include-roots/core/core -> core/). So a
# file sees only the folders of the targets it links, and an include that climbs a layer
# (the core including processor/...) does not compile.
get_filename_component(VELMOR_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The include root that holds FOLDER (a path from the top of the tree) alone.
function(velmor_folder_root out_var folder)
    string(REPLACE "/" "-" id "${folder}")
    set(root ${CMAKE_BINARY_DIR}/include-roots/${id})

    if(NOT IS_SYMLINK ${root}/${folder})
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${VELMOR_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
    endif()

    set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# Gives TARGET the include roots of FOLDERS (default: the folder of the calling CMakeLists),
# with SCOPE PUBLIC, PRIVATE or INTERFACE.
# Usage: velmor_include_folders(target scope [folder ...])
function(velmor_include_folders target scope)
    set(folders ${ARGN})

    if(NOT folders)
        file(RELATIVE_PATH folders ${VELMOR_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()

    foreach(folder ${folders})
        velmor_folder_root(root ${folder})
        target_include_directories(${target} ${scope} ${root})
    endforeach()
endfunction()
